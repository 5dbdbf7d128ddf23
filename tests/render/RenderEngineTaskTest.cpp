/*
 * Drives the render engine's task handling through a small fixture: a scripted task stands in for
 * the real work, and each test reads back the engine's state, the task list and the logged
 * progress reports. Starting a task puts it in the list at once, while reports appear only when
 * the engine is updated, so most tests alternate starts with ticks. The task is shared between
 * fixture and list, and some tests drop the fixture's reference to watch the engine notice the
 * end. The remaining tests check picture sizes, panorama face rotations and the marking of
 * definitions for new thumbnails.
 */
#include "dawn/support/TestDocument.h"

#include "render/RenderEngineImpl.h"
#include "render/RenderEngineObserver.h"
#include "support/ProgressLog.h"

#include "api/Transform.h"
#include "document/ArchetypeLevel.h"
#include "document/CreateDestroy.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"
#include "io/Thumbnail.h"

#include "foundation/task/Task.h"
#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

// A task whose result the test decides; it honours a cancel request.
class ScriptedTask final : public foundation::Task {
public:
    ScriptedTask() : Task(Policy::Deferred) {}
    // Stays Running until a test changes it, so a started task lives on through as many ticks as
    // the test needs.
    Code result = Code::Running;

protected:
    Code run(double /*seconds*/) override {
        // A cancel request wins over the scripted result, so a task still set to Running ends at
        // the first poll after the request.
        return state() == Code::CancelRequested ? Code::Cancelled : result;
    }
};

using Report = test::ProgressReport;
using test::ProgressLog;

class RenderEngineTasks : public ::testing::Test {
protected:
    // The factory reads `task` at the moment it is called, so a test that wants a fresh or
    // different task must assign it before `startTask`.
    RenderEngineTasks() {
        engine.setTaskFactory([this](std::uint32_t kind, const std::vector<std::uint32_t>& entities) {
            made.emplace_back(kind, entities);
            return task;
        });
    }

    // One engine tick as far as the render engine goes: poll the tasks, then its update.
    void tick() {
        // Polling comes first so that the engine's update in the same tick already sees what the
        // poll did to the task.
        tasks.update(0.0);
        engine.update(0.0);
    }

    // Declaration order matters: the engine is built from the document and the list, and the log
    // from the engine, so destruction in reverse takes each away before what it was built from.
    test::TestDocument document;
    foundation::TaskList tasks;
    RenderEngineImpl engine{document, tasks};
    ProgressLog log{engine};
    std::shared_ptr<ScriptedTask> task = std::make_shared<ScriptedTask>();
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> made;
};

TEST_F(RenderEngineTasks, BakeWhileIdleIsQueuedAndReportedOnTheNextUpdate) {
    EXPECT_TRUE(engine.startTask(2, {}));
    EXPECT_EQ(engine.state(), RenderEngine::Baking);
    EXPECT_EQ(tasks.size(), 1u);
    // The state has already changed, but reporting waits for an update.
    EXPECT_TRUE(log.reports.empty());

    tick();
    EXPECT_EQ(log.reports, (std::vector<Report>{{2, {0.0}}}));
}

TEST_F(RenderEngineTasks, RenderTaskGetsACopyOfTheEntities) {
    EXPECT_TRUE(engine.startTask(3, {7, 9}));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].first, 3u);
    EXPECT_EQ(made[0].second, (std::vector<std::uint32_t>{7, 9}));
    EXPECT_EQ(engine.state(), RenderEngine::RenderingSecondKind);
}

TEST_F(RenderEngineTasks, RefusesEveryOtherTaskWhileBusy) {
    ASSERT_TRUE(engine.startTask(2, {}));
    // Kind 2 is in the loop too: a second task of the running kind is refused like the others.
    // `made` staying at one entry shows that the refusal comes before the factory is asked.
    for (const std::int32_t kind : {1, 2, 3}) {
        EXPECT_FALSE(engine.startTask(kind, {1}));
    }
    EXPECT_EQ(engine.state(), RenderEngine::Baking);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_EQ(tasks.size(), 1u);
    EXPECT_EQ(task->state(), foundation::Task::Code::Idle) << "refusing does not cancel";
}

TEST_F(RenderEngineTasks, KindZeroCancelsTheRunningTaskAndOnlyThat) {
    EXPECT_FALSE(engine.startTask(0, {}));
    EXPECT_EQ(engine.state(), RenderEngine::Idle);
    EXPECT_TRUE(made.empty());

    ASSERT_TRUE(engine.startTask(1, {}));
    // Takes the fixture's own reference away and keeps only a weak one, so the test no longer
    // prolongs the task's life.
    const std::weak_ptr<ScriptedTask> running = std::exchange(task, nullptr);
    tick();
    // False here although the cancel takes effect: the result tells whether a task was started.
    // The request only marks the task, which acts on it when next polled.
    EXPECT_FALSE(engine.startTask(0, {}));
    EXPECT_EQ(running.lock()->state(), foundation::Task::Code::CancelRequested);

    tick(); // the task ends cancelled and the list releases it
    tick();
    EXPECT_EQ(engine.state(), RenderEngine::Idle);
    ASSERT_FALSE(log.reports.empty());
    EXPECT_EQ(log.reports.back(), (Report{1, {}})) << "work that ended without completing reports nothing";
}

