// The scripts that materials, instances and environments carry: the task protocol, the globals of
// each kind, the script pass that starts the tasks, and the confinement of their Lua states.

#include "script/support/ScriptOutput.h"
#include "storage/support/DocumentSystem.h"

#include "api/ProjectSettings.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/Environment.h"
#include "document/Heliodon.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/Script.h"
#include "document/TextureSettings.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/MaterialComponents.h"
#include "document/components/SharedComponents.h"
#include "engine/HeadlessEngine.h"
#include "log/LogFile.h"
#include "script/EntityScriptPass.h"
#include "script/LuaEngineImpl.h"
#include "script/ScriptTask.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"
#include "foundation/time/SteadyClock.h"

#include "sol/sol.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using Code = foundation::Task::Code;
using testing::HasSubstr;
using Lines = std::vector<std::string>;

// The channel functions take the channel as a plain number next to the material model, so the
// enumerators are converted once here. They are valid only together with MaterialModel::Realistic.
constexpr auto kDiffuse = static_cast<std::uint32_t>(RealisticMaterialChannel::Diffuse);
constexpr auto kIor = static_cast<std::uint32_t>(RealisticMaterialChannel::Ior);
constexpr auto kGlossiness = static_cast<std::uint32_t>(RealisticMaterialChannel::Glossiness);

// A started scripting System whose entity tasks the tests make on a list of their own and poll
// with the seconds they choose; the script output of the process is recorded.
class EntityScripts : public testing::Test {
protected:
    // The System is started in the constructor, so the test bodies and helpers reach the document
    // only after the start.
    EntityScripts() { scene.start(); }

    Document& document() { return scene.document(); }
    Registry& registry() { return scene.document().registry(); }

    // The code is stored and not run; a mistake in it shows only when a task takes its first step.
    // The material keeps the model it was created with, which is the one
    // RealisticMaterialScriptTask expects.
    entt::entity material(const std::string& code) {
        const entt::entity entity = createMaterial(document(), ArchetypeLevel::Public);
        setScriptDirect(document(), entity, code);
        return entity;
    }

    template <typename Task> std::shared_ptr<ScriptTask> start(entt::entity entity) {
        // create puts the task on the list and hands back a weak pointer. The shared pointer made
        // from it keeps the task readable after the list has dropped it, which the tests need to
        // see its final state. The script has not run yet when this returns.
        return std::dynamic_pointer_cast<ScriptTask>(Task::create(tasks, &document(), entity).lock());
    }

    // One poll of the list; the task's state after it.
    Code step(const std::shared_ptr<ScriptTask>& task, double seconds = 0.0) {
        // This polls the whole list, so other tasks started in the same test take a step too.
        tasks.update(seconds);
        return task->state();
    }

    // A global of the task's own state, as text (nil and other kinds as Lua's tostring gives them).
    static std::string global(const std::shared_ptr<ScriptTask>& task, const std::string& name) {
        // `name` is pasted into a Lua chunk, so it may be any expression, such as
        // table.concat(calls, ' '). The text goes through the global __probe, which stays behind
        // in the task's state.
        EXPECT_TRUE(task->engine().runChunk("__probe = tostring(" + name + ")"));
        return sol::state_view(task->engine().luaState()).get<std::string>("__probe");
    }

    glm::vec3 diffuse(entt::entity entity) {
        return materialChannelColor(document(), entity, MaterialModel::Realistic, kDiffuse);
    }
    double value(entt::entity entity, std::uint32_t channel, MaterialModel model = MaterialModel::Realistic) {
        return materialChannelValue(document(), entity, model, channel);
    }

    // Members are destroyed in reverse order. The task list goes first, while the document its
    // tasks point to still exists, and the recorder goes before the engine it was given. Keep this
    // order when adding members.
    test::DocumentSystem scene{&SystemImpl::makeScriptingHeadlessEngine};
    LuaEngineImpl outputEngine;
    test::RecordingScriptOutput output{outputEngine};
    foundation::TaskList tasks;
};

TEST_F(EntityScripts, MainRunsOncePerTickWithTheTickInSixDecimalsUntilItReturnsTrue) {
    const auto task =
        start<RealisticMaterialScriptTask>(material("calls = {}\n"
                                                    "function main(t)\n"
                                                    "  calls[#calls + 1] = string.format('%.7f', t)\n"
                                                    "  return #calls == 3\n"
                                                    "end"));
    // The tick reaches main rounded to six decimals: 0.0166667 becomes 0.016667, which '%.7f'
    // prints as 0.0166670. Seven digits are printed to make that rounding visible.
    EXPECT_EQ(step(task, 0.0166667), Code::Running);
    EXPECT_EQ(step(task, 0.0), Code::Running);
    // nox_code holds what main returned last. The second call has #calls == 2, so it is false and
    // the task goes on.
    EXPECT_EQ(global(task, "nox_code"), "false");
    EXPECT_EQ(step(task, 0.25), Code::Finished);
    // The script's own global kept its value between the calls.
    EXPECT_EQ(global(task, "table.concat(calls, ' ')"), "0.0166670 0.0000000 0.2500000");
    // A finished task stays on the list until the next update, which removes it.
    tasks.update(0.0);
    EXPECT_TRUE(tasks.empty());
    // The text after << is evaluated only when the check fails, and then there is a line, so
    // front() is not called on an empty list.
    EXPECT_TRUE(output.lines().empty()) << output.lines().front();
}

TEST_F(EntityScripts, ScriptsThatFailEndTheirTaskAtTheFirstRunWithTheLuaError) {
    struct Case {
        const char* script;
        const char* error; // empty: nothing printed
        bool colourWritten;
    };
    // The rows fail at different stages: no script at all, no main, a syntax error, an error at
    // the top level, an error inside main, and a result that is neither true nor false. The empty
    // script and the wrong results end the task without a message; the others print exactly one
    // line.
    const Case cases[] = {
        {"", "", false},
        {"x = 1", "attempt to call a nil value (global 'main')", false},
        {"function main(", "expected near", false},
        {"error_at_top = nil + 1", "attempt to perform arithmetic on a nil value", false},
        {"function main(t) local v = nil; return v.x end", "attempt to index a nil value", false},
        // The outputs of the call are written before its result ends the task.
        {"function main(t) nox_diffuse = Vec3(1, 0, 0) end", "", true},
        {"function main(t) nox_diffuse = Vec3(1, 0, 0); return 1 end", "", true},
    };
    for (const Case& c : cases) {
        const entt::entity entity = material(c.script);
        // Taken for each material, because the rows that fail before the outputs are written must
        // leave this very colour in place.
        const glm::vec3 before = diffuse(entity);
        const auto task = start<RealisticMaterialScriptTask>(entity);
        EXPECT_EQ(step(task), Code::Failed) << c.script;
        // Each case expects only its own lines, so they are taken out of the recorder before the
        // next script runs.
        const Lines lines = output.take();
        if (std::string(c.error).empty()) {
            EXPECT_TRUE(lines.empty()) << c.script << ": " << lines.front();
        } else {
            ASSERT_EQ(lines.size(), 1U) << c.script;
            EXPECT_THAT(lines[0], HasSubstr("error:> Error: ")) << c.script;
            EXPECT_THAT(lines[0], HasSubstr(c.error)) << c.script;
        }
        EXPECT_EQ(diffuse(entity), c.colourWritten ? glm::vec3(1, 0, 0) : before) << c.script;
    }
}

