#include "support/RenderSupport.h"

#include "dawn/support/TestDocument.h"

#include "engine/EngineImpl.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderTargets.h"
#include "render/RedComponent.h"
#include "render/RenderWindow.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/ARTGeometry.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "document/components/StateMarkers.h"
#include "document/observers/DocumentObserver.h"

#include "foundation/task/TaskList.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::Events;

// An engine for a test document, initialised on the virtual X server, and the picture of the
// real-time world (list 1 of the kit window) read back after ticks.
class EngineWorld : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        ASSERT_TRUE(engine.initialize());
        ASSERT_NE(renderEngine().kitWindow(), nullptr);
    }

    RenderEngineImpl& renderEngine() { return engine.renderEngineImpl(); }
    const RED::Matrix& origin() { return renderEngine().zavovi().origin(); }

    // Binds an image to the world's list at that size.
    void bindArtImage(int width, int height) {
        zavovi::World::resize(width, height);
        RED::IViewpointRenderList* list = zavovi::getVRL(renderEngine().kitWindow(), 1);
        ASSERT_NE(list, nullptr);
        image = zavovi::createImage2D();
        ASSERT_TRUE(image);
        ASSERT_EQ(image->SetRenderImage(list, width, height, 0, 0, RED::TGT_TEX_2D,
                                        zavovi::ResourceManager::state()),
                  RED_OK);
        m_width = width;
        m_height = height;
    }

    // A document camera at `eye` looking at `target`, with a horizontal angle of 60 degrees.
    void look(const glm::vec3& eye, const glm::vec3& target) {
        TargetedTransform camera;
        camera.setPosition(eye);
        camera.updateMatrix();
        camera.setTarget(target);
        camera.updateMatrix();
        zavovi::World::setViewMatrix(origin() * zavovi::toMatrix(camera.matrix()));
        zavovi::World::setFieldOfView(60.0);
    }

    // `count` ticks of the engine, each waiting for the picture it began on the kit's thread.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            engine.update(0.016);
            renderEngine().finishPicture(true);
        }
    }

    // RGBA bytes of the Art image, bottom row first.
    std::vector<unsigned char> artPixels() {
        EXPECT_EQ(image->GetPixels(RED::State()), RED_OK);
        const unsigned char* pixels = image->GetLocalPixels();
        return {pixels, pixels + std::size_t(m_width) * std::size_t(m_height) * 4};
    }

    [[nodiscard]] bool worldListExists() {
        RED::Object* list = nullptr;
        return renderEngine().kitWindow()->GetVRL(list, 1) == RED_OK && list != nullptr;
    }

    Events events;
    test::TestDocument document;
    test::SpyEngineDocument services{document, events};
    EngineImpl engine{document.system(), document, services, std::make_unique<test::SpyLuaEngine>(events)};
    zavovi::ImagePtr image;
    int m_width = 0;
    int m_height = 0;
};

TEST_F(EngineWorld, InitialisationFillsTheDocumentAndTicksDrawTheWorld) {
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_FALSE(engine.isSuspended());
    EXPECT_EQ(events, (Events{"resetToDefaults", "bindDocument"}));
    EXPECT_TRUE(engine.initialize()) << "a second call finds the engine up";
    EXPECT_EQ(events, (Events{"resetToDefaults", "bindDocument"})) << "and fills nothing twice";
    EXPECT_TRUE(zavovi::World::isStarted());
    EXPECT_TRUE(worldListExists());

    bindArtImage(48, 32);
    look({0.0f, 1.5f, 8.0f}, {0.0f, 1.5f, -10.0f}); // level: sky above, ground below
    ticks(3);
    const std::vector<unsigned char> pixels = artPixels();
    const auto row = [&](int y) {
        return std::vector<unsigned char>(&pixels[std::size_t(y) * 48 * 4],
                                          &pixels[std::size_t(y + 1) * 48 * 4]);
    };
    const std::vector<unsigned char> bottom = row(0);
    const std::vector<unsigned char> top = row(31);
    EXPECT_NE(bottom, top) << "the ground and the sky differ";
    // The sky is bluer than the earth-coloured ground.
    EXPECT_GT(int(top[2]) - int(top[0]), int(bottom[2]) - int(bottom[0]));
}

TEST_F(EngineWorld, FramesAreDrawnOnlyWhileBudgeted) {
    ZavoviManager& world = renderEngine().zavovi();
    ticks(20);
    EXPECT_EQ(world.frameBudget(), 0u) << "the start's frames are used up";
    EXPECT_FALSE(world.needsUpdate());
    renderEngine().drawFrame(true);
    EXPECT_EQ(world.frameBudget(), 1u) << "a forced frame adds two and uses one";
    renderEngine().drawFrames(3);
    EXPECT_EQ(world.frameBudget(), 4u);
    renderEngine().drawFrames(0);
    EXPECT_EQ(world.frameBudget(), 4u);
}

