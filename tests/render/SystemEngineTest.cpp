/*
 * Runs the whole application system and checks how its engine, document, Lua scripts and saving
 * work together. A test of the fixture gets a fresh system over two temporary directories and
 * initializes the engine itself, so that the state before the start can be looked at too. From
 * then on drawn ticks move everything forward: they resume a suspended engine, run script tasks
 * and let the auxiliary cameras follow the scene, even in the middle of a save. The last test
 * needs no drawing and looks only at what the factory function makes.
 */
#include "support/RenderSupport.h"
#include "support/TempDir.h"

#include "document/Auxiliary.h"
#include "document/CameraTransform.h"
#include "document/DocumentImpl.h"
#include "document/EntityEnums.h"
#include "document/LightInstance.h"
#include "document/SceneGraph.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/MetadataImpl.h"
#include "document/Registry.h"
#include "document/Script.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/MaterialComponents.h"
#include "engine/EngineImpl.h"
#include "io/Thumbnail.h"
#include "script/LuaEngineImpl.h"
#include "system/SystemImpl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quorin::dawn {
namespace {

// The application's System on the virtual X server: its engine renders and scripts.
class SystemEngine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Video is warmed up before the system exists, and a failure stops the test here with its
        // reason.
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        system = std::make_unique<SystemImpl>(data.path() / "Org", temporary.path());
    }

    test::TempDir data;
    test::TempDir temporary;
    // Declared after the directories, so it is destroyed first, while the files it works on are
    // still there.
    std::unique_ptr<SystemImpl> system;
};

TEST_F(SystemEngine, TheApplicationsEngineStartsTheDocumentAndBindsItsScripts) {
    auto* engine = dynamic_cast<EngineImpl*>(&system->engine());
    ASSERT_NE(engine, nullptr);
    auto* lua = dynamic_cast<LuaEngineImpl*>(&engine->luaEngine());
    ASSERT_NE(lua, nullptr);
    // Before the start the interpreter has no document, and the engine counts as suspended
    // although nobody suspended it.
    EXPECT_EQ(lua->document(), nullptr);
    EXPECT_TRUE(engine->isSuspended());

    ASSERT_TRUE(engine->initialize());
    EXPECT_TRUE(engine->isInitialized());
    EXPECT_FALSE(engine->isSuspended());
    EXPECT_TRUE(system->documentImpl().isReady());
    EXPECT_EQ(lua->document(), &system->document());
    EXPECT_TRUE(lua->runString("assert(1 + 1 == 2)"));

    // A new document suspends the running engine again. It resumes in a later tick and not within
    // this call.
    system->documentImpl().newDocument();
    EXPECT_TRUE(engine->isSuspended());
    // The loop is bounded, so an engine that never resumes fails the check below instead of
    // hanging the test.
    for (int tick = 0; tick < 20 && engine->isSuspended(); ++tick) {
        test::tickDrawn(*system, 0.01);
    }
    EXPECT_FALSE(engine->isSuspended()) << "the new document's defaults resume the engine";

    engine->shutdown();
    EXPECT_TRUE(engine->isSuspended());
}

// The tick polls the step and entity-script tasks before the render engine's update, so what a
// script writes is mirrored in the same tick.
TEST_F(SystemEngine, TheTickRunsStepTasksAndEntityScriptsBeforeTheRenderEngine) {
    ASSERT_TRUE(system->engine().initialize());
    auto& lua = dynamic_cast<LuaEngineImpl&>(system->engine().luaEngine());
    // The task adds one to steps each time it is polled and ends by returning true at 2. Three
    // ticks follow, so a task polled after its end would leave steps at 3.
    ASSERT_TRUE(lua.runString("steps = 0 task(function(t) steps = steps + 1 return steps == 2 end)"));
    DocumentImpl& document = system->documentImpl();
    const entt::entity material = createMaterial(document, ArchetypeLevel::Public);
    // The entity's script writes its value once and ends at once by returning true.
    setScriptDirect(document, material, "function main(t) nox_ior = 2.5 return true end");
    constexpr auto kIor = static_cast<std::uint32_t>(RealisticMaterialChannel::Ior);

    test::tickDrawn(*system, 0.01); // the first step; the material's task is made
    EXPECT_NE(materialChannelValue(document, material, MaterialModel::Realistic, kIor), 2.5);
    test::tickDrawn(*system, 0.01); // the second step ends the step task; the material's script runs
    test::tickDrawn(*system, 0.01);
    EXPECT_EQ(materialChannelValue(document, material, MaterialModel::Realistic, kIor), 2.5);
    EXPECT_FALSE(document.registry().all_of<Changed<RealisticMaterialComponent<Reference>>>(material));
    EXPECT_TRUE(lua.runString("assert(steps == 2)")) << lua.lastError();
}