TEST_F(EntityScripts, RealisticMaterialGlobalsCarryTheChannelsAndTextureSettingsBothWays) {
    // `seen` is formatted before the assignments, so it shows what the document handed in, while
    // the rest of main sets what must come back. One call covers both directions.
    const entt::entity entity = material(
        "function main(t)\n"
        "  seen = string.format('%s %.2f %s %s %s', tostring(nox_diffuse), nox_ior, tostring(nox_offset),\n"
        "                       tostring(nox_scale), tostring(nox_wrap))\n"
        "  nox_diffuse = Vec3(1, 0, 0)\n"
        "  nox_transmission = 0.25; nox_reflectance = 0.5; nox_ior = 2; nox_glossiness = 0.75\n"
        "  nox_offset = Vec2(0.5, 0.25); nox_rotation = Vec3(0, 0, 90); nox_scale = Vec2(2, 3)\n"
        "  nox_wrap = Bvec2(false, true)\n"
        "  return true\n"
        "end");
    // The channels are set before the task is made, so that its first run finds 1.5 in nox_ior and
    // not the default.
    ASSERT_TRUE(setMaterialChannelColorDirect(document(), entity, MaterialModel::Realistic, kDiffuse,
                                              {0.5f, 0.5f, 0.5f}));
    ASSERT_TRUE(setMaterialChannelValueDirect(document(), entity, MaterialModel::Realistic, kIor, 1.5));
    // Counted after the set-up, so a difference further down could only come from the script's
    // run.
    const std::size_t history = document().commandStack().history().size();
    const auto task = start<RealisticMaterialScriptTask>(entity);
    EXPECT_EQ(step(task), Code::Finished);
    const std::string seen = global(task, "seen");
    EXPECT_THAT(seen, HasSubstr("1.50"));
    EXPECT_EQ(diffuse(entity), glm::vec3(1, 0, 0));
    // The numbers are exact binary fractions, so the comparison holds whether a channel keeps them
    // in single or double precision.
    EXPECT_DOUBLE_EQ(value(entity, static_cast<std::uint32_t>(RealisticMaterialChannel::Transmission)), 0.25);
    EXPECT_DOUBLE_EQ(value(entity, static_cast<std::uint32_t>(RealisticMaterialChannel::Reflectance)), 0.5);
    EXPECT_DOUBLE_EQ(value(entity, kIor), 2.0);
    EXPECT_DOUBLE_EQ(value(entity, kGlossiness), 0.75);
    EXPECT_EQ(textureOffset(document(), entity), glm::vec2(0.5f, 0.25f));
    EXPECT_EQ(textureRotation(document(), entity), glm::vec3(0, 0, 90));
    EXPECT_EQ(textureScale(document(), entity), glm::vec2(2, 3));
    EXPECT_EQ(textureWrap(document(), entity), glm::bvec2(false, true));
    // Written without undo, yet the document is modified.
    EXPECT_EQ(document().commandStack().history().size(), history);
    EXPECT_NE(document().modifiedFlags() & DocumentImpl::entitiesModified, 0U);
}

TEST_F(EntityScripts, EachMaterialModelHasItsOwnGlobals) {
    struct Case {
        MaterialModel model;
        const char* script;
        std::uint32_t colourChannel;
        std::uint32_t numberChannel;
        double number;
    };
    // Each row checks one colour and one number of its model. The same idea has different names:
    // the colour is nox_albedo for PbrMetallic and nox_color for Emissive and Water. A script
    // written for one model therefore does not carry over to another.
    const Case cases[] = {
        {MaterialModel::PbrMetallic,
         "function main(t) nox_albedo = Vec3(0, 1, 0); nox_metalness = 0.5; nox_roughness = 0.25; nox_ao = "
         "0.125 "
         "return true end",
         static_cast<std::uint32_t>(PbrMetallicMaterialChannel::Diffuse),
         static_cast<std::uint32_t>(PbrMetallicMaterialChannel::Roughness), 0.25},
        {MaterialModel::Emissive,
         "function main(t) nox_color = Vec3(0, 1, 0); nox_intensity = 7 return true end",
         static_cast<std::uint32_t>(EmissiveMaterialChannel::Color),
         static_cast<std::uint32_t>(EmissiveMaterialChannel::Intensity), 7.0},
        {MaterialModel::Water,
         "function main(t) nox_color = Vec3(0, 1, 0); nox_transmittance = 0.5; nox_ior = 1.25 return true "
         "end",
         static_cast<std::uint32_t>(WaterMaterialChannel::Color),
         static_cast<std::uint32_t>(WaterMaterialChannel::Ior), 1.25},
    };
    for (const Case& c : cases) {
        const entt::entity entity = createMaterial(document(), ArchetypeLevel::Public);
        // The model comes first: the task class has to fit the model the material has, and a task
        // whose material has another model fails.
        ASSERT_TRUE(setMaterialModel(document(), entity, c.model));
        setScriptDirect(document(), entity, c.script);
        std::shared_ptr<ScriptTask> task;
        switch (c.model) {
        case MaterialModel::PbrMetallic:
            task = start<PbrMetallicMaterialScriptTask>(entity);
            break;
        case MaterialModel::Emissive:
            task = start<EmissiveMaterialScriptTask>(entity);
            break;
        // Stands for Water, the one model in the table without a label of its own. A new row with
        // another model needs its own case, or it would get the Water task.
        default:
            task = start<WaterMaterialScriptTask>(entity);
            break;
        }
        EXPECT_EQ(step(task), Code::Finished) << c.script;
        EXPECT_EQ(materialChannelColor(document(), entity, c.model, c.colourChannel), glm::vec3(0, 1, 0))
            << c.script;
        EXPECT_DOUBLE_EQ(value(entity, c.numberChannel, c.model), c.number) << c.script;
    }
}

