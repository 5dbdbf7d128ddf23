// The render engine on a kit window: renders of shots through its own tasks on the Art and Ray
// paths, a cancelled ray-traced render, and the thumbnails it makes (through a camera, the queue
// of marked entities, the selected camera's).

#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "render/RedComponent.h"
#include "render/RenderEngineImpl.h"
#include "render/RenderEngineObserver.h"
#include "render/RenderTarget.h"
#include "render/ZavoviManager.h"
#include "render/zavovi/World.h"
#include "support/ProgressLog.h"

#include "RED/IImage.h"
#include "RED/ITransformShape.h"
#include "RED/LayerSet.h"

#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/Material.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/SelectionContext.h"
#include "document/SelectionManager.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"
#include "io/Thumbnail.h"

#include "foundation/task/TaskList.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <stdlib.h>

namespace quorin::dawn {
namespace {

// The width and height a PNG file's header gives; empty for anything else.
std::optional<glm::uvec2> pngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return std::nullopt;
    }
    const std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(signature.begin(), signature.end(), header.begin())) {
        return std::nullopt;
    }
    const auto word = [&](std::size_t at) {
        return std::uint32_t(header[at]) << 24 | std::uint32_t(header[at + 1]) << 16 |
               std::uint32_t(header[at + 2]) << 8 | std::uint32_t(header[at + 3]);
    };
    return glm::uvec2(word(16), word(20));
}

using Report = test::ProgressReport;
using test::ProgressLog;

// Counts the thumbnails set on each entity.
class ThumbnailCount final : public AssetObserver {
public:
    using AssetObserver::AssetObserver;
    void thumbnailChanged(entt::entity entity, const Thumbnail& /*thumbnail*/) override { ++made[entity]; }
    std::map<entt::entity, int> made;
};

class RenderEngineImages : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test::warmUpVideo(error)) << error;
        ASSERT_TRUE(engine.initialize());
        // The world outlives the engines of the earlier tests: each test starts on plain ground.
        if (!zavovi::World::hasAtlas()) {
            engine.zavovi().stopWorld();
            engine.zavovi().setOrigin(zavovi::World::loadEmptyAtlas());
            ASSERT_TRUE(engine.zavovi().startWorldAndRebuild(engine.kitWindow()));
        }
        const entt::entity mesh = scene.mesh({test::quadSection(true, true)});
        const entt::entity definition = scene.definition(mesh, {scene.material(MaterialModel::Realistic)});
        instance = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
        ASSERT_TRUE(editObjectInstanceDefinition(scene.document, instance, definition));
        camera = addCamera(scene.document, ArchetypeLevel::Public);
        environment = addEnvironment(scene.document, ArchetypeLevel::Public);
        ASSERT_TRUE(setCameraRatio(scene.document, camera, 1.5));
        test::tickDrawn(engine, 0.0);
        ASSERT_NE(engine.zavovi().instanceGeometry(instance), nullptr);
    }
    void TearDown() override {
        engine.release();
        unsetenv("RED_TEST_PIXEL_NANOSECONDS");
        unsetenv("RED_TEST_TRACED_PIXEL_NANOSECONDS");
    }

    using Clock = std::chrono::steady_clock;
    // Makes every pixel of a frame cost that many nanoseconds more (the kit's test hook) until the
    // test ends.
    static void makePixelsDear(std::int64_t nanoseconds) {
        ASSERT_EQ(setenv("RED_TEST_PIXEL_NANOSECONDS", std::to_string(nanoseconds).c_str(), 1), 0);
    }
    // The same for every pixel of a pass of a ray-traced picture.
    static void makeTracedPixelsDear(std::int64_t nanoseconds) {
        ASSERT_EQ(setenv("RED_TEST_TRACED_PIXEL_NANOSECONDS", std::to_string(nanoseconds).c_str(), 1), 0);
    }
    // A tick as the program runs it: the tasks' poll and the engine's update, waiting for nothing.
    void tickTimed() {
        const Clock::time_point start = Clock::now();
        tasks.update(0.016);
        engine.update(0.016);
        longestTick = std::max(longestTick, Clock::now() - start);
    }
    // Ticks until the progress has shown `count` values, each above the one before, or until the
    // deadline; the values seen.
    std::vector<double> progressSeen(std::size_t count, Clock::time_point deadline) {
        std::vector<double> seen;
        while (seen.size() < count && Clock::now() < deadline) {
            tickTimed();
            const Report& last = log.reports.back();
            if (last.fractions.size() != 1U) {
                ADD_FAILURE() << "the render ended";
                break;
            }
            if (seen.empty() || last.fractions.front() != seen.back()) {
                EXPECT_TRUE(seen.empty() || last.fractions.front() > seen.back()) << "the progress went back";
                seen.push_back(last.fractions.front());
            }
        }
        return seen;
    }

    // A render of the camera, `height` pixels high (1.5 times as wide at the camera's ratio).
    entt::entity addShot(const std::string& file, bool raytraced, std::uint32_t height = 24) {
        const entt::entity shot = addRender(scene.document, ArchetypeLevel::Public);
        EXPECT_EQ(renderCamera(scene.document, shot), camera) << "a render shows the newest camera";
        EXPECT_EQ(renderEnvironment(scene.document, shot), environment);
        EXPECT_TRUE(setRenderHeight(scene.document, shot, height));
        EXPECT_TRUE(setRenderPath(scene.document, shot, folder.path() / file));
        if (raytraced) {
            EXPECT_TRUE(setRenderRaytraced(scene.document, shot, true));
        }
        return shot;
    }
    // One engine tick as far as renders go: poll the tasks, then the render engine's update.
    void tick(double seconds = 0.016) {
        tasks.update(seconds);
        test::tickDrawn(engine, seconds);
    }
    // Ticks until the engine is idle again; false when it is still busy after `limit` ticks.
    bool tickUntilIdle(int limit = 400) {
        for (int i = 0; i < limit && engine.state() != RenderEngine::Idle; ++i) {
            tick();
        }
        return engine.state() == RenderEngine::Idle;
    }
    void select(entt::entity entity, SelectionContext context) {
        ASSERT_TRUE(scene.document.selectionManager()
                        .select({entity}, std::uint64_t(context), SelectionManager::Replace)
                        .value_or(false));
    }

    test::TempDir folder;
    test::ManagerScene scene;
    foundation::TaskList tasks;
    RenderEngineImpl engine{scene.document, tasks};
    ProgressLog log{engine};
    Clock::duration longestTick{};
    entt::entity instance = entt::null;
    entt::entity camera = entt::null;
    entt::entity environment = entt::null;
};