// The task ends Finished in each case, yet the final report carries shares only for work that got
// there: {0.4} is reported as empty, while {1.0, 0.5} is passed on whole although its second value
// is below 1.
TEST_F(RenderEngineTasks, EndOfTheTaskIsReportedOnceWithItsLastProgress) {
    struct Case {
        const char* name;
        std::vector<double> last;
        std::vector<double> reported;
    };
    const Case cases[] = {
        {"completed", {1.0}, {1.0}},
        {"completed, several pieces", {1.0, 0.5}, {1.0, 0.5}},
        {"stopped short", {0.4}, {}},
        {"nothing reported", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        task = std::make_shared<ScriptedTask>();
        log.reports.clear();
        ASSERT_TRUE(engine.startTask(2, {}));
        tick();
        engine.setProgress(c.last);
        // Has to be set before the reset below, which gives up the pointer.
        task->result = foundation::Task::Code::Finished;
        task.reset(); // the list holds the only reference; polling releases it
        tick();
        tick();
        EXPECT_EQ(engine.state(), RenderEngine::Idle);
        // One report from the first tick and one for the end; the extra tick adds none.
        ASSERT_EQ(log.reports.size(), 2u);
        EXPECT_EQ(log.reports[1], (Report{2, c.reported}));
    }
}

// The unknown and negative kinds come with a factory that would hand out a valid task, so only the
// kind can cause their refusal. The first case is the reverse: a valid kind, but no task.
TEST_F(RenderEngineTasks, NothingIsQueuedForAnUnknownKindOrWithoutATask) {
    struct Case {
        const char* name;
        RenderEngineImpl::TaskFactory factory;
        std::int32_t kind;
    };
    const Case cases[] = {
        {"factory makes nothing", [](std::uint32_t, const std::vector<std::uint32_t>&) { return nullptr; },
         2},
        {"unknown kind", [this](std::uint32_t, const std::vector<std::uint32_t>&) { return task; }, 4},
        {"negative kind", [this](std::uint32_t, const std::vector<std::uint32_t>&) { return task; }, -1},
        {"unknown kind, engine's own tasks", nullptr, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.setTaskFactory(c.factory);
        EXPECT_FALSE(engine.startTask(c.kind, {}));
        EXPECT_EQ(engine.state(), RenderEngine::Idle);
        EXPECT_TRUE(tasks.empty());
    }
}

TEST_F(RenderEngineTasks, WithoutAFactoryARenderOfNoShotsRunsTheEnginesOwnTask) {
    engine.setTaskFactory(nullptr);
    ASSERT_TRUE(engine.startTask(1, {}));
    EXPECT_EQ(engine.state(), RenderEngine::Rendering);
    EXPECT_EQ(tasks.size(), 1u);

    tick(); // the render task of no shots finishes at its first poll
    tick();
    EXPECT_TRUE(tasks.empty());
    EXPECT_EQ(engine.state(), RenderEngine::Idle);
    // The list is polled before the engine updates, so this task is over by the first update and
    // leaves a single report, not the two of a task that outlives a tick.
    EXPECT_EQ(log.reports, (std::vector<Report>{{1, {}}})) << "it never reported a share done";
}

// The engine's own render task tells the observers why an output cannot be written, and the
// render then ends like any work that did not complete.
TEST_F(RenderEngineTasks, ARenderIntoAMissingFolderIsReportedToTheObservers) {
    struct MessageLog final : RenderEngineObserver {
        using RenderEngineObserver::RenderEngineObserver;
        void message(std::uint32_t code, const std::string& text) override { messages.emplace_back(code, text); }
        std::vector<std::pair<std::uint32_t, std::string>> messages;
    } messages{engine};
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "no-such-render-folder";
    // If the folder existed, the render would have no missing path to report.
    ASSERT_FALSE(std::filesystem::exists(folder));
    const entt::entity shot = addRender(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setRenderPath(document, shot, folder / "shot.png"));
    engine.setTaskFactory(nullptr);
    ASSERT_TRUE(engine.startTask(1, {static_cast<std::uint32_t>(shot)}));
    tick();
    tick();
    // The message names the missing folder, not the picture's full path.
    EXPECT_EQ(messages.messages, (std::vector<std::pair<std::uint32_t, std::string>>{
                                     {RenderEngineObserver::PathNotFound, folder.string()}}));
    EXPECT_EQ(engine.state(), RenderEngine::Idle);
    ASSERT_FALSE(log.reports.empty());
    EXPECT_EQ(log.reports.back(), (Report{1, {}}));
}

TEST_F(RenderEngineTasks, ProgressSetFromAnotherThreadIsReported) {
    ASSERT_TRUE(engine.startTask(2, {}));
    std::thread worker([this] {
        for (int step = 1; step <= 100; ++step) {
            engine.setProgress({step / 100.0});
        }
    });
    // These updates race with the worker, so nothing is asserted about the reports they cause.
    // Only after the join is the last value certain: 100 / 100.0, exactly 1.0.
    for (int i = 0; i < 20; ++i) {
        engine.update(0.0);
    }
    worker.join();
    engine.update(0.0);
    ASSERT_FALSE(log.reports.empty());
    EXPECT_EQ(log.reports.back(), (Report{2, {1.0}}));
}

// The ratio is width over height: 1.5 gives 720 * 1.5 = 1080 wide, and 0.5 gives 720 / 0.5 = 1440
// high. Zero and negative ratios fall back to a square.
TEST(RenderEngineSizes, ThumbnailsAreRenderedAt720PixelsAlongTheShorterSide) {
    struct Case {
        double ratio;
        glm::uvec2 size;
    };
    const Case cases[] = {
        {1.0, {720, 720}},         {1.5, {1080, 720}}, {0.5, {720, 1440}},
        {16.0 / 9.0, {1280, 720}}, {0.0, {720, 720}},  {-2.0, {720, 720}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(thumbnailRenderSize(c.ratio), c.size);
    }
}

// Where the camera of a panorama face looks, for a camera looking along -z and for one turned
// 30 degrees about y: faces 0 to 3 go round the horizon to the right, 4 looks up, 5 down.
TEST(RenderEngineSizes, PanoramaFacesTurnTheCameraTowardsEachFace) {
    // Directions are compared instead of angles, since different Euler angles can describe the
    // same orientation.
    const auto looking = [](const glm::vec3& degrees) {
        return eulerOrientation(degrees) * glm::vec3(0.0f, 0.0f, -1.0f);
    };
    struct Case {
        std::uint32_t face;
        glm::vec3 direction;
    };
    // Face 6 is out of range and leaves the camera unturned, like face 0.
    const Case cases[] = {
        {0, {0, 0, -1}}, {1, {1, 0, 0}},  {2, {0, 0, 1}},  {3, {-1, 0, 0}},
        {4, {0, 1, 0}},  {5, {0, -1, 0}}, {6, {0, 0, -1}},
    };
    const glm::quat yaw = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const glm::vec3 straight = looking(panoramaFaceRotation(glm::vec3(0.0f), c.face));
        EXPECT_NEAR(glm::distance(straight, c.direction), 0.0f, 1e-3f);
        const glm::vec3 turned = looking(panoramaFaceRotation({0.0f, 30.0f, 0.0f}, c.face));
        // The camera's own turn applies on top of the face's: face 1 looks along (1, 0, 0), which
        // 30 degrees about y carries to about (0.87, 0, -0.5). Up and down stay as they are.
        EXPECT_NEAR(glm::distance(turned, yaw * c.direction), 0.0f, 1e-3f);
    }
}

TEST_F(RenderEngineTasks, DefinitionBackInUseIsQueuedForANewThumbnail) {
    dawn::Registry& registry = document.registry();
    const entt::entity definition = document.makeAsset<ObjectDefinitionComponent>("Chair");
    registry.emplace_or_replace<TimedThumbnailImpl>(definition);
    const entt::entity bare = document.makeAsset<ObjectDefinitionComponent>("Table");
    registry.remove<TimedThumbnailImpl>(bare);
    const entt::entity material = document.makeAsset<MaterialComponent>("Oak");
    // The material gets a thumbnail too, so that only its not being a definition can keep it
    // unmarked.
    registry.emplace_or_replace<TimedThumbnailImpl>(material);
    registry.clear<Changed<TimedThumbnailImpl>>();

    struct Case {
        const char* name;
        entt::entity entity;
        std::uint32_t previous;
        std::uint32_t current;
        // True only for a count going from 0 to 1 on a definition that has a thumbnail.
        bool marked;
    };
    const Case cases[] = {
        {"first use of a definition with a thumbnail", definition, 0, 1, true},
        {"one more use", definition, 1, 2, false},
        {"last use gone", definition, 1, 0, false},
        {"definition without a thumbnail", bare, 0, 1, false},
        {"not a definition", material, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, the mark from the first case would still be on the same definition and
        // fail the two cases after it.
        registry.clear<Changed<TimedThumbnailImpl>>();
        document.notify<AssetObserver>(&AssetObserver::useCountChanged, c.entity, c.previous, c.current);
        EXPECT_EQ(registry.all_of<Changed<TimedThumbnailImpl>>(c.entity), c.marked);
    }
}

} // namespace
} // namespace quorin::dawn