TEST_F(EntityScripts, GlobalsOfTheWrongTypeOrWithinTheToleranceAreNotWritten) {
    // Run 1 gives a number as text and a colour as Vec4; run 2 gives nil and a Vec3 where the
    // scale is a Vec2. Run 3 moves the glossiness by 0.0005, which is within the tolerance. Run 4
    // sets a valid number. Lua would turn '2.5' into a number in arithmetic, but the program looks
    // at the type and does not convert.
    const entt::entity entity =
        material("step = 0\n"
                 "function main(t)\n"
                 "  step = step + 1\n"
                 "  if step == 1 then nox_ior = '2.5'; nox_diffuse = Vec4(1, 0, 0, 1)\n"
                 "  elseif step == 2 then nox_diffuse = nil; nox_scale = Vec3(4, 4, 4)\n"
                 "  elseif step == 3 then nox_glossiness = nox_glossiness + 0.0005\n"
                 "  else nox_ior = 2 end\n"
                 "  return false\n"
                 "end");
    const glm::vec3 colour = diffuse(entity);
    const double ior = value(entity, kIor);
    const glm::vec2 scale = textureScale(document(), entity);
    const auto task = start<RealisticMaterialScriptTask>(entity);
    for (int i = 0; i < 3; ++i) {
        // The markers are cleared before each run, so one found afterwards was set by that run.
        // This matters most for run 3, where the tiny glossiness change shows in no value checked
        // here, only in a marker.
        registry().clear<Changed<RealisticMaterialComponent<Reference>>>();
        registry().clear<Changed<TimedThumbnailImpl>>();
        EXPECT_EQ(step(task), Code::Running);
        EXPECT_EQ(diffuse(entity), colour) << i;
        EXPECT_DOUBLE_EQ(value(entity, kIor), ior) << i;
        EXPECT_EQ(textureScale(document(), entity), scale) << i;
        EXPECT_FALSE(registry().all_of<Changed<RealisticMaterialComponent<Reference>>>(entity)) << i;
        EXPECT_FALSE(registry().all_of<Changed<TimedThumbnailImpl>>(entity)) << i;
    }
    // An integer is a number.
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_DOUBLE_EQ(value(entity, kIor), 2.0);
    EXPECT_TRUE(registry().all_of<Changed<RealisticMaterialComponent<Reference>>>(entity));
    // Ignoring an unsuitable value is silent: no message is printed, and the task keeps running.
    EXPECT_TRUE(output.lines().empty());
}

TEST_F(EntityScripts, ATexturePlacementChangeKeepsTheThumbnailAndAColourChangeDropsIt) {
    const entt::entity entity =
        material("step = 0\n"
                 "function main(t)\n"
                 "  step = step + 1\n"
                 "  if step == 1 then nox_offset = Vec2(0.5, 0.5) else nox_diffuse = Vec3(0, 0, 1) end\n"
                 "  return false\n"
                 "end");
    const auto task = start<RealisticMaterialScriptTask>(entity);
    // Making the material and setting its script may leave a thumbnail marker, so it is cleared to
    // let the next check speak for the script's run alone.
    registry().clear<Changed<TimedThumbnailImpl>>();
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_TRUE(registry().all_of<Changed<TextureSettingsComponent>>(entity));
    EXPECT_FALSE(registry().all_of<Changed<TimedThumbnailImpl>>(entity));
    // The second run takes the else branch and changes the colour, which does mark the thumbnail.
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_TRUE(registry().all_of<Changed<TimedThumbnailImpl>>(entity));
}

TEST_F(EntityScripts, AnEditorsChangeIsSetBackToTheScriptsValueAtTheNextRun) {
    // The script never touches nox_diffuse. Its global still holds the colour from the first run,
    // though, and the program writes the globals back after each run, so the blue set in between
    // is replaced. An edit lasts only until the script runs again.
    const entt::entity entity = material("function main(t) nox_ior = nox_ior + 0.5 return false end");
    const glm::vec3 colour = diffuse(entity);
    const auto task = start<RealisticMaterialScriptTask>(entity);
    EXPECT_EQ(step(task), Code::Running);
    ASSERT_TRUE(editMaterialChannelColor(document(), entity, MaterialModel::Realistic, kDiffuse, {0, 0, 1}));
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(diffuse(entity), colour);
}

TEST_F(EntityScripts, ChangingTheMaterialModelEndsTheTaskWithoutReadingBack) {
    const entt::entity entity = material("function main(t) nox_ior = 3 return false end");
    const auto task = start<RealisticMaterialScriptTask>(entity);
    EXPECT_EQ(step(task), Code::Running);
    ASSERT_TRUE(setMaterialModel(document(), entity, MaterialModel::Water));
    // The same text is set again so that a changed script is not what ends the task. The state
    // shows the difference: a changed script gives Finished, a changed model gives Failed.
    setScriptDirect(document(), entity, "function main(t) nox_ior = 3 return false end");
    // Read after the model change and before the step. Had the old task still written its nox_ior,
    // this channel would show 3.
    const double waterIor =
        value(entity, static_cast<std::uint32_t>(WaterMaterialChannel::Ior), MaterialModel::Water);
    EXPECT_EQ(step(task), Code::Failed);
    EXPECT_DOUBLE_EQ(
        value(entity, static_cast<std::uint32_t>(WaterMaterialChannel::Ior), MaterialModel::Water), waterIor);
}

TEST_F(EntityScripts, InstanceScriptsMoveTheirInstanceUnlessItIsLocked) {
    const entt::entity instance = createObjectInstance(document(), ArchetypeLevel::Public);
    // The position is changed through a field of nox_position and the scale by a new Vec3; both
    // forms must be noticed. The position global lives on between runs, so x goes 0, 1, 2.
    setScriptDirect(
        document(), instance,
        "function main(t) nox_position.x = nox_position.x + 1; nox_scale = Vec3(2, 2, 2) return false end");
    const auto task = start<InstanceScriptTask>(instance);
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(transformPosition(document(), instance), glm::vec3(2, 0, 0));
    EXPECT_EQ(transformScale(document(), instance), glm::vec3(2, 2, 2));
    // The task of a locked instance keeps running. Its result is not stored, so x stays at 2 in
    // the document after the third run.
    ASSERT_TRUE(setLocked(document(), instance, true));
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(transformPosition(document(), instance), glm::vec3(2, 0, 0));
}