// Shots through a camera of ratio 1.5; a panorama is a cross of six faces of its height. (A
// ray-traced panorama builds the sky six times over and takes about a minute under the
// sanitizers: the panorama is taken on the Art path only.)
struct ShotCase {
    const char* file;
    RenderType type;
    bool raytraced;
    std::uint32_t height;
    glm::uvec2 size;
    // A width typed with the height; 0 for none.
    std::uint32_t width = 0;
};

class RenderEngineShots : public RenderEngineImages, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(RenderEngineShots, ARenderTaskWritesTheShotAtItsSize) {
    const ShotCase& c = GetParam();
    const entt::entity shot = addShot(c.file, c.raytraced, c.height);
    if (c.type != RenderType::Perspective) {
        ASSERT_TRUE(setRenderType(scene.document, shot, c.type));
    }
    if (c.width != 0) {
        ASSERT_TRUE(setRenderSize(scene.document, shot, {c.width, c.height}));
    }
    ASSERT_TRUE(engine.startTask(1, {static_cast<std::uint32_t>(shot)}));
    ASSERT_TRUE(tickUntilIdle());

    EXPECT_EQ(pngSize(folder.path() / c.file), c.size);
    ASSERT_FALSE(log.reports.empty());
    EXPECT_EQ(log.reports.front(), (Report{1, {0.0}}));
    EXPECT_EQ(log.reports.back(), (Report{1, {1.0}}));
    EXPECT_EQ(engine.rayRenderTarget(), nullptr) << "the ray-traced target lives for one image";
    EXPECT_EQ(engine.artRenderTarget()->size(), RenderTarget::Size(100, 100))
        << "the real-time view is back at its own size";
    EXPECT_TRUE(zavovi::World::isStarted());
    EXPECT_NE(engine.zavovi().instanceGeometry(instance), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RenderEngineShots,
    ::testing::Values(ShotCase{"art.png", RenderType::Perspective, false, 24, {36, 24}},
                      ShotCase{"ray.png", RenderType::Perspective, true, 24, {36, 24}},
                      // 25 high is 37.5 wide: the width typed is the one written.
                      ShotCase{"typed-width.png", RenderType::Perspective, false, 25, {37, 25}, 37},
                      ShotCase{"art-panorama.png", RenderType::Panorama, false, 8, {32, 24}}),
    [](const ::testing::TestParamInfo<ShotCase>& info) {
        return std::string(info.param.raytraced ? "Ray" : "Art") +
               (info.param.type == RenderType::Panorama ? "Panorama" : "Image") +
               (info.param.width != 0 ? "OfATypedWidth" : "");
    });

// Where every pixel is dear a final picture costs seconds: its frames are drawn on the kit's
// thread, one a poll, so that no tick waits for one; the progress moves after each frame, a cancel
// leaves the engine idle at the next tick, and the view comes back once the frame under way ends.
TEST_F(RenderEngineImages, AnArtPanoramaIsDrawnAFrameAPollOnTheKitsThreadAndACancelActsAtOnce) {
    constexpr std::uint32_t kFace = 200;
    // Fifty microseconds a pixel: each frame of a face costs at least 2 s, well beyond the
    // sanitized program's own slowest tick on two loaded cores (0.51 s was seen there), so that
    // only a tick that waits for a frame reaches half of one.
    constexpr std::int64_t kPixelNanoseconds = 50000;
    const Clock::duration frameCost = std::chrono::nanoseconds(kPixelNanoseconds * kFace * kFace);
    const entt::entity shot = addShot("cancelled-panorama.png", false, kFace);
    ASSERT_TRUE(setRenderType(scene.document, shot, RenderType::Panorama));
    makePixelsDear(kPixelNanoseconds);
    ASSERT_TRUE(engine.startTask(1, {static_cast<std::uint32_t>(shot)}));

    // Until the progress has moved three times within the first face.
    const std::vector<double> seen = progressSeen(4, Clock::now() + 10 * frameCost + std::chrono::seconds(30));
    ASSERT_EQ(seen.size(), 4U) << "the progress stood still";
    EXPECT_LT(seen.back(), 2.0 / 13.0) << "the progress moves within the first face";
    EXPECT_TRUE(engine.zavovi().pictureUnderWay()) << "the frames are drawn on the kit's thread";
    EXPECT_LT(longestTick, frameCost / 2) << "a tick waited for a frame";

    // The cancel: idle at the next tick; the frame under way stops at the end of its band.
    EXPECT_FALSE(engine.startTask(0, {}));
    const Clock::time_point asked = Clock::now();
    tickTimed();
    tickTimed();
    EXPECT_EQ(engine.state(), RenderEngine::Idle);
    EXPECT_EQ(log.reports.back(), (Report{1, {}})) << "the panels hear that the render ended";
    EXPECT_LT(Clock::now() - asked, frameCost / 2) << "the cancel waited for the frame under way";

    // Once the frame has ended the view is its own again (after the thumbnails the render held
    // back), and nothing was written.
    ASSERT_TRUE(engine.finishPicture(true));
    test::tickDrawn(engine, 0.016);
    for (int i = 0; i < 20 && engine.hasThumbnailsOrdered(); ++i) {
        test::tickDrawn(engine, 0.016);
    }
    EXPECT_EQ(engine.artRenderTarget()->size(), RenderTarget::Size(100, 100));
    EXPECT_FALSE(engine.zavovi().pictureUnderWay());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "neither the image nor a partial file";
}

// Where a final frame costs seconds (a still or a panorama face of thousands of pixels on a slow
// machine), the frame is drawn on the kit's thread in bands of rows: the progress moves within the
// first frame, no tick waits for a band, and a cancel (or the program's end) stops the frame at
// the end of its band, the view back within a second.
struct DearShotCase {
    const char* name;
    RenderType type;
    std::uint32_t height;
    // The pixels of one frame, and the progress at the end of the shot's first frame.
    std::int64_t pixels;
    double firstFrameEnd;
    // The program ends (the engine is released) instead of a cancel.
    bool quit = false;
};

class RenderEngineDearShots : public RenderEngineImages, public ::testing::WithParamInterface<DearShotCase> {};

TEST_P(RenderEngineDearShots, AFinalFrameIsDrawnInBandsAndACancelOrTheEndActsWithinASecond) {
    const DearShotCase& c = GetParam();
    // A microsecond and a half a pixel: each frame costs seconds, a band of the kit's first guess
    // a fifth of a second.
    constexpr std::int64_t kPixelNanoseconds = 1500;
    const Clock::duration frameCost = std::chrono::nanoseconds(kPixelNanoseconds * c.pixels);
    const entt::entity shot = addShot(std::string(c.name) + ".png", false, c.height);
    if (c.type != RenderType::Perspective) {
        ASSERT_TRUE(setRenderType(scene.document, shot, c.type));
    }
    makePixelsDear(kPixelNanoseconds);
    ASSERT_TRUE(engine.startTask(1, {static_cast<std::uint32_t>(shot)}));

    // The progress moves three times after the set-up, all within the first frame.
    const std::vector<double> seen = progressSeen(5, Clock::now() + 3 * frameCost + std::chrono::seconds(30));
    ASSERT_EQ(seen.size(), 5U) << "the progress stood still";
    EXPECT_LT(seen.back(), c.firstFrameEnd) << "the progress moves only from frame to frame";
    EXPECT_TRUE(engine.zavovi().pictureUnderWay()) << "the frame is drawn on the kit's thread";
    // Half a frame, as for the panorama above: beyond the sanitized program's own slowest tick.
    EXPECT_LT(longestTick, frameCost / 2) << "a tick waited for a frame";

    const Clock::time_point asked = Clock::now();
    if (c.quit) {
        engine.release();
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "the end waited for the frame under way";
        // The task ends while the engine it works on still lives.
        tasks.cancelAll();
        return;
    }
    EXPECT_FALSE(engine.startTask(0, {}));
    // Idle, the frame under way stopped and the view back, under a deadline of a whole frame.
    const Clock::time_point stopBy = asked + frameCost + std::chrono::seconds(30);
    while ((engine.state() != RenderEngine::Idle || engine.zavovi().pictureUnderWay() ||
            engine.artRenderTarget()->size() != RenderTarget::Size(100, 100)) &&
           Clock::now() < stopBy) {
        tickTimed();
    }
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "the cancel waited for the frame under way";
    EXPECT_EQ(engine.state(), RenderEngine::Idle);
    EXPECT_EQ(log.reports.back(), (Report{1, {}})) << "the panels hear that the render ended";
    EXPECT_EQ(engine.artRenderTarget()->size(), RenderTarget::Size(100, 100));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "neither the image nor a partial file";
}

// A still of 1334 rows at the camera's ratio of 1.5 (2001 wide): its set-up shows 0.05, each of its
// ten frames a tenth of the rest. A panorama's first face of 1600 x 1600 pixels: its set-up is a
// thirteenth, each frame of its capture a tenth of another. Neither height is a multiple of a band.
INSTANTIATE_TEST_SUITE_P(
    Shots, RenderEngineDearShots,
    ::testing::Values(DearShotCase{"dear-still", RenderType::Perspective, 1334, 2001 * 1334, 0.05 + 0.95 / 10.0},
                      DearShotCase{"dear-face", RenderType::Panorama, 1600, 1600 * 1600, (1.0 + 0.1) / 13.0},
                      DearShotCase{"dear-still-quit", RenderType::Perspective, 1334, 2001 * 1334,
                                   0.05 + 0.95 / 10.0, true}),
    [](const ::testing::TestParamInfo<DearShotCase>& info) {
        return std::string(info.param.type == RenderType::Panorama ? "PanoramaFace" : "Still") +
               (info.param.quit ? "AndTheProgramEnds" : "Cancelled");
    });

// Where a pass of a ray-traced still costs seconds (a still of a large scene on a slow machine),
// the still is traced on the kit's thread, a step a poll, so that no tick waits for one; the
// progress moves after each step, a cancel leaves the engine idle at the next tick, and the
// program's end stops the step under way within a row of its tiles.
class RenderEngineDearTraces : public RenderEngineImages, public ::testing::WithParamInterface<bool> {};

TEST_P(RenderEngineDearTraces, ARayTracedStillIsTracedOnTheKitsThreadAndACancelOrTheEndActsWithinASecond) {
    const bool quit = GetParam();
    // Eight milliseconds a traced pixel: a row of a tile (16 pixels) costs an eighth of a second,
    // a tile's pass two seconds, beyond the sanitized program's own slowest tick; the tracer takes
    // at least a tile a step.
    constexpr std::int64_t kTracedPixelNanoseconds = 8000000;
    const Clock::duration tileCost = std::chrono::nanoseconds(kTracedPixelNanoseconds * 16 * 16);
    const entt::entity shot = addShot(quit ? "dear-trace-quit.png" : "dear-trace.png", true, 64);
    makeTracedPixelsDear(kTracedPixelNanoseconds);
    ASSERT_TRUE(engine.startTask(1, {static_cast<std::uint32_t>(shot)}));

    // The set-up (the sky and its environment are made here) ends with the first step started on
    // the kit's thread; from then on no tick waits for a step, and the progress moves after each
    // of the next two steps.
    const Clock::time_point setUpBy = Clock::now() + 2 * tileCost + std::chrono::seconds(60);
    while (!engine.zavovi().pictureUnderWay() && Clock::now() < setUpBy) {
        tickTimed();
    }
    ASSERT_TRUE(engine.zavovi().pictureUnderWay()) << "the still is traced on the kit's thread";
    longestTick = {};
    const std::vector<double> seen = progressSeen(3, Clock::now() + 4 * tileCost + std::chrono::seconds(30));
    ASSERT_EQ(seen.size(), 3U) << "the progress stood still";
    EXPECT_LT(longestTick, tileCost / 2) << "a tick waited for a tracing step";

    const Clock::time_point asked = Clock::now();
    if (quit) {
        engine.release();
        EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "the end waited for the step under way";
        tasks.cancelAll();
        return;
    }
    EXPECT_FALSE(engine.startTask(0, {}));
    tickTimed();
    tickTimed();
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "the cancel waited for the step under way";
    EXPECT_EQ(engine.state(), RenderEngine::Idle);
    EXPECT_EQ(log.reports.back(), (Report{1, {}})) << "the panels hear that the render ended";
    // Once the step under way has ended the world is back, and nothing was written.
    const Clock::time_point backBy = asked + tileCost + std::chrono::seconds(30);
    while ((engine.zavovi().tracingUnderWay() || engine.rayRenderTarget()) && Clock::now() < backBy) {
        tickTimed();
    }
    EXPECT_LT(Clock::now() - asked, std::chrono::seconds(1)) << "the step under way went on after the cancel";
    EXPECT_EQ(engine.rayRenderTarget(), nullptr);
    EXPECT_TRUE(zavovi::World::isStarted());
    // The view's first picture of the world back is drawn on the kit's thread: no tick waits for
    // it either.
    longestTick = {};
    while (engine.zavovi().pictureUnderWay() && Clock::now() < backBy) {
        tickTimed();
    }
    EXPECT_FALSE(engine.zavovi().pictureUnderWay()) << "the view's picture never ended";
    EXPECT_LT(longestTick, std::chrono::milliseconds(500)) << "a tick waited for the view's picture";
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "neither the image nor a partial file";
}

INSTANTIATE_TEST_SUITE_P(Still, RenderEngineDearTraces, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TheProgramEnds" : "Cancelled");
                         });