// The kit draws the same picture again from the same scene: a change is drawn once, the frames
// its budget holds beyond that pass without a picture, and a still view is not drawn again.
TEST_F(EngineWorld, AChangeIsDrawnOnceAndAStillViewIsNotDrawnAgain) {
    ZavoviManager& world = renderEngine().zavovi();
    ticks(20);
    ASSERT_FALSE(world.needsUpdate()) << "the start's frames are used up";
    int frames = 0;
    const auto count = [](const RED::FrameStatistics& /*statistics*/, void* data) {
        ++*static_cast<int*>(data);
    };
    ASSERT_TRUE(renderEngine().setFrameCallback(count, &frames));
    struct Case {
        const char* change;
        std::function<void()> make;
        int pictures;
    };
    const Case cases[] = {
        {"a new instance", [&] { document.makeObjectInstance("Chair"); }, 1},
        {"a resized view", [&] { ASSERT_TRUE(renderEngine().artRenderTarget()->resize({64, 48})); }, 1},
        {"a forced frame", [&] { renderEngine().drawFrame(true); }, 1},
        {"nothing", [] {}, 0},
    };
    for (const Case& c : cases) {
        frames = 0;
        c.make();
        ticks(30);
        EXPECT_EQ(frames, c.pictures) << c.change;
        EXPECT_FALSE(world.needsUpdate()) << c.change << ": the budget is spent all the same";
    }
    ASSERT_TRUE(renderEngine().setFrameCallback(nullptr, nullptr));
}

// The engine times each picture it draws: one that costs more than the hand can wait for makes
// the view's pictures dear, and a cheap one makes them cheap again.
TEST_F(EngineWorld, APictureThatCostsMuchMakesTheViewDear) {
    auto art = std::dynamic_pointer_cast<ArtRenderTargetImpl>(renderEngine().artRenderTarget());
    ASSERT_TRUE(art);
    ASSERT_TRUE(art->resize({64, 32}));
    // The first pictures build the kit's shaders; then a small picture of an empty scene is cheap.
    for (int frame = 0; frame < 5 && (frame == 0 || art->framesAreDear()); ++frame) {
        renderEngine().drawFrame(true);
    }
    EXPECT_FALSE(art->framesAreDear()) << "a small picture of an empty scene";
    // Thirty microseconds a pixel: about a third of a second for the view's and the auxiliary
    // target's pictures.
    ASSERT_EQ(setenv("RED_TEST_PIXEL_NANOSECONDS", "30000", 1), 0);
    renderEngine().drawFrame(true);
    ASSERT_EQ(unsetenv("RED_TEST_PIXEL_NANOSECONDS"), 0);
    EXPECT_TRUE(art->framesAreDear());
    renderEngine().drawFrame(true);
    EXPECT_FALSE(art->framesAreDear()) << "cheap again";
}

TEST_F(EngineWorld, PickingTheCentreOfACubeGivesItsFrontFaceInDocumentSpace) {
    // A unit cube standing on the document's ground at the origin (document axes, y up).
    const zavovi::KitPtr<RED::ITransformShape> root =
        zavovi::REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    zavovi::KitPtr<RED::IMeshShape> mesh = zavovi::REDFactory::create<RED::IMeshShape>(RED::CID_MeshShape);
    ASSERT_TRUE(root && mesh);
    const float positions[] = {-0.5f, 0, 0.5f,  0.5f, 0, 0.5f,  0.5f, 1, 0.5f,  -0.5f, 1, 0.5f,
                               -0.5f, 0, -0.5f, 0.5f, 0, -0.5f, 0.5f, 1, -0.5f, -0.5f, 1, -0.5f};
    const int triangles[] = {0, 1, 2, 0, 2, 3, 5, 4, 7, 5, 7, 6, 1, 5, 6, 1, 6, 2,
                             4, 0, 3, 4, 3, 7, 3, 2, 6, 3, 6, 7, 4, 5, 1, 4, 1, 0};
    const RED::State state = zavovi::ResourceManager::state();
    ASSERT_EQ(mesh->SetArray(RED::MCL_VERTEX, positions, 8, 3, RED::MFT_FLOAT, state), RED_OK);
    ASSERT_EQ(mesh->AddTriangles(triangles, 12, state), RED_OK);
    ASSERT_EQ(root->AddChild(mesh.release(), RED_SHP_DAG_UPDATE, state), RED_OK);

    zavovi::ARTGeometry geometries;
    const std::shared_ptr<RED::Object> geometry(zavovi::World::createGeometry(root),
                                                zavovi::ARTGeometry::GeometryDeleter{});
    ASSERT_TRUE(geometry);
    geometries.set(7, zavovi::World::createInstanceGeometry(geometry));
    geometries.setVisible(7, true, origin());
    geometries.setMatrix(7, origin());

    constexpr int kSize = 65; // odd: pixel 32 is the exact centre
    bindArtImage(kSize, kSize);
    look({0.0f, 0.5f, 5.0f}, {0.0f, 0.5f, 0.0f});
    ticks(2);

    const std::optional<zavovi::WorldPick> pick = zavovi::World::pick(origin(), kSize / 2, kSize / 2);
    ASSERT_TRUE(pick);
    EXPECT_NEAR(pick->point.x, 0.0f, 1e-3);
    EXPECT_NEAR(pick->point.y, 0.5f, 1e-3);
    EXPECT_NEAR(pick->point.z, 0.5f, 1e-3);
    EXPECT_NEAR(pick->normal.z, 1.0f, 1e-3) << "the front face looks at the camera";
    EXPECT_EQ(pick->geometry, geometries.get(7).get());

    // Where the cube is not, the ground answers, on the document's ground plane.
    const std::optional<zavovi::WorldPick> ground = zavovi::World::pick(origin(), kSize / 2, kSize - 1);
    ASSERT_TRUE(ground);
    EXPECT_EQ(ground->geometry, nullptr);
    EXPECT_NEAR(ground->point.y, 0.0f, 2e-3);
    EXPECT_GT(ground->point.z, 0.5f);

    // The primary ray through the centre starts at the eye and runs along -z.
    const auto [eye, direction] = zavovi::World::primaryRay(origin(), kSize / 2, kSize / 2);
    EXPECT_NEAR(eye.z, 5.0f, 1e-3);
    EXPECT_NEAR(eye.y, 0.5f, 1e-3);
    EXPECT_NEAR(direction.z, -1.0f, 1e-4);
}

