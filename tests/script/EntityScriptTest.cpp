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
#include "script/LuaEngineImpl.h"
#include "script/ScriptTask.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"

#include "sol/sol.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using Code = foundation::Task::Code;
using testing::HasSubstr;
using Lines = std::vector<std::string>;

constexpr auto kDiffuse = static_cast<std::uint32_t>(RealisticMaterialChannel::Diffuse);
constexpr auto kIor = static_cast<std::uint32_t>(RealisticMaterialChannel::Ior);
constexpr auto kGlossiness = static_cast<std::uint32_t>(RealisticMaterialChannel::Glossiness);

// A started scripting System whose entity tasks the tests make on a list of their own and poll
// with the seconds they choose; the script output of the process is recorded.
class EntityScripts : public testing::Test {
protected:
    EntityScripts() { scene.start(); }

    Document& document() { return scene.document(); }
    Registry& registry() { return scene.document().registry(); }

    entt::entity material(const std::string& code) {
        const entt::entity entity = createMaterial(document(), ArchetypeLevel::Public);
        setScriptDirect(document(), entity, code);
        return entity;
    }

    template <typename Task> std::shared_ptr<ScriptTask> start(entt::entity entity) {
        return std::dynamic_pointer_cast<ScriptTask>(Task::create(tasks, &document(), entity).lock());
    }

    // One poll of the list; the task's state after it.
    Code step(const std::shared_ptr<ScriptTask>& task, double seconds = 0.0) {
        tasks.update(seconds);
        return task->state();
    }

    // A global of the task's own state, as text (nil and other kinds as Lua's tostring gives them).
    static std::string global(const std::shared_ptr<ScriptTask>& task, const std::string& name) {
        EXPECT_TRUE(task->engine().runChunk("__probe = tostring(" + name + ")"));
        return sol::state_view(task->engine().luaState()).get<std::string>("__probe");
    }

    glm::vec3 diffuse(entt::entity entity) {
        return materialChannelColor(document(), entity, MaterialModel::Realistic, kDiffuse);
    }
    double value(entt::entity entity, std::uint32_t channel, MaterialModel model = MaterialModel::Realistic) {
        return materialChannelValue(document(), entity, model, channel);
    }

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
    EXPECT_EQ(step(task, 0.0166667), Code::Running);
    EXPECT_EQ(step(task, 0.0), Code::Running);
    EXPECT_EQ(global(task, "nox_code"), "false");
    EXPECT_EQ(step(task, 0.25), Code::Finished);
    // The script's own global kept its value between the calls.
    EXPECT_EQ(global(task, "table.concat(calls, ' ')"), "0.0166670 0.0000000 0.2500000");
    tasks.update(0.0);
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(output.lines().empty()) << output.lines().front();
}

TEST_F(EntityScripts, ScriptsThatFailEndTheirTaskAtTheFirstRunWithTheLuaError) {
    struct Case {
        const char* script;
        const char* error; // empty: nothing printed
        bool colourWritten;
    };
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
        const glm::vec3 before = diffuse(entity);
        const auto task = start<RealisticMaterialScriptTask>(entity);
        EXPECT_EQ(step(task), Code::Failed) << c.script;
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
    ASSERT_TRUE(setMaterialChannelColorDirect(document(), entity, MaterialModel::Realistic, kDiffuse,
                                              {0.5f, 0.5f, 0.5f}));
    ASSERT_TRUE(setMaterialChannelValueDirect(document(), entity, MaterialModel::Realistic, kIor, 1.5));
    const std::size_t history = document().commandStack().history().size();
    const auto task = start<RealisticMaterialScriptTask>(entity);
    EXPECT_EQ(step(task), Code::Finished);
    const std::string seen = global(task, "seen");
    EXPECT_THAT(seen, HasSubstr("1.50"));
    EXPECT_EQ(diffuse(entity), glm::vec3(1, 0, 0));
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
    registry().clear<Changed<TimedThumbnailImpl>>();
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_TRUE(registry().all_of<Changed<TextureSettingsComponent>>(entity));
    EXPECT_FALSE(registry().all_of<Changed<TimedThumbnailImpl>>(entity));
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_TRUE(registry().all_of<Changed<TimedThumbnailImpl>>(entity));
}