TEST_F(RenderEngineImages, ABakeRunsOnTheEnginesOwnTaskAndEndsComplete) {
    // A project has its baking settings from its start; without them a bake fails.
    static_cast<void>(createBaking(scene.document, ArchetypeLevel::Public));
    select(camera, SelectionContext::Camera);
    select(environment, SelectionContext::Environment);
    ASSERT_TRUE(engine.startTask(2, {}));
    EXPECT_EQ(engine.state(), RenderEngine::Baking);
    EXPECT_FALSE(engine.startTask(1, {}));
    // The bake runs on its own thread; the ticks only look whether it has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (engine.state() != RenderEngine::Idle && std::chrono::steady_clock::now() < deadline) {
        tick();
    }
    ASSERT_EQ(engine.state(), RenderEngine::Idle);
    ASSERT_FALSE(log.reports.empty());
    // The bake's thread may be under way, or even done, before the first tick looks, so the
    // reports are shares that only grow, whatever the first one was; the last is the whole.
    double previous = 0.0;
    for (std::size_t i = 0; i + 1 < log.reports.size(); ++i) {
        const Report& report = log.reports[i];
        ASSERT_EQ(report.state, 2u);
        ASSERT_EQ(report.fractions.size(), 1u);
        EXPECT_GE(report.fractions[0], previous) << "report " << i;
        EXPECT_LE(report.fractions[0], 1.0) << "report " << i;
        previous = report.fractions[0];
    }
    EXPECT_EQ(log.reports.back(), (Report{2, {1.0}}));
}