TEST_F(SystemEngine, SavingStoresTheRealTimeViewAsA400PixelPreview) {
    ASSERT_TRUE(system->engine().initialize());
    DocumentImpl& document = system->documentImpl();
    // There is no thumbnail beforehand, so the one found after saving was stored by the save.
    ASSERT_FALSE(document.metadata().hasThumbnail());
    // The ticks draw the real-time view, from which the preview is taken.
    for (int tick = 0; tick < 5; ++tick) {
        test::tickDrawn(*system, 0.01);
    }

    ASSERT_TRUE(document.saveAs(data.path() / "previewed.slnx"));
    EXPECT_TRUE(document.metadata().hasThumbnail());
    EXPECT_EQ(document.metadata().thumbnail().size(), glm::uvec2(400, 400));
    system->engine().shutdown();
}

// The program's ticks go on while a save writes its file. A light placed far out moves the
// auxiliary cameras in such a tick, after the save has taken the document: the save still ends
// with nothing left to save, since the cameras follow the scene on their own.
TEST_F(SystemEngine, ATickWhileTheSaveWritesItsFileLeavesTheSavedDocumentUnmodified) {
    ASSERT_TRUE(system->engine().initialize());
    DocumentImpl& document = system->documentImpl();
    for (int tick = 0; tick < 5; ++tick) {
        test::tickDrawn(*system, 0.01);
    }
    const std::filesystem::path project = data.path() / "followed.slnx";
    // The first save gives the document its path, which save() below relies on, and clears the
    // modified flags, so that later flags come from the light alone.
    ASSERT_TRUE(document.saveAs(project));
    ASSERT_EQ(document.modifiedFlags(), 0u);

    const entt::entity light = createLightInstance(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setInstancePositionDirect(document, light, {400.0f, 30.0f, -250.0f}));
    ASSERT_NE(document.modifiedFlags(), 0u);
    // Read after the light has moved but before another tick, so the camera can only have changed
    // during the save.
    const glm::vec3 front = targetedTransformPosition(document, auxiliaryCamera(document, AuxiliaryCamera::Front));
    int ticksDuringSave = 0;
    // The runner stands between the save and its file work. It ticks first and then does the work
    // on the same thread, which makes the overlap happen the same way on each run; without the
    // call to work() nothing would be written.
    document.setFileWorkRunner([&](const std::function<void()>& work) {
        test::tickDrawn(*system, 0.01);
        ++ticksDuringSave;
        work();
    });
    ASSERT_TRUE(document.save());
    // Without this check the test could pass with no tick having fallen inside the save.
    ASSERT_GE(ticksDuringSave, 1);
    EXPECT_NE(targetedTransformPosition(document, auxiliaryCamera(document, AuxiliaryCamera::Front)), front)
        << "the cameras did not follow the light during the save";
    EXPECT_EQ(document.modifiedFlags(), 0u) << "the save left the document modified";
    system->engine().shutdown();
}

// Uses no fixture and no video warm-up, since the engine is created here but not initialized.
TEST(SystemCreateEngine, TheApplicationsSystemHasTheRenderingEngineNotYetStarted) {
    const test::TempDir data;
    const std::unique_ptr<System> system = System::create(data.path() / "Org");
    auto* engine = dynamic_cast<EngineImpl*>(&system->engine());
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->isInitialized());
    EXPECT_NE(dynamic_cast<LuaEngineImpl*>(&engine->luaEngine()), nullptr);
}

} // namespace
} // namespace quorin::dawn