TEST_F(EntityScripts, EnvironmentScriptsAdvanceTheHeliodonAndSeeTheProjectsPlace) {
    const entt::entity environment = createEnvironment(document(), ArchetypeLevel::Public);
    ASSERT_TRUE(setHeliodonTimeDirect(document(), environment, Time{10, 0, 0}));
    // add_seconds returns a new time, so the result has to be assigned back. From 10:00:00 the
    // runs give 10:01 and then 10:02; only the second one meets minute == 2 and sets the date,
    // whose arguments are day, month, year.
    setScriptDirect(
        document(), environment,
        "function main(t)\n"
        "  nox_time = nox_time:add_seconds(60)\n"
        "  if nox_time.minute == 2 then nox_date = Date(24, 12, 2030) end\n"
        "  place = string.format('%.1f %.1f %.1f', nox_geo_coords.latitude, nox_geo_coords.longitude,\n"
        "                        nox_timezone)\n"
        "  return false\n"
        "end");
    const auto task = start<EnvironmentScriptTask>(environment);
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(heliodonTime(document(), environment), (Time{10, 1, 0}));
    // The place is changed between two runs of the same task. The second run must see it, so these
    // globals are filled anew and do not keep the values of the first run.
    ProjectSettings settings = document().projectSettings();
    ASSERT_TRUE(settings.setGeoCoords(GeoCoords{10.5, 20.5}));
    ASSERT_TRUE(settings.setTimezone(3.0));
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(heliodonTime(document(), environment), (Time{10, 2, 0}));
    EXPECT_EQ(heliodonDate(document(), environment), (Date{24, 12, 2030}));
    EXPECT_EQ(global(task, "place"), "10.5 20.5 3.0");
}

// A script that gives its date or time impossible fields leaves the heliodon as it was; the next
// possible value is written again.
TEST_F(EntityScripts, EnvironmentScriptsCannotStoreAnImpossibleDateOrTime) {
    const entt::entity environment = createEnvironment(document(), ArchetypeLevel::Public);
    ASSERT_TRUE(setHeliodonDateDirect(document(), environment, Date{14, 2, 2026}));
    ASSERT_TRUE(setHeliodonTimeDirect(document(), environment, Time{9, 40, 17}));
    // The 31st is a fine day in other months, but the date is in February, so the check has to
    // look at the whole date. Run 2 sets only the day: 28 February 2026 comes out because month
    // and year are still those of the start.
    setScriptDirect(document(), environment,
                    "step = 0\n"
                    "function main(t)\n"
                    "  step = step + 1\n"
                    "  if step == 1 then nox_date.day = 31; nox_time.hour = 25; nox_time.minute = 61\n"
                    "  else nox_date.day = 28; nox_time = Time(23, 40, 17) end\n"
                    "  return false\n"
                    "end");
    const auto task = start<EnvironmentScriptTask>(environment);
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(heliodonDate(document(), environment), (Date{14, 2, 2026}));
    EXPECT_EQ(heliodonTime(document(), environment), (Time{9, 40, 17}));
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(heliodonDate(document(), environment), (Date{28, 2, 2026}));
    EXPECT_EQ(heliodonTime(document(), environment), (Time{23, 40, 17}));
}

TEST_F(EntityScripts, ATaskEndsWhenItsScriptChangesItsEntityGoesOrItIsCancelled) {
    const std::string looping = "function main(t) return false end";
    const entt::entity edited = material(looping);
    const entt::entity deleted = createObjectInstance(document(), ArchetypeLevel::Public);
    setScriptDirect(document(), deleted, looping);
    const entt::entity cancelled = material(looping);
    const auto editedTask = start<RealisticMaterialScriptTask>(edited);
    const auto deletedTask = start<InstanceScriptTask>(deleted);
    const auto cancelledTask = start<RealisticMaterialScriptTask>(cancelled);
    // One round first, so that the three tasks have run once and the changes below meet running
    // tasks, not fresh ones.
    tasks.update(0.0);
    ASSERT_EQ(editedTask->state(), Code::Running);

    // A single added space makes it another script: the text is compared, not its meaning. The
    // three ways to end give three states: Finished for a changed script, Failed for a lost
    // entity, Cancelled for a cancelled task.
    setScriptDirect(document(), edited, looping + " ");
    ASSERT_TRUE(document().destroy(Archetype::Type::ObjectInstance, deleted));
    cancelledTask->cancel();
    tasks.update(0.0);
    EXPECT_EQ(editedTask->state(), Code::Finished);
    EXPECT_EQ(deletedTask->state(), Code::Failed);
    EXPECT_EQ(cancelledTask->state(), Code::Cancelled);
    // Bringing the instance back leaves no script marker: its script does not start again.
    registry().clear<Changed<ScriptComponent>>();
    document().commandStack().undo();
    document().commandStack().processRequests();
    // Checked first, because an instance that did not come back would have no marker either and
    // the next check would prove nothing.
    ASSERT_TRUE(document().isOfType(Archetype::Type::ObjectInstance, deleted));
    EXPECT_FALSE(registry().all_of<Changed<ScriptComponent>>(deleted));
}

// The script pass of the engine's tick: which entities get a task, and that a changed script
// starts over from the new text.
TEST_F(EntityScripts, TheTickStartsATaskForEachChangedScriptOfAKindThatHasOne) {
    // The engine's own list, which scene.tick drives. The fixture's `tasks` plays no part in this
    // test.
    auto& engineTasks = scene.engine().tasks();
    // n counts the runs and is copied to the index of refraction, so the document shows how often
    // the script has run.
    const entt::entity animated = material("n = 0 function main(t) n = n + 1; nox_ior = n return false end");
    const entt::entity overlay = createMaterial(document(), ArchetypeLevel::Public);
    ASSERT_TRUE(setMaterialModel(document(), overlay, MaterialModel::Overlay));
    setScriptDirect(document(), overlay, "function main(t) return false end");
    const entt::entity deleted = createObjectInstance(document(), ArchetypeLevel::Public);
    setScriptDirect(document(), deleted, "function main(t) return false end");
    ASSERT_TRUE(document().destroy(Archetype::Type::ObjectInstance, deleted));
    // A camera carries no script task, whatever marks it.
    const entt::entity camera = document().entitiesOfType(Archetype::Type::Camera).front();
    registry().emplace_or_replace<Changed<ScriptComponent>>(camera);
    // The engine may hold other tasks, so the test compares with this count and does not expect
    // fixed sizes.
    const std::size_t before = engineTasks.size();

    scene.tick(); // the pass makes the one task
    EXPECT_EQ(engineTasks.size(), before + 1);
    // The pass uses up the markers of entities that get no task as well. Otherwise they would be
    // looked at again in each tick.
    for (const entt::entity entity : {animated, overlay, deleted, camera}) {
        EXPECT_FALSE(registry().all_of<Changed<ScriptComponent>>(entity));
    }
    scene.tick(); // its first run
    scene.tick();
    EXPECT_DOUBLE_EQ(value(animated, kIor), 2.0);

    // The edit ends the old task at its next run and starts a new one from the current values.
    setScriptDirect(document(), animated, "function main(t) nox_ior = nox_ior + 10 return true end");
    scene.tick(); // the old task ends, the pass makes the new one
    EXPECT_DOUBLE_EQ(value(animated, kIor), 2.0);
    scene.tick();
    EXPECT_DOUBLE_EQ(value(animated, kIor), 12.0);
    // The new script returned true in the tick before. This tick takes its task off the list, and
    // the count is back at the start.
    scene.tick();
    EXPECT_EQ(engineTasks.size(), before);
}

