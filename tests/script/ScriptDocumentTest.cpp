// The script's entry into the document (the global `Document`), the step tasks of `task`, and the
// whole road of a project with scripts: made by a script and C++, animated by the engine's ticks,
// saved and opened again.

#include "script/support/ScriptOutput.h"
#include "storage/support/DocumentSystem.h"

#include "api/ArchetypeList.h"
#include "api/Camera.h"
#include "api/Environment.h"
#include "api/ObjectInstance.h"
#include "api/ProjectSettings.h"
#include "asset/AssetLibrary.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/Environment.h"
#include "document/Heliodon.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/Script.h"
#include "engine/HeadlessEngine.h"
#include "script/LuaEngineImpl.h"

#include "foundation/command/CommandStack.h"
#include "foundation/task/TaskList.h"
#include "foundation/time/SteadyClock.h"

#include "sol/sol.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using testing::HasSubstr;
using Lines = std::vector<std::string>;

void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// A started scripting System; its script engine is `lua`, and the output of every engine of the
// process is recorded.
class ScriptDocument : public testing::Test {
protected:
    ScriptDocument() { scene.start(); }

    bool run(const std::string& code) {
        const bool ok = lua().runString(code);
        EXPECT_TRUE(ok) << code << ": " << lua().lastError();
        return ok;
    }
    std::string failure(const std::string& code) {
        EXPECT_FALSE(lua().runString(code)) << code;
        return lua().lastError();
    }
    template <typename T> T global(const std::string& name) {
        return sol::state_view(lua().luaState()).get<T>(name);
    }

    LuaEngineImpl& lua() { return scene.lua(); }
    DocumentImpl& document() { return scene.document(); }

    test::DocumentSystem scene{&SystemImpl::makeScriptingHeadlessEngine};
    test::RecordingScriptOutput output{scene.lua()};
};

TEST_F(ScriptDocument, ScriptsCreateAndListObjectsAndEnvironmentsAsUndoableSteps) {
    const std::size_t environments = getArchetypes<Environment>(document()).size();
    const std::size_t cameras = getArchetypes<Camera>(document()).size();
    const std::size_t history = document().commandStack().history().size();
    ASSERT_TRUE(
        run("assert(#Document.objects() == 0)\n"
            "item = Document.create_object_instance()\n"
            "environment = Document.create_environment()\n"
            "local objects = Document.objects()\n"
            "assert(#objects == 1 and objects[1] == item and getmetatable(item).__name == 'ObjectInstance')\n"
            "local count = 0 for _ in ipairs(Document.environment()) do count = count + 1 end\n"
            "environments = count\n"
            "cameras = #Document.cameras()\n"
            "assert(Document.project_settings() == Document.project_settings())\n"
            "assert(environment:heliodon():set_time(Time(9, 15, 0)))"));
    EXPECT_EQ(global<lua_Integer>("environments"), static_cast<lua_Integer>(environments + 1));
    EXPECT_EQ(global<lua_Integer>("cameras"), static_cast<lua_Integer>(cameras));

    const auto item = global<ObjectInstance>("item");
    const auto environment = global<Environment>("environment");
    EXPECT_TRUE(document().isOfType(Archetype::Type::ObjectInstance, item.entity()));
    EXPECT_EQ(heliodonTime(document(), environment.entity()), (Time{9, 15, 0}));
    // `verbose` is on: each creation is reported with the value's text form.
    const std::string instanceText = "ObjectInstance:" + std::to_string(entt::to_integral(item.entity()));
    const std::string environmentText =
        "Environment:" + std::to_string(entt::to_integral(environment.entity()));
    EXPECT_EQ(output.lines(), (Lines{"info:> " + instanceText + "\n", "info:> " + environmentText + "\n",
                                     "info:> Heliodon:set_time:TRUE\n"}));
    // Two creations and an edit, each its own step, as from the interface.
    EXPECT_EQ(document().commandStack().history().size(), history + 3);
}

TEST_F(ScriptDocument, UndoAndRedoAreQueuedForTheNextTickAndHeldOffWhileAFileRuns) {
    ASSERT_TRUE(run("Document.create_object_instance()"));
    ASSERT_TRUE(run("Document.undo() still = #Document.objects()"));
    EXPECT_EQ(global<lua_Integer>("still"), 1);
    scene.tick();
    ASSERT_TRUE(run("assert(#Document.objects() == 0) Document.redo()"));
    scene.tick();
    ASSERT_TRUE(run("assert(#Document.objects() == 1)"));

    // A file's undo meets its own open batch: nothing is undone, and the file is one step.
    const std::filesystem::path file = scene.file("undo.lua");
    writeFile(file, "Document.create_object_instance() Document.create_environment() Document.undo()");
    const std::size_t history = document().commandStack().history().size();
    ASSERT_TRUE(lua().runFile(file.string())) << lua().lastError();
    scene.tick();
    ASSERT_TRUE(run("assert(#Document.objects() == 2)"));
    EXPECT_EQ(document().commandStack().history().size(), history + 1);
}