TEST_F(RenderEngineImages, ACancelledRayTracedRenderWritesNothingAndGivesTheWorldBack) {
    // Asks for the cancel the moment the real-time world stops for the ray-traced image.
    struct CancelOnStop final : ZavoviObserver {
        CancelOnStop(ZavoviManager& manager, RenderEngineImpl& engine)
            : ZavoviObserver(manager), engine(engine) {}
        ~CancelOnStop() = default;
        void worldStopping() override {
            if (engine.state() == RenderEngine::Rendering && !cancelled) {
                cancelled = true;
                EXPECT_FALSE(engine.startTask(0, {}));
            }
        }
        RenderEngineImpl& engine;
        bool cancelled = false;
    } canceller{engine.zavovi(), engine};

    const entt::entity shot = addShot("cancelled.png", true);
    ASSERT_TRUE(engine.startTask(1, {static_cast<std::uint32_t>(shot)}));
    ASSERT_TRUE(tickUntilIdle());
    ASSERT_TRUE(canceller.cancelled) << "the world stopped for the ray-traced image";

    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "neither the image nor a partial file";
    EXPECT_EQ(log.reports.back(), (Report{1, {}}));
    EXPECT_EQ(engine.rayRenderTarget(), nullptr);
    EXPECT_TRUE(zavovi::World::isStarted());
    EXPECT_NE(engine.zavovi().instanceGeometry(instance), nullptr) << "the instances are back in the world";
    EXPECT_TRUE(engine.zavovi().isInstanceShown(instance));
    EXPECT_EQ(engine.artRenderTarget()->size(), RenderTarget::Size(100, 100));
}