// The program reads the script's globals protected: a script whose `_G` has an `__index` that
// raises or loops ends its own task with the error, and the program goes on.
TEST_F(EntityScripts, AHostileLookUpOfTheResultEndsOnlyItsTask) {
    struct Case {
        const char* script;
        const char* error;
    };
    // main returns nothing, so the result global is absent and looking it up reaches the script's
    // __index. The first one raises an error, the second never returns. The look-up therefore has
    // to run protected and under the instruction budget, just like main.
    const Case cases[] = {
        {"function main(t) setmetatable(_G, {__index = function(_, key) return nil + 1 end}) end",
         "attempt to perform arithmetic on a nil value"},
        {"function main(t) setmetatable(_G, {__index = function() while true do end end}) end",
         "instructions"},
    };
    // Shares the list with the failing tasks and is polled in the same rounds, which shows that
    // their errors do not spread.
    const auto other = start<RealisticMaterialScriptTask>(material("function main(t) return false end"));
    for (const Case& c : cases) {
        const auto task = start<RealisticMaterialScriptTask>(material(c.script));
        EXPECT_EQ(step(task), Code::Failed) << c.script;
        EXPECT_EQ(other->state(), Code::Running) << c.script;
        const Lines lines = output.take();
        ASSERT_EQ(lines.size(), 1U) << c.script;
        EXPECT_THAT(lines[0], HasSubstr(c.error)) << c.script;
    }
}

// Entity scripts come with project files and store packages: their states are confined.
class ConfinedScripts : public testing::Test {
protected:
    bool run(const std::string& code) { return lua.runChunk(code); }

    // A run may use 2,000,000 instructions, and the state may hold 8 MiB (8 << 20 bytes). The
    // inputs in the tests below are sized against these two numbers, so change them together.
    LuaEngineImpl lua{LuaEngineImpl::Confinement{2'000'000, std::size_t{8} << 20U}};
    test::RecordingScriptOutput output{lua};
};

TEST_F(ConfinedScripts, FilesProcessesModulesBinaryChunksAndTheCollectorAreOutOfReach) {
    // The chunks of both lists must succeed: here the refusal is asserted inside Lua. A name that
    // is left out reads as nil, load gives nil for a binary chunk, and collectgarbage raises an
    // error for 'stop' and for its default action.
    const char* refused[] = {
        "assert(io == nil and package == nil and require == nil and loadfile == nil and dofile == nil)",
        "assert(debug == nil and os.execute == nil and os.getenv == nil and os.remove == nil and os.exit == "
        "nil)",
        "assert(load(string.dump(function() end)) == nil)",
        "assert(not pcall(collectgarbage, 'stop') and not pcall(collectgarbage))",
    };
    for (const char* code : refused) {
        EXPECT_TRUE(run(code)) << code << ": " << lua.lastError();
    }
    // The load with mode 'b' is deliberate. Plain Lua would refuse a text chunk in that mode; here
    // the text compiles all the same, and the environment table is honoured, so x is 3.
    const char* allowed[] = {
        "assert(type(os.time()) == 'number' and type(os.date('%Y')) == 'string' and type(os.clock()) == "
        "'number')",
        "assert(load('return 1 + 1')() == 2 and load('return x', 'chunk', 'b', {x = 3})() == 3)",
        "assert(type(collectgarbage('count')) == 'number')",
        "assert(Vec3(1, 2, 3).y == 2 and Date(1, 2, 2003).year == 2003 and string.rep('a', 3) == 'aaa')",
    };
    for (const char* code : allowed) {
        EXPECT_TRUE(run(code)) << code << ": " << lua.lastError();
    }
    // The engine of the scripts the user runs keeps every library.
    LuaEngineImpl full;
    EXPECT_TRUE(full.runChunk("assert(io and package and debug and os.getenv)")) << full.lastError();
}

TEST_F(ConfinedScripts, RunawayLoopsAndAllocationsEndTheRunAndTheStateGoesOn) {
    struct Case {
        const char* code;
        const char* error;
    };
    // The second row catches the budget error with pcall and loops again, so one raised error is
    // not enough to stop it. The third loops in a coroutine, a Lua thread of its own that must
    // count against the same budget. The last asks for 64 MiB at once, far above the 8 MiB limit.
    const Case cases[] = {
        {"while true do end", "instructions"},
        {"while true do pcall(function() while true do end end) end", "instructions"},
        {"local co = coroutine.wrap(function() while true do end end) co()", "instructions"},
        {"t = {} while true do t[#t + 1] = {} end", "memory"},
        {"local s = string.rep('x', 64 * 1024 * 1024)", "memory"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(run(c.code)) << c.code;
        EXPECT_THAT(lua.lastError(), HasSubstr(c.error)) << c.code;
        // The same state must be usable after each stop. `t = nil` lets go of the table that
        // filled the memory, and the sum of 1 to 1000, 500500, shows that a new run has a new
        // budget.
        ASSERT_TRUE(
            run("t = nil collectgarbage('count') x = 0 for i = 1, 1000 do x = x + i end assert(x == 500500)"))
            << c.code << ": " << lua.lastError();
        EXPECT_LT(lua.memoryInUse(), std::size_t{8} << 20U) << c.code;
    }
}

TEST_F(EntityScripts, ARunawayEntityScriptStopsItsTaskWithAMessageAndTheOthersGoOn) {
    const auto runaway =
        start<RealisticMaterialScriptTask>(material("function main(t) while true do end end"));
    const auto other = start<RealisticMaterialScriptTask>(material("function main(t) return false end"));
    // One step polls both tasks, so the endless script has to be stopped before this call can
    // return, and the other must still be running afterwards.
    EXPECT_EQ(step(runaway), Code::Failed);
    EXPECT_EQ(other->state(), Code::Running);
    const Lines lines = output.take();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_THAT(lines[0], HasSubstr("instructions"));
}

} // namespace
} // namespace quorin::dawn