TEST_F(EngineWorld, WorldRestartsWithTheDocumentAndStopsAtShutdown) {
    ASSERT_TRUE(zavovi::World::hasAtlas());
    document.notify<DocumentObserver>(&DocumentObserver::clearing);
    EXPECT_TRUE(engine.isSuspended());
    EXPECT_TRUE(zavovi::World::isStarted()) << "restarted without the old ground";
    EXPECT_FALSE(zavovi::World::hasAtlas());
    EXPECT_TRUE(worldListExists());

    document.notify<DocumentObserver>(&DocumentObserver::loaded, std::filesystem::path("project.slnx"));
    EXPECT_FALSE(engine.isSuspended());
    EXPECT_TRUE(zavovi::World::isStarted());
    EXPECT_TRUE(zavovi::World::hasAtlas()) << "the standing document has its ground again";
    EXPECT_TRUE(renderEngine().zavovi().needsUpdate());

    engine.shutdown();
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_TRUE(engine.isSuspended());
    EXPECT_FALSE(zavovi::World::isStarted());
    EXPECT_FALSE(worldListExists());
    EXPECT_EQ(renderEngine().hiddenWindow().nativeHandle(2), nullptr);
    ticks(2); // nothing left to draw with: harmless
    engine.shutdown();
    EXPECT_FALSE(zavovi::World::isStarted());
}

TEST_F(EngineWorld, ShutdownTakesTheDocumentsKitComponentsOffBeforeTheRootsGo) {
    const entt::entity instance = document.makeObjectInstance("Chair");
    ASSERT_TRUE(document.registry().all_of<AwakeComponent>(instance));
    ticks(1);
    ASSERT_TRUE(document.registry().all_of<RedComponent>(instance)) << "the tick mirrored the new instance";
    EXPECT_EQ(zavovi::childrenCount(renderEngine().zavovi().root()), 1);

    engine.shutdown();
    EXPECT_FALSE(document.registry().all_of<RedComponent>(instance));
    EXPECT_EQ(zavovi::childrenCount(renderEngine().zavovi().root()), 0);
    // The engine (and the kit roots with it) goes before the document in this fixture: nothing
    // of the document touches a deleted kit object then.
}

TEST_F(EngineWorld, FrameCallbackHearsTracedFramesUntilRemoved) {
    int frames = 0;
    const auto count = [](const RED::FrameStatistics& /*statistics*/, void* data) {
        ++*static_cast<int*>(data);
    };
    ASSERT_TRUE(renderEngine().setFrameCallback(count, &frames));
    bool complete = false;
    ASSERT_EQ(renderEngine().kitWindow()->FrameTracing(complete), RED_OK);
    EXPECT_EQ(frames, 1);
    ASSERT_TRUE(renderEngine().setFrameCallback(nullptr, nullptr));
    ASSERT_EQ(renderEngine().kitWindow()->FrameTracing(complete), RED_OK);
    EXPECT_EQ(frames, 1);

    test::TestDocument other;
    foundation::TaskList tasks;
    RenderEngineImpl uninitialised(other, tasks);
    EXPECT_FALSE(uninitialised.setFrameCallback(count, &frames)) << "no kit window yet";
}

TEST(EngineInitialisation, FailedRenderEngineIsLoggedAndLeavesTheEngineSuspended) {
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    Events events;
    test::TestDocument document;
    test::SpyEngineDocument services{document, events};
    EngineImpl engine{document.system(), document, services, std::make_unique<test::SpyLuaEngine>(events)};
    test::LogCapture log;
    EXPECT_FALSE(engine.initialize());
    EXPECT_EQ(log.count("EngineImpl:59 - Failed to initialize the render engine"), 1) << log.text();
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_TRUE(engine.isSuspended());
    EXPECT_TRUE(events.empty()) << "the document got no defaults";
    engine.shutdown();
    unsetenv("SDL_VIDEODRIVER");
}

} // namespace
} // namespace quorin::dawn