TEST_F(ScriptDocument, ImportQueuesTheFileOnTheAssetLibraryAndWrongArgumentsRaise) {
    const std::filesystem::path model = scene.file("triangle.obj");
    writeFile(model, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::size_t importers = document().assetLibrary().importerCount();
    ASSERT_TRUE(run("Document.import('" + model.generic_string() + "')"));
    ASSERT_TRUE(run("Document.import('" + scene.file("notes.unknown").generic_string() + "')"));
    ASSERT_TRUE(scene.settle());
    EXPECT_EQ(document().assetLibrary().importerCount(), importers + 1);

    EXPECT_THAT(failure("Document.import(5)"), HasSubstr("Document.import"));
    EXPECT_THAT(failure("Document.new()"), HasSubstr("attempt to call a nil value"));
    EXPECT_THAT(failure("task(5)"), HasSubstr("task expects a function"));
}

TEST_F(ScriptDocument, StepTasksRunOncePerTickWithTheTickUntilTheyReturnTrue) {
    ASSERT_TRUE(run("calls, once, total = 0, 0, 0\n"
                    "task(function(t) calls = calls + 1 total = total + t return calls == 4 end)\n"
                    "task(function(t) once = once + 1 return true end)"));
    for (const double seconds : {0.5, 0.25, 0.125, 0.0625, 1.0, 1.0}) {
        scene.tick(seconds);
    }
    EXPECT_EQ(global<lua_Integer>("calls"), 4);
    EXPECT_EQ(global<lua_Integer>("once"), 1);
    EXPECT_DOUBLE_EQ(global<double>("total"), 0.9375);

    // A file that hands over a step function ends at once; the step goes on after it.
    const std::filesystem::path file = scene.file("steps.lua");
    writeFile(file, "ticks = 0 task(function(t) ticks = ticks + 1 return false end)");
    ASSERT_TRUE(lua().runFile(file.string())) << lua().lastError();
    EXPECT_EQ(global<lua_Integer>("ticks"), 0);
    scene.tick();
    scene.tick();
    EXPECT_EQ(global<lua_Integer>("ticks"), 2);
}

TEST_F(ScriptDocument, AFailingStepStopsItsTaskWithAMessageAndTheOthersGoOn) {
    ASSERT_TRUE(run("good, bad, odd = 0, 0, 0\n"
                    "task(function(t) good = good + 1 return false end)\n"
                    "task(function(t) bad = bad + 1 error_value = nil + 1 end)\n"
                    "task(function(t) odd = odd + 1 return 'yes' end)\n"
                    "task()"));
    for (int i = 0; i < 3; ++i) {
        scene.tick();
    }
    EXPECT_EQ(global<lua_Integer>("good"), 3);
    EXPECT_EQ(global<lua_Integer>("bad"), 1);
    EXPECT_EQ(global<lua_Integer>("odd"), 1);
    const Lines lines = output.take();
    ASSERT_EQ(lines.size(), 3U);
    EXPECT_THAT(lines[0], HasSubstr("error:> Error: task: "));
    EXPECT_THAT(lines[0], HasSubstr("attempt to perform arithmetic on a nil value"));
    EXPECT_THAT(lines[1], HasSubstr("must return true (done) or false (call again)"));
    EXPECT_THAT(lines[2], HasSubstr("no function"));
}

// The step function is held through the state's main thread: the coroutine that handed it over
// is gone by the next tick. The step recurses, so that a call on the coroutine's freed stack would
// have to grow it.
TEST_F(ScriptDocument, AStepTaskMadeInsideACoroutineRunsAfterTheCoroutineIsCollected) {
    ASSERT_TRUE(run("steps = 0\n"
                    "local function deep(n) if n == 0 then return 0 end return 1 + deep(n - 1) end\n"
                    "coroutine.wrap(function()\n"
                    "  task(function(t) steps = steps + 1 + deep(200) - 200 return steps == 3 end)\n"
                    "end)()\n"
                    "local co = coroutine.create(function() task(function(t) return true end) end)\n"
                    "coroutine.resume(co) co = nil\n"
                    "collectgarbage() collectgarbage()"));
    for (int i = 0; i < 4; ++i) {
        scene.tick();
        ASSERT_TRUE(run("collectgarbage()"));
    }
    EXPECT_EQ(global<lua_Integer>("steps"), 3);
    EXPECT_TRUE(output.lines().empty()) << output.lines().front();
}

// The user's own engine keeps every library, yet a script cannot make the program's types run
// their finalizers on the wrong value, nor reach a raising look-up from inside a factory.
TEST_F(ScriptDocument, ScriptsCannotReachTheFinalizersOfTheProgramsTypes) {
    EXPECT_THAT(failure("getmetatable(Document.project_settings()).__gc({})"),
                HasSubstr("attempt to call a nil value"));
    ASSERT_TRUE(run("local face = getmetatable(Document.project_settings())\n"
                    "assert(face.__name == 'ProjectSettings' and face.__gc == nil)\n"
                    "local gc = debug.getmetatable(Document.project_settings()).__gc\n"
                    "if gc then gc({}) gc(Vec3(1, 2, 3)) gc(nil) end\n"
                    "collectgarbage()"));
    ASSERT_TRUE(run(
        "assert(#Document.objects() >= 0 and Document.project_settings() == Document.project_settings())"));
}

TEST_F(ScriptDocument, AFactoryReadsVerboseProtected) {
    ASSERT_TRUE(run("verbose = nil\n"
                    "setmetatable(_G, {__index = function(_, key) assert(false, 'no global ' .. key) end})\n"
                    "made = Document.create_environment()\n"
                    "setmetatable(_G, nil)"));
    EXPECT_EQ(global<sol::object>("made").get_type(), sol::type::userdata);
    EXPECT_EQ(output.take(), Lines{});
}

TEST(ScriptEngineEnd, DestroyingTheEngineCancelsRunningStepsWithoutCallingThemAgain) {
    LuaEngineImpl listener;
    test::RecordingScriptOutput output(listener);
    auto scene = std::make_unique<test::DocumentSystem>(&SystemImpl::makeScriptingHeadlessEngine);
    scene->start();
    ASSERT_TRUE(scene->lua().runString("task(function(t) print('step') return false end)"));
    scene->tick();
    scene->tick();
    scene.reset();
    EXPECT_EQ(output.lines(), (Lines{"print:step\n", "print:step\n"}));
}

// The whole road: C++ gives a material a script, a script file builds the scene, ticks animate
// the material, and everything is in the project file opened by a fresh System.
TEST(ScriptProject, WhatScriptsMadeAndAnimatedIsSavedAndOpensAgain) {
    constexpr auto kDiffuse = static_cast<std::uint32_t>(RealisticMaterialChannel::Diffuse);
    test::DocumentSystem writer(&SystemImpl::makeScriptingHeadlessEngine);
    writer.start();
    DocumentImpl& document = writer.document();
    const entt::entity material = createMaterial(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setArchetypeName(document, material, "Animated"));
    ASSERT_TRUE(setScript(document, material,
                          "n = 0\n"
                          "function main(t)\n"
                          "  n = n + 1\n"
                          "  nox_diffuse = Vec3(0.1 * n, 0.5, 0.25)\n"
                          "  return n == 3\n"
                          "end"));
    const std::filesystem::path build = writer.file("build.lua");
    writeFile(build,
              "local chair = Document.create_object_instance()\n"
              "assert(chair:set_name('Chair') and chair:set_position(Vec3(1, 2, 3)))\n"
              "local environment = Document.create_environment()\n"
              "local heliodon = environment:heliodon()\n"
              "assert(heliodon:set_date(Date(21, 6, 2031)) and heliodon:set_time(Time(17, 45, 0)))\n"
              "local settings = Document.project_settings()\n"
              "assert(settings:set_geo_coords(GeoCoords(45.5, -73.5)) and settings:set_timezone(-5))\n");
    ASSERT_TRUE(writer.lua().runFile(build.string())) << writer.lua().lastError();
    for (int tick = 0; tick < 4; ++tick) { // the script pass, then three runs of main
        writer.tick(0.0166667);
    }
    const glm::vec3 animated{0.3f, 0.5f, 0.25f};
    ASSERT_LT(
        glm::length(materialChannelColor(document, material, MaterialModel::Realistic, kDiffuse) - animated),
        1e-5f);
    const std::filesystem::path project = writer.file("scripted.slnx");
    ASSERT_TRUE(document.saveAs(project));

    // Opened without scripts running, the file shows exactly what was saved.
    test::DocumentSystem reader;
    reader.start();
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    DocumentImpl& opened = reader.document();
    std::vector<ObjectInstance> chairs;
    for (const ObjectInstance& instance : getArchetypes<ObjectInstance>(opened)) {
        if (instance.name() == "Chair") {
            chairs.push_back(instance);
        }
    }
    ASSERT_EQ(chairs.size(), 1U);
    EXPECT_EQ(chairs[0].position(), glm::vec3(1, 2, 3));
    bool environmentFound = false;
    for (const Environment& environment : getArchetypes<Environment>(opened)) {
        environmentFound = environmentFound || (environment.heliodon().date() == Date{21, 6, 2031} &&
                                                environment.heliodon().time() == Time{17, 45, 0});
    }
    EXPECT_TRUE(environmentFound);
    const ProjectSettings settings = opened.projectSettings();
    EXPECT_EQ(settings.geoCoords(), (GeoCoords{45.5, -73.5}));
    EXPECT_DOUBLE_EQ(settings.timezone(), -5.0);
    std::vector<entt::entity> materials;
    for (const entt::entity entity : opened.entitiesOfType(Archetype::Type::Material)) {
        if (archetypeName(opened, entity) == "Animated") {
            materials.push_back(entity);
        }
    }
    ASSERT_EQ(materials.size(), 1U);
    EXPECT_LT(glm::length(materialChannelColor(opened, materials[0], MaterialModel::Realistic, kDiffuse) -
                          animated),
              1e-5f);
    EXPECT_EQ(script(opened, materials[0]), script(document, material));
}

// The scripts of the content being replaced stop; those of the opened project start once each,
// also when it is the same project opened again.
TEST(ScriptProject, OpeningAProjectAgainRestartsItsScriptsInsteadOfDoublingThem) {
    constexpr auto kIor = static_cast<std::uint32_t>(RealisticMaterialChannel::Ior);
    test::DocumentSystem scene(&SystemImpl::makeScriptingHeadlessEngine);
    scene.start();
    DocumentImpl& document = scene.document();
    const entt::entity material = createMaterial(document, ArchetypeLevel::Public);
    setScriptDirect(document, material, "n = 0 function main(t) n = n + 1 nox_ior = n return false end");
    for (int tick = 0; tick < 3; ++tick) {
        scene.tick();
    }
    ASSERT_EQ(materialChannelValue(document, material, MaterialModel::Realistic, kIor), 2.0);
    const std::size_t running = scene.engine().tasks().size();
    const std::filesystem::path project = scene.file("counting.slnx");
    ASSERT_TRUE(document.saveAs(project));

    ASSERT_TRUE(document.open(project));
    ASSERT_TRUE(scene.settle());
    for (int tick = 0; tick < 3; ++tick) {
        scene.tick();
    }
    EXPECT_EQ(scene.engine().tasks().size(), running);
    // One fresh state counts from the start again.
    const double ior = materialChannelValue(document, material, MaterialModel::Realistic, kIor);
    scene.tick();
    EXPECT_EQ(materialChannelValue(document, material, MaterialModel::Realistic, kIor), ior + 1.0);
    EXPECT_LE(ior, 3.0);
}

// A project carrying a script that loops for ever and one that allocates without end opens and
// ticks: both tasks stop with a message, the document and the engine go on. The clock stands
// still, so that the tasks meet their instruction and memory limits, not their time limit, which
// a slow (sanitized) build would reach first.
TEST(ScriptProject, RunawayScriptsInAnOpenedProjectStopWithAMessage) {
    const foundation::ScopedClockOverride clock([] { return std::int64_t{0}; });
    LuaEngineImpl listener;
    test::RecordingScriptOutput output(listener);
    test::DocumentSystem writer;
    writer.start();
    const entt::entity looping = createMaterial(writer.document(), ArchetypeLevel::Public);
    setScriptDirect(writer.document(), looping, "function main(t) while true do end end");
    const entt::entity environment = createEnvironment(writer.document(), ArchetypeLevel::Public);
    setScriptDirect(writer.document(), environment,
                    "hoard = {} function main(t) while true do hoard[#hoard + 1] = {t} end end");
    const std::filesystem::path project = writer.file("runaway.slnx");
    ASSERT_TRUE(writer.document().saveAs(project));

    test::DocumentSystem reader(&SystemImpl::makeScriptingHeadlessEngine);
    reader.start();
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    for (int tick = 0; tick < 3; ++tick) {
        reader.tick(0.0166667);
    }
    reader.tick();
    EXPECT_TRUE(reader.engine().tasks().empty());
    const Lines lines = output.take();
    ASSERT_EQ(lines.size(), 2U);
    const std::string both = lines[0] + lines[1];
    EXPECT_THAT(both, HasSubstr("instructions"));
    EXPECT_THAT(both, HasSubstr("memory"));
    ASSERT_TRUE(reader.lua().runString("assert(#Document.environment() > 0)")) << reader.lua().lastError();
}

} // namespace
} // namespace quorin::dawn