namespace quorin::dawn {
namespace {

// Runs `check` in a child process that has a few seconds to end: a script that escapes its
// budget hangs the child, which then dies of the alarm instead of blocking the test program.
// `check` writes what went wrong to the error stream and returns false.
template <typename Check> void expectInChildInTime(Check check) {
    // The default action of SIGALRM kills the child after twenty seconds. Death by a signal is not
    // an exit with code 0, so a hang is reported as a failure. std::_Exit skips the exit handlers
    // and static destructors that the child inherited from the test program.
    EXPECT_EXIT(
        {
            alarm(20);
            std::_Exit(check() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Lua runs finalizers with the hook off, so a confined script may not make any: setmetatable
// refuses a metatable with `__gc`, a field added later makes no finalizer, and the program's
// types show scripts only a public face of their metatables.
TEST_F(ConfinedScripts, ScriptsCannotMakeFinalizersThatEscapeTheBudget) {
    constexpr const char* kForever = "function() while true do end end";
    struct Case {
        std::string code;
        bool refused;
    };
    // Lua marks an object for finalization when setmetatable finds __gc in the metatable at that
    // moment. The first two rows have it and are refused. The third adds it too late, the fourth
    // offers it only through an __index, and the last two write to what getmetatable shows of a
    // program type. Those four may run, but must leave no finalizer behind.
    const Case cases[] = {
        {std::string("kept = setmetatable({}, {__gc = ") + kForever + "})", true},
        {std::string("setmetatable({}, {__gc = ") + kForever + "})", true},
        {std::string("local mt = {} kept = setmetatable({}, mt) mt.__gc = ") + kForever, false},
        {std::string("kept = setmetatable({}, setmetatable({}, {__index = function() return ") + kForever +
             " end}))",
         false},
        {std::string("getmetatable(Vec3(1, 2, 3)).__gc = ") + kForever + " kept = Vec3(1, 2, 3)", false},
        {std::string("getmetatable(Date(1, 2, 2003)).__gc = ") + kForever + " kept = Date(1, 2, 2003)",
         false},
    };
    for (const Case& c : cases) {
        expectInChildInTime([&c] {
            bool ok = true;
            {
                // The inner block destroys the engine before the result is returned, so the
                // closing of the state, when Lua runs outstanding finalizers, still happens under
                // the child's alarm.
                LuaEngineImpl confined{LuaEngineImpl::Confinement{2'000'000, std::size_t{8} << 20U}};
                const bool ran = confined.runChunk(c.code);
                // Equal values are the wrong outcome both ways: a row to be refused that ran, or
                // an allowed one that failed. A refused row must also name finalizers, so that
                // another error does not pass for the refusal.
                if (ran == c.refused ||
                    (c.refused && confined.lastError().find("finalizers (__gc)") == std::string::npos)) {
                    std::cerr << c.code << ": " << confined.lastError() << "\n";
                    ok = false;
                }
                // Garbage enough for the collector to run, then the state is closed with `kept`.
                ok = confined.runChunk("kept = nil for i = 1, 200000 do local t = {i} end") && ok;
            }
            return ok;
        });
    }
}

// Lua's pattern functions backtrack inside one C call, where the hook never looks; the confined
// ones charge their steps to the run's budget. A search that would take minutes stops with the
// budget's message, and so do a sort whose comparisons run in C and the compiling of a long text.
TEST_F(ConfinedScripts, SearchesSortsAndCompilesInCStopAtTheBudget) {
    // The first rows backtrack through huge numbers of ways to split the a's before the missing
    // 'b' fails them. The plain search compares up to 16,384 characters at about a million places,
    // some 17 billion steps. The two load rows feed 2,400,000 characters, once as one text and
    // once in four pieces. Plain load returns its errors as values, but running out of budget has
    // to end the run itself.
    const char* cases[] = {
        "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')",
        "string.match(string.rep('a', 40), string.rep('a-', 40) .. 'b')",
        "for m in string.gmatch(string.rep('a', 40), string.rep('a*', 40) .. 'b') do end",
        "string.gsub(string.rep('a', 60), string.rep('a?', 30) .. string.rep('a', 30) .. 'b', 'x')",
        "local s = string.rep('a', 40) s:find(string.rep('(a*)', 30) .. 'b')",
        "string.find(string.rep('a', 1 << 20), string.rep('a', 1 << 14) .. 'b', 1, true)",
        "string.find(string.rep('a', 1 << 20), string.rep('a', 1 << 14) .. 'b')",
        "pcall(string.find, string.rep('a', 40), string.rep('a*', 40) .. 'b') while true do end",
        // The comparisons of a sort without a comparison function run in C as well.
        "local t = {} for i = 1, 150000 do t[i] = -i end table.sort(t) table.sort(t) table.sort(t)",
        "load(string.rep('x = 1 ', 400000))",
        "local piece = string.rep('x = 1 ', 100000) local n = 0\n"
        "load(function() n = n + 1 if n <= 4 then return piece end end)",
    };
    for (const char* code : cases) {
        expectInChildInTime([code] {
            LuaEngineImpl confined{LuaEngineImpl::Confinement{2'000'000, std::size_t{8} << 20U}};
            // Failing is not enough: the message must speak of instructions, so that a row stopped
            // by the memory limit does not count as a pass.
            if (confined.runChunk(code) || confined.lastError().find("instructions") == std::string::npos) {
                std::cerr << code << ": " << confined.lastError() << "\n";
                return false;
            }
            // A small search, compile and sort in the same state show that the stop left these
            // functions working and that the next run starts with a full budget.
            return confined.runChunk("assert(('a+b'):find('+', 1, true) == 2 and load('return 1')() == 1)\n"
                                     "local t = {3, 1, 2} table.sort(t) assert(t[1] == 1 and t[3] == 3)\n"
                                     "table.sort(t, function(a, b) return a > b end) assert(t[1] == 3)");
        });
    }
}

// The confined pattern functions give what Lua's own give, results and errors alike.
TEST_F(ConfinedScripts, PatternFunctionsGiveLuasResults) {
    // No expected values are written down; each expression is run in both engines and the results
    // are compared. Rows in pcall turn an error into values, so the wording of the message is
    // compared as well.
    const char* cases[] = {
        "string.find('hello world', 'o w')",
        "string.find('hello world', 'o', 6)",
        "string.find('hello', 'l+')",
        "string.find('hello', '(l)(l)')",
        "string.find('hello', '()ll()')",
        "string.find('a.b', '.', 1, true)",
        "string.find('a.b', '%.')",
        "string.find('abc', 'b', -1)",
        "string.find('abc', 'c', -100)",
        "string.find('abc', 'b', 0)",
        "string.find('abc', '', 10)",
        "string.find('abc', '', 4)",
        "string.find('aaa', 'a-$')",
        "string.find('a\\0b', '\\0', 1, true)",
        "('x'):rep(3):find('xx', 2)",
        "string.match('key = value', '(%w+)%s*=%s*(%w+)')",
        "string.match('  trim  ', '^%s*(.-)%s*$')",
        "string.match('THE (quick) fox', '%((%a+)%)')",
        "string.match('f(a(b)c)d', '%b()')",
        "string.match('THE (quick) fox', '%f[%a]%a+', 5)",
        "string.match('hello', '(h)(e)(l)%3')",
        "string.match('2024-01-15', '(%d+)-(%d+)-(%d+)')",
        "string.match('[x]', '[]]')",
        "string.match('a-b', '[a%-]+')",
        "string.match('abc123', '[^%d]+')",
        "string.match('a\\0b', 'a.b')",
        "string.match('  x', '()x')",
        "string.match('hello', '.-l')",
        "string.match('key', '%u')",
        "string.match('Key', '%U+')",
        "string.match('x1 y2', '%S+$')",
        "string.match('a1_b', '[%w_]+')",
        "string.match('zz', '[a-c]')",
        "string.match('hello', 'l?l?o')",
        "string.match('x', '$x')",
        "string.match('x$', 'x$', 1)",
        "string.gsub('hello world', 'o', '0')",
        "string.gsub('hello world', '(%w+)', '<%1>')",
        "string.gsub('hello', '', '-')",
        "string.gsub('abc', '%w', '%0%0', 2)",
        "string.gsub('$x $y', '%$(%w+)', {x = 'one', y = false})",
        "string.gsub('a b', '%w', function(c) if c == 'a' then return nil end return c:upper() end)",
        "string.gsub('abc', '^a', 'z')",
        "string.gsub('100%', '%%', ' percent')",
        "string.gsub('x = 1', '(%w+) = (%w+)', '%2 = %1')",
        "string.gsub('abc', '()', '%1')",
        "string.gsub('abc', 'b', 5)",
        "string.gsub('abc', 'x', 'y')",
        "pcall(string.match, 'x', '[a')",
        "pcall(string.find, 'x', '%')",
        "pcall(string.find, 'x', '(x')",
        "pcall(string.find, 'x', 'x)')",
        "pcall(string.find, 'x', '%1')",
        "pcall(string.find, 'x', '%b')",
        "pcall(string.find, 'x', '%fx')",
        "pcall(string.gsub, 'x', 'x', '%2')",
        "pcall(string.gsub, 'x', 'x', '%z')",
        "pcall(string.gsub, 'abc', '%w', function() return {} end)",
        "pcall(string.match, string.rep('a', 300), string.rep('a?', 250))",
        "pcall(string.match, 'x', string.rep('()', 33))",
        "gathered(string.gmatch('a=1, b=2', '(%w+)=(%w+)'))",
        "gathered(('one two  three'):gmatch('%a*'))",
        "gathered(string.gmatch('abc', '.', 2))",
        "gathered(string.gmatch('abc', '.', 10))",
        "gathered(string.gmatch('^a^a', '^a'))",
        "gathered(string.gmatch('hello', '()l'))",
    };
    // summary appends the kind of a number, so 3 and 3.0 differ: string.find('hello', 'l+') gives
    // "3integer,4integer". table.pack keeps the count, so nil results are not lost. gathered runs
    // an iterator to its end: 'a=1, b=2' gives "a/1;b/2".
    const std::string helpers = "function summary(...)\n"
                                "  local t = table.pack(...)\n"
                                "  for i = 1, t.n do t[i] = math.type(t[i]) and tostring(t[i]) .. "
                                "math.type(t[i]) or tostring(t[i]) end\n"
                                "  return table.concat(t, ',')\n"
                                "end\n"
                                "function gathered(f, s, c)\n"
                                "  local t = {}\n"
                                "  for a, b in f, s, c do t[#t + 1] = tostring(a) .. '/' .. tostring(b) end\n"
                                "  return table.concat(t, ';')\n"
                                "end";
    // An engine without confinement, whose string functions are Lua's own. Both states need the
    // helpers, since neither sees the other's globals.
    LuaEngineImpl reference;
    ASSERT_TRUE(reference.runChunk(helpers)) << reference.lastError();
    ASSERT_TRUE(run(helpers)) << lua.lastError();
    for (const char* code : cases) {
        const std::string chunk = std::string("result = summary(") + code + ")";
        ASSERT_TRUE(reference.runChunk(chunk)) << code << ": " << reference.lastError();
        ASSERT_TRUE(run(chunk)) << code << ": " << lua.lastError();
        EXPECT_EQ(sol::state_view(lua.luaState()).get<std::string>("result"),
                  sol::state_view(reference.luaState()).get<std::string>("result"))
            << code;
    }
}

std::string fileText(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty text, so a missing journal shows up as missing
    // names in the tests that read it.
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The lines of the journal's warnings about scripts that waited.
std::string waitingWarnings(const std::string& journal) {
    std::string warnings;
    // Each piece runs from the phrase to the end of its line. On a last line without a line end,
    // find gives npos and substr simply takes the rest.
    for (std::size_t at = journal.find("these scripts wait for a later tick"); at != std::string::npos;
         at = journal.find("these scripts wait for a later tick", at + 1)) {
        warnings += journal.substr(at, journal.find('\n', at) - at);
    }
    return warnings;
}

bool names(const std::string& warnings, const std::string& name) {
    // The quotes belong to the search: without the closing one, "Busy 1" would also be found in
    // "Busy 10".
    return warnings.find("\"" + name + "\"") != std::string::npos;
}

// Twenty scripts that each take ten milliseconds a call (the hook reads the test's clock every
// thousand instructions, and every read moves it on by a tenth of a millisecond), and one that
// loops for ever. A tick starts runs only while its allowance lasts and stays under 50 ms of
// script time; the others wait, named in the journal, and take their turns; a script that waited
// is handed all the seconds it missed; the endless one is stopped by its time limit.
TEST_F(EntityScripts, ScriptsTogetherStayWithinTheTicksAllowanceAndTakeTurns) {
    std::int64_t now = 0;
    // Time moves only when somebody reads the clock, 100,000 ns a read, so the result does not
    // depend on the speed of the machine. `now` is declared first because the override refers to
    // it until the end of the test.
    const foundation::ScopedClockOverride clock([&now] { return now += 100'000; });
    const entt::entity endless = material("function main(t) while true do end end");
    setArchetypeName(document(), endless, "Endless");
    std::vector<entt::entity> busy;
    for (int i = 0; i < 20; ++i) {
        // The loop makes about 100,000 instructions, that is 100 clock reads or 10 ms. `total`
        // adds up the seconds handed in, and 1 + total goes to the document, so each run leaves a
        // new value there by which the test can tell that it happened.
        busy.push_back(material("total = 0\n"
                                "function main(t)\n"
                                "  for i = 1, 100000 do end\n"
                                "  total = total + t nox_ior = 1 + total\n"
                                "  return false\n"
                                "end"));
        setArchetypeName(document(), busy.back(), "Busy " + std::to_string(i));
    }
    scene.tick(0.5); // the pass makes the tasks
    std::vector<double> iors;
    for (const entt::entity entity : busy) {
        iors.push_back(value(entity, kIor));
    }
    std::vector<int> runs(busy.size(), 0);
    const int ticks = 30;
    std::vector<std::size_t> ranLast;
    for (int tick = 1; tick <= ticks; ++tick) {
        const std::int64_t before = now;
        scene.tick(0.5);
        // The clock moves on only by the reads made during the tick, so the difference is its
        // script time; 50,000,000 ns are 50 ms.
        EXPECT_LT(now - before, 50'000'000) << "script time of tick " << tick;
        // Cleared in each tick, so after the loop it names the scripts that ran in the last one.
        ranLast.clear();
        for (std::size_t i = 0; i < busy.size(); ++i) {
            const double ior = value(busy[i], kIor);
            if (ior != iors[i]) {
                iors[i] = ior;
                ++runs[i];
                ranLast.push_back(i);
            }
        }
        // Twenty runs of 10 ms would need 200 ms, so they cannot all fit into one tick.
        EXPECT_LT(ranLast.size(), busy.size()) << "tick " << tick;
    }
    for (std::size_t i = 0; i < busy.size(); ++i) {
        EXPECT_GE(runs[i], 2) << "Busy " << i << " had its turns";
    }
    ASSERT_FALSE(ranLast.empty());
    for (const std::size_t i : ranLast) {
        // Only scripts that ran in the last tick are up to date; the others are still owed
        // seconds. For these the sum must be complete however often they ran: 1 + 0.5 * 30 = 16.
        // The tick that made the tasks adds nothing.
        EXPECT_DOUBLE_EQ(value(busy[i], kIor), 1.0 + 0.5 * ticks) << "Busy " << i << " lost no seconds";
    }
    const Lines lines = output.take();
    // A single line for the whole test: the endless script is stopped once and not started again,
    // and waiting is reported in the journal, not in the script output.
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_THAT(lines[0], HasSubstr("it ran longer than 25 ms in one call"));
    // At most three of the twenty-one fit in the first tick; the others are named.
    const std::string warnings = waitingWarnings(fileText(scene.system().logFile().filePath()));
    int named = 0;
    for (int i = 0; i < 20; ++i) {
        named += names(warnings, "Busy " + std::to_string(i)) ? 1 : 0;
    }
    // If three of the twenty-one run, eighteen wait. One of them may be "Endless", which the loop
    // above does not count, so at least seventeen names remain.
    EXPECT_GE(named, 17) << warnings;
}

// A task's time limit covers its whole step: the top level and `main` of a first run together.
TEST_F(EntityScripts, TheTimeLimitCoversTheWholeStepOfATask) {
    std::int64_t now = 0;
    const foundation::ScopedClockOverride clock([&now] { return now += 100'000; });
    // The fixture's start helper passes no budget, so this test makes one and hands it to create
    // itself.
    const auto budget = std::make_shared<ScriptTickBudget>();
    struct Case {
        const char* script; // each thousand loop turns take a tenth of a millisecond
        Code code;
    };
    // The first row takes 10 ms at the top level and 10 ms in main, 20 together and under the
    // limit of 25. The second takes 15 and 15: each part alone would pass, but the sum of 30 does
    // not. Separate limits for the two parts would let it through.
    const Case cases[] = {
        {"for i = 1, 100000 do end function main(t) for i = 1, 100000 do end return false end",
         Code::Running},
        {"for i = 1, 150000 do end function main(t) for i = 1, 150000 do end return false end", Code::Failed},
    };
    for (const Case& c : cases) {
        const auto task = std::dynamic_pointer_cast<ScriptTask>(
            RealisticMaterialScriptTask::create(tasks, &document(), material(c.script), budget).lock());
        EXPECT_EQ(step(task), c.code) << c.script;
        // Ends the tick for the budget, so that the time one case used does not count against the
        // next. What it returns is of no interest here.
        static_cast<void>(budget->endTick());
        const Lines lines = output.take();
        EXPECT_EQ(lines.size(), c.code == Code::Failed ? 1U : 0U) << c.script;
        if (!lines.empty()) {
            EXPECT_THAT(lines[0], HasSubstr("it ran longer than 25 ms in one call")) << c.script;
        }
    }
}

// Memory counts for all states together: once they hold the allowance, the scripts still to run
// wait, and the states stop growing.
TEST_F(EntityScripts, ScriptsWaitOnceTheirStatesTogetherHoldTheMemoryAllowance) {
    constexpr std::size_t kAllowance = std::size_t{8} << 20U;
    ScriptTickBudget::Limits limits;
    limits.memoryBytes = kAllowance;
    // A pass of the test's own with a small memory allowance. It works on the fixture's list, so
    // the test decides when tasks are polled and when the pass runs.
    EntityScriptPass pass(limits);
    std::vector<entt::entity> hoarders;
    for (int i = 0; i < 10; ++i) {
        // Each state keeps a string of 2 MiB (2 << 20) in a global, so the memory stays in use
        // after the run. Ten of them would need 20 MiB against an allowance of 8. Setting nox_ior
        // to 2 records that the script had its turn.
        hoarders.push_back(material("function main(t)\n"
                                    "  hoard = hoard or string.rep('x', 2 << 20)\n"
                                    "  nox_ior = 2 return false\n"
                                    "end"));
        setArchetypeName(document(), hoarders.back(), "Hoarder " + std::to_string(i));
    }
    // The first pass makes the tasks. After that polling and passes alternate, as they do in the
    // engine's tick.
    pass.run(document(), tasks);
    for (int tick = 0; tick < 5; ++tick) {
        tasks.update(0.1);
        pass.run(document(), tasks);
    }
    const std::string warnings = waitingWarnings(fileText(scene.system().logFile().filePath()));
    int ran = 0;
    for (int i = 0; i < 10; ++i) {
        const bool hasRun = value(hoarders[static_cast<std::size_t>(i)], kIor) == 2.0;
        ran += hasRun ? 1 : 0;
        // No script may be passed over silently: it has either run or is named in the journal as
        // waiting.
        EXPECT_TRUE(hasRun || names(warnings, "Hoarder " + std::to_string(i))) << i << ": " << warnings;
    }
    // Both bounds are loose on purpose, since a state's own overhead counts too. Some scripts must
    // get in, and the allowance must keep others out.
    EXPECT_GE(ran, 2);
    EXPECT_LT(ran, 10);
    // An admitted run may add its own string (and the buffer that builds it) past the allowance.
    EXPECT_LT(pass.budget().memoryInUse(), kAllowance + (std::size_t{6} << 20U));
    EXPECT_EQ(tasks.size(), 10U) << "waiting tasks keep their place";
}

} // namespace
} // namespace quorin::dawn