TEST_F(EntityScripts, AnEditorsChangeIsSetBackToTheScriptsValueAtTheNextRun) {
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
    setScriptDirect(document(), entity, "function main(t) nox_ior = 3 return false end");
    const double waterIor =
        value(entity, static_cast<std::uint32_t>(WaterMaterialChannel::Ior), MaterialModel::Water);
    EXPECT_EQ(step(task), Code::Failed);
    EXPECT_DOUBLE_EQ(
        value(entity, static_cast<std::uint32_t>(WaterMaterialChannel::Ior), MaterialModel::Water), waterIor);
}

TEST_F(EntityScripts, InstanceScriptsMoveTheirInstanceUnlessItIsLocked) {
    const entt::entity instance = createObjectInstance(document(), ArchetypeLevel::Public);
    setScriptDirect(
        document(), instance,
        "function main(t) nox_position.x = nox_position.x + 1; nox_scale = Vec3(2, 2, 2) return false end");
    const auto task = start<InstanceScriptTask>(instance);
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(transformPosition(document(), instance), glm::vec3(2, 0, 0));
    EXPECT_EQ(transformScale(document(), instance), glm::vec3(2, 2, 2));
    ASSERT_TRUE(setLocked(document(), instance, true));
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(transformPosition(document(), instance), glm::vec3(2, 0, 0));
}

TEST_F(EntityScripts, EnvironmentScriptsAdvanceTheHeliodonAndSeeTheProjectsPlace) {
    const entt::entity environment = createEnvironment(document(), ArchetypeLevel::Public);
    ASSERT_TRUE(setHeliodonTimeDirect(document(), environment, Time{10, 0, 0}));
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
    ProjectSettings settings = document().projectSettings();
    ASSERT_TRUE(settings.setGeoCoords(GeoCoords{10.5, 20.5}));
    ASSERT_TRUE(settings.setTimezone(3.0));
    EXPECT_EQ(step(task), Code::Running);
    EXPECT_EQ(heliodonTime(document(), environment), (Time{10, 2, 0}));
    EXPECT_EQ(heliodonDate(document(), environment), (Date{24, 12, 2030}));
    EXPECT_EQ(global(task, "place"), "10.5 20.5 3.0");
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
    tasks.update(0.0);
    ASSERT_EQ(editedTask->state(), Code::Running);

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
    ASSERT_TRUE(document().isOfType(Archetype::Type::ObjectInstance, deleted));
    EXPECT_FALSE(registry().all_of<Changed<ScriptComponent>>(deleted));
}

// The script pass of the engine's tick: which entities get a task, and that a changed script
// starts over from the new text.
TEST_F(EntityScripts, TheTickStartsATaskForEachChangedScriptOfAKindThatHasOne) {
    auto& engineTasks = scene.engine().tasks();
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
    const std::size_t before = engineTasks.size();

    scene.tick(); // the pass makes the one task
    EXPECT_EQ(engineTasks.size(), before + 1);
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
    scene.tick();
    EXPECT_EQ(engineTasks.size(), before);
}

// Entity scripts come with project files and store packages: their states are confined.
class ConfinedScripts : public testing::Test {
protected:
    bool run(const std::string& code) { return lua.runChunk(code); }

    LuaEngineImpl lua{LuaEngineImpl::Confinement{2'000'000, std::size_t{8} << 20U}};
    test::RecordingScriptOutput output{lua};
};

TEST_F(ConfinedScripts, FilesProcessesModulesBinaryChunksAndTheCollectorAreOutOfReach) {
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
    EXPECT_EQ(step(runaway), Code::Failed);
    EXPECT_EQ(other->state(), Code::Running);
    const Lines lines = output.take();
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_THAT(lines[0], HasSubstr("instructions"));
}

} // namespace
} // namespace quorin::dawn