TEST_F(RenderEngineImages, ARayTracedImageShowsTheEditsOfTheSameTickAndHidesWhatItsConfigurationHides) {
    // Both instances are made after the last idle tick, so only the shot's own set-up can bring
    // them into the scene the ray tracer draws.
    const entt::entity definition = objectInstanceDefinition(scene.document, instance);
    const entt::entity added = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
    ASSERT_TRUE(editObjectInstanceDefinition(scene.document, added, definition));
    const entt::entity hidden = addObjectInstance(scene.document, ArchetypeLevel::Public, entt::null);
    ASSERT_TRUE(editObjectInstanceDefinition(scene.document, hidden, definition));
    const entt::entity shot = addShot("fresh.png", true);
    const entt::entity configuration = createVisibilityConfig(scene.document, ArchetypeLevel::Public);
    ASSERT_TRUE(setVisibilityConfigHiddenEntities(scene.document, configuration, {hidden}));
    ASSERT_TRUE(setRenderVisibilityConfig(scene.document, shot, configuration));

    engine.setupRayImage(shot);
    const auto sceneLayer = [&](entt::entity entity) {
        const RedComponent* red = scene.document.registry().try_get<RedComponent>(entity);
        if (red == nullptr || red->transform == nullptr) {
            return 0;
        }
        return red->transform->GetLayerSet().IsLayerIn(4) ? 4 : 2;
    };
    EXPECT_EQ(sceneLayer(added), 4) << "the instance added just before is traced";
    EXPECT_EQ(sceneLayer(hidden), 2) << "the render's configuration hides this one from the tracer";

    // The steps are traced on the kit's thread: the polls go on until the still is complete.
    zavovi::ImagePtr image;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(120);
    while (!image && Clock::now() < deadline) {
        image = engine.pollRayImage();
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(engine.rayRenderTarget(), nullptr);
    EXPECT_TRUE(zavovi::World::isStarted());
}

TEST_F(RenderEngineImages, SelectingAnotherCameraGlidesTheRealTimeViewOverOneSecond) {
    const entt::entity other = addCamera(scene.document, ArchetypeLevel::Public);
    ASSERT_TRUE(moveTargetedTransform(scene.document, other, {20.0f, 5.0f, 5.0f}));
    const glm::vec3 from = targetedTransformPosition(scene.document, camera);
    const glm::vec3 to = targetedTransformPosition(scene.document, other);
    select(camera, SelectionContext::Camera);
    test::tickDrawn(engine, 2.0);
    test::tickDrawn(engine, 2.0);
    const std::shared_ptr<ArtRenderTarget> art = engine.artRenderTarget();
    ASSERT_EQ(art->camera().position(), from);

    select(other, SelectionContext::Camera);
    test::tickDrawn(engine, 0.5);
    EXPECT_GT(glm::distance(art->camera().position(), from), 1.0f) << "the view has set off";
    EXPECT_GT(glm::distance(art->camera().position(), to), 1.0f) << "and has not arrived yet";
    test::tickDrawn(engine, 0.6);
    EXPECT_LT(glm::distance(art->camera().position(), to), 1e-4f);
}

TEST_F(RenderEngineImages, ThumbnailsThroughACameraFitItsRatioIn400Pixels) {
    struct Case {
        double ratio;
        glm::uvec2 size;
    };
    const Case cases[] = {{1.0, {400, 400}}, {1.5, {400, 266}}, {0.5, {200, 400}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        static_cast<void>(setCameraRatio(scene.document, camera, c.ratio));
        ASSERT_EQ(cameraRatio(scene.document, camera), c.ratio);
        ThumbnailImpl thumbnail;
        ThumbnailImpl& made = engine.renderThumbnail(thumbnail, entt::null, camera, environment);
        EXPECT_EQ(&made, &thumbnail);
        EXPECT_EQ(thumbnail.size(), c.size);
        EXPECT_TRUE(thumbnail.isValid());
        EXPECT_EQ(engine.artRenderTarget()->size(), RenderTarget::Size(100, 100));
    }
}

// Thumbnails ordered and the pictures of object definitions that the thumbnail queue asks for are
// drawn on the kit's thread, one picture a tick, in the order asked: the tick that asks draws none,
// the views show the last picture they have meanwhile, an order let go before its turn is dropped,
// and the view comes back at its size once the last one is handed over.
TEST_F(RenderEngineImages, ThumbnailsOrderedAreDrawnOnTheKitsThreadInTurnAndALetGoOrderIsDropped) {
    Registry& registry = scene.document.registry();
    const entt::entity definition = registry.get<LinkComponent<ObjectDefinitionComponent>>(instance).target;
    const std::shared_ptr<ArtRenderTarget> art = engine.artRenderTarget();
    while (engine.zavovi().needsUpdate()) {
        test::tickDrawn(engine, 0.0);
    }
    std::vector<std::string> handed;
    std::map<std::string, glm::uvec2> sizes;
    // Each order through a camera of its own ratio.
    const auto order = [&](const std::string& name, double ratio) {
        const entt::entity through = addCamera(scene.document, ArchetypeLevel::Public);
        EXPECT_TRUE(setCameraRatio(scene.document, through, ratio));
        return engine.orderThumbnail(entt::null, through, environment,
                                     [&handed, &sizes, name](const ThumbnailImpl& made) {
                                         handed.push_back(name);
                                         sizes[name] = made.size();
                                     });
    };
    const std::uint64_t before = engine.zavovi().picturesDrawn();
    RenderEngine::PictureTicket wide = order("wide", 1.5);
    RenderEngine::PictureTicket dropped = order("dropped", 1.0);
    RenderEngine::PictureTicket tall = order("tall", 0.5);
    registry.clear<Changed<TimedThumbnailImpl>>();
    registry.emplace_or_replace<Changed<TimedThumbnailImpl>>(definition);
    static_cast<void>(setThumbnail(scene.document, definition, TimedThumbnailImpl()));
    engine.zavovi().addFrames();
    engine.updateThumbnails();
    EXPECT_FALSE(registry.all_of<Changed<TimedThumbnailImpl>>(definition)) << "the definition is asked for";
    EXPECT_EQ(engine.zavovi().picturesDrawn(), before) << "asking drew a picture";
    dropped.reset();

    engine.update(0.016);
    EXPECT_TRUE(engine.zavovi().pictureUnderWay()) << "the first picture is drawn on the kit's thread";
    EXPECT_TRUE(art->pictureUnderWay()) << "the views show their last picture";
    EXPECT_TRUE(handed.empty());
    for (int tick = 0; tick < 20 && (engine.hasThumbnailsOrdered() || art->pictureUnderWay()); ++tick) {
        test::tickDrawn(engine, 0.016);
    }
    EXPECT_EQ(handed, (std::vector<std::string>{"wide", "tall"}));
    EXPECT_EQ(sizes["wide"], glm::uvec2(400, 266));
    EXPECT_EQ(sizes["tall"], glm::uvec2(200, 400));
    EXPECT_EQ(archetypeThumbnail(scene.document, definition).size(), glm::uvec2(400, 400))
        << "the definition's picture";
    EXPECT_FALSE(engine.hasThumbnailsOrdered());
    EXPECT_EQ(art->size(), RenderTarget::Size(100, 100)) << "the view is back at its size";
    EXPECT_FALSE(art->pictureUnderWay()) << "the view's own picture is drawn again";
}

TEST_F(RenderEngineImages, TheProjectPreviewIsASquareOf400Pixels) {
    ThumbnailImpl preview;
    engine.grabThumbnail(preview, entt::null);
    EXPECT_EQ(preview.size(), glm::uvec2(400, 400));
    EXPECT_TRUE(preview.isValid());
}

TEST_F(RenderEngineImages, TheQueueMakesTwoThumbnailsAFrameNewestFirst) {
    Registry& registry = scene.document.registry();
    std::vector<entt::entity> materials;
    for (int i = 0; i < 3; ++i) {
        materials.push_back(scene.material(MaterialModel::Realistic));
    }
    test::tickDrawn(engine, 0.0);
    registry.clear<Changed<TimedThumbnailImpl>>();
    for (const entt::entity material : materials) {
        ASSERT_TRUE(setThumbnail(scene.document, material, TimedThumbnailImpl()));
        registry.emplace<Changed<TimedThumbnailImpl>>(material);
    }
    const auto madeFor = [&](entt::entity material) {
        return archetypeThumbnail(scene.document, material) ==
               TimedThumbnailImpl(makeMaterialThumbnail(scene.document, material));
    };
    ASSERT_TRUE(makeMaterialThumbnail(scene.document, materials[0]).isValid());

    test::tickDrawn(engine, 0.0);
    EXPECT_FALSE(madeFor(materials[0]));
    EXPECT_TRUE(registry.all_of<Changed<TimedThumbnailImpl>>(materials[0])) << "it waits for the next frame";
    for (const entt::entity newer : {materials[1], materials[2]}) {
        EXPECT_TRUE(madeFor(newer));
        EXPECT_FALSE(registry.all_of<Changed<TimedThumbnailImpl>>(newer));
    }

    test::tickDrawn(engine, 0.0);
    EXPECT_TRUE(madeFor(materials[0]));
    EXPECT_TRUE(registry.storage<Changed<TimedThumbnailImpl>>().empty());
}

TEST_F(RenderEngineImages, ADefinitionWaitsForTheMirrorWithoutTakingAQueueSlot) {
    Registry& registry = scene.document.registry();
    const entt::entity first = scene.material(MaterialModel::Realistic);
    const entt::entity second = scene.material(MaterialModel::Realistic);
    const entt::entity definition = scene.definition(scene.mesh({test::quadSection(true, false)}), {first});
    while (engine.zavovi().needsUpdate()) {
        test::tickDrawn(engine, 0.0);
    }
    registry.clear<Changed<TimedThumbnailImpl>>();
    for (const entt::entity entity : {first, second, definition}) {
        registry.emplace<Changed<TimedThumbnailImpl>>(entity);
    }

    engine.updateThumbnails();
    EXPECT_TRUE(registry.all_of<Changed<TimedThumbnailImpl>>(definition)) << "no frame is due: it waits";
    EXPECT_FALSE(registry.all_of<Changed<TimedThumbnailImpl>>(second));
    EXPECT_FALSE(registry.all_of<Changed<TimedThumbnailImpl>>(first))
        << "the wait left room for both materials";
}

TEST_F(RenderEngineImages, TheSelectedCamerasThumbnailIsTakenAtMostEvery10Seconds) {
    struct Case {
        const char* name;
        bool freeCamera;
        glm::uvec2 size;
    };
    // The real-time view is 100 x 100: a free camera takes its ratio, a document camera its own.
    const Case cases[] = {{"document camera", false, {200, 133}}, {"free camera", true, {200, 200}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const entt::entity selected = c.freeCamera ? freeCamera(scene.document) : camera;
        static_cast<void>(setCameraRatio(scene.document, selected, 1.5));
        ASSERT_EQ(cameraRatio(scene.document, selected), 1.5);
        select(selected, SelectionContext::Camera);
        ThumbnailCount count{scene.document};
        const double tick = 4.0;
        std::vector<int> refreshedOn;
        for (int frame = 1; frame <= 10; ++frame) {
            const int before = count.made[selected];
            test::tickDrawn(engine, tick);
            if (count.made[selected] > before) {
                refreshedOn.push_back(frame);
            }
        }
        // Fresh at 0 seconds; older than 10 once 12 seconds have passed, then 12 seconds after
        // each refresh.
        EXPECT_EQ(refreshedOn, (std::vector<int>{4, 7, 10}));
        EXPECT_EQ(archetypeThumbnail(scene.document, selected).size(), c.size);
        EXPECT_DOUBLE_EQ(archetypeThumbnail(scene.document, selected).time(), tick);
    }
}

} // namespace
} // namespace quorin::dawn
