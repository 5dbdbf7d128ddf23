#include "support/RenderSupport.h"
#include "support/TempDir.h"

#include "document/DocumentImpl.h"
#include "document/MetadataImpl.h"
#include "engine/EngineImpl.h"
#include "script/LuaEngineImpl.h"
#include "io/Thumbnail.h"
#include "system/SystemImpl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorin::dawn {
namespace {

// The application's System on the virtual X server: its engine renders and scripts.
class SystemEngine : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        system = std::make_unique<SystemImpl>(data.path() / "Org", temporary.path());
    }

    test::TempDir data;
    test::TempDir temporary;
    std::unique_ptr<SystemImpl> system;
};

TEST_F(SystemEngine, TheApplicationsEngineStartsTheDocumentAndBindsItsScripts) {
    auto* engine = dynamic_cast<EngineImpl*>(&system->engine());
    ASSERT_NE(engine, nullptr);
    auto* lua = dynamic_cast<LuaEngineImpl*>(&engine->luaEngine());
    ASSERT_NE(lua, nullptr);
    EXPECT_EQ(lua->document(), nullptr);
    EXPECT_TRUE(engine->isSuspended());

    ASSERT_TRUE(engine->initialize());
    EXPECT_TRUE(engine->isInitialized());
    EXPECT_FALSE(engine->isSuspended());
    EXPECT_TRUE(system->documentImpl().isReady());
    EXPECT_EQ(lua->document(), &system->document());
    EXPECT_TRUE(lua->runString("assert(1 + 1 == 2)"));

    system->documentImpl().newDocument();
    EXPECT_TRUE(engine->isSuspended());
    for (int tick = 0; tick < 20 && engine->isSuspended(); ++tick) {
        system->update(0.01);
    }
    EXPECT_FALSE(engine->isSuspended()) << "the new document's defaults resume the engine";

    engine->shutdown();
    EXPECT_TRUE(engine->isSuspended());
}

TEST_F(SystemEngine, SavingStoresTheRealTimeViewAsA400PixelPreview) {
    ASSERT_TRUE(system->engine().initialize());
    DocumentImpl& document = system->documentImpl();
    ASSERT_FALSE(document.metadata().hasThumbnail());
    for (int tick = 0; tick < 5; ++tick) {
        system->update(0.01);
    }

    ASSERT_TRUE(document.saveAs(data.path() / "previewed.slnx"));
    EXPECT_TRUE(document.metadata().hasThumbnail());
    EXPECT_EQ(document.metadata().thumbnail().size(), glm::uvec2(400, 400));
    system->engine().shutdown();
}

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
