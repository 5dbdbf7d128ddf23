// The render and baking tasks driven by a render engine whose captures deliver known images: the
// order of the shots, the progress reported, the files written, and how failures and cancels end.

#include "support/ManagerScene.h"
#include "support/RenderSupport.h"
#include "support/ScriptedSteps.h"

#include "render/BakingTask.h"
#include "render/RenderEngineObserver.h"
#include "render/RenderTask.h"
#include "render/zavovi/REDhelpers.h"

#include "document/ArchetypeLevel.h"
#include "document/CreateDestroy.h"
#include "document/Render.h"

#include "support/TempDir.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace quorin::dawn {
namespace {

using Code = foundation::Task::Code;

// The buffer is trimmed to what the stream really delivered, so a missing or short file gives a
// shorter string, down to an empty one, and a signature comparison fails instead of meeting zero
// padding.
std::string firstBytes(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The hex escape stops at P, which is not a hex digit, so the literal holds four bytes. The tests
// compare as many leading bytes of a file as each signature has.
const std::string pngSignature = "\x89PNG";
const std::string jpegSignature = "\xFF\xD8\xFF";

// A shot is an entity in the scene's document, and the engine records what the task does with it.
// The tests keep their tasks as locals, so a task is gone before the engine and the document it
// works on are destroyed.
class RenderTasks : public ::testing::Test {
protected:
    // The extension of the file name selects the image format. The height of 4 pixels keeps the
    // images tiny, and the type check pins down that a new render starts as a perspective one,
    // which the tests rely on.
    entt::entity addShot(const std::string& file, bool raytraced = false) {
        const entt::entity shot = addRender(scene.document, ArchetypeLevel::Public);
        EXPECT_EQ(renderType(scene.document, shot), RenderType::Perspective);
        EXPECT_TRUE(setRenderHeight(scene.document, shot, 4));
        EXPECT_TRUE(setRenderPath(scene.document, shot, folder.path() / file));
        if (raytraced) {
            EXPECT_TRUE(setRenderRaytraced(scene.document, shot, true));
        }
        return shot;
    }
    // The list is taken by value because the constructor empties the vector it is given; only this
    // copy is drained, and the caller's entities stay usable for later expectations.
    std::shared_ptr<RenderTask> makeTask(std::vector<entt::entity> shots) {
        auto task = std::make_shared<RenderTask>(engine, scene.document, shots);
        EXPECT_TRUE(shots.empty()) << "the task takes the shots over";
        return task;
    }
    // Polls until the task ends; the codes of every poll.
    static std::vector<Code> runToEnd(foundation::Task& task, int limit = 100) {
        std::vector<Code> codes;
        // The limit keeps a task that never ends from hanging the run: after 100 polls the last
        // code is still not an end code, and the caller's expectation on it fails. The end code
        // itself is included in the result.
        while (codes.size() < static_cast<std::size_t>(limit)) {
            codes.push_back(task.poll(0.0));
            if (foundation::isEndCode(codes.back())) {
                break;
            }
        }
        return codes;
    }

    test::TempDir folder;
    test::ManagerScene scene;
    test::ScriptedSteps engine;
};

// With no shots there is no share to compute, so not even the opening 0.0 is reported.
TEST_F(RenderTasks, AnEmptyListFinishesAtOnceWithoutProgress) {
    auto task = makeTask({});
    EXPECT_EQ(task->poll(0.0), Code::Finished);
    EXPECT_TRUE(engine.reports().empty());
}

TEST_F(RenderTasks, ShotsRenderFromTheBackAndEachIsSavedInItsFormat) {
    const entt::entity first = addShot("first.png");
    const entt::entity second = addShot("second.jpg");
    const entt::entity third = addShot("third.png");
    auto task = makeTask({first, second, third});

    // Three shots at two polls each make six polls. The poll that delivers the last image also
    // ends the task, so there is no separate finishing poll.
    const std::vector<Code> codes = runToEnd(*task);
    EXPECT_EQ(codes, (std::vector<Code>{Code::Running, Code::Running, Code::Running, Code::Running,
                                        Code::Running, Code::Finished}))
        << "one poll makes each operator, one delivers its image";
    EXPECT_EQ(engine.shots, (std::vector<entt::entity>{third, second, first}));
    // Each saved shot adds a third, and the value is reported again when the next shot starts,
    // which gives seven reports for six polls. The vectors are compared exactly, so the shares
    // must be computed in double precision; a third rounded to float would not match.
    EXPECT_EQ(engine.reports(),
              (std::vector<double>{0.0, 0.0, 1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1.0}));

    EXPECT_EQ(firstBytes(folder.path() / "first.png", 4), pngSignature);
    EXPECT_EQ(firstBytes(folder.path() / "third.png", 4), pngSignature);
    EXPECT_EQ(firstBytes(folder.path() / "second.jpg", 3), jpegSignature);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
    }
    EXPECT_EQ(files, 3) << "no temporary file is left behind";
}

TEST_F(RenderTasks, ARayTracedShotReportsTheTwoHalvesOfItsFrame) {
    const entt::entity art = addShot("art.png");
    const entt::entity ray = addShot("ray.png", true);
    // Two ray polls pass without an image, which leaves room for one statistics call in each half
    // of the frame.
    engine.rayPollsBeforeImage = 2;
    // Each poll of the Ray picture traces a frame: first half, then second half.
    engine.onRayPoll = [this](int poll) {
        if (poll == 0) {
            engine.traceFrame(1, 0.5f);
        } else if (poll == 1) {
            engine.traceFrame(4, 0.5f);
        }
    };
    // The ray-traced shot stands at the back and is therefore rendered first, so its frame
    // progress covers the first half of the whole task.
    auto task = makeTask({art, ray});
    const std::vector<Code> codes = runToEnd(*task);
    ASSERT_EQ(codes.back(), Code::Finished);
    const std::vector<double> reports = engine.reports();
    // The entries are read by index below, so a shorter list has to stop the test here.
    ASSERT_GE(reports.size(), 5u);
    // Step 1 at 0.5 is 0.25 of the frame, and one shot of two scales that to 0.125. Step 4 at 0.5
    // is 0.75 of the frame and becomes 0.375.
    EXPECT_DOUBLE_EQ(reports[2], 0.25 / 2.0) << "half of the first half";
    EXPECT_DOUBLE_EQ(reports[3], 0.75 / 2.0) << "half of the second half";
    EXPECT_DOUBLE_EQ(reports[4], 0.5) << "the ray-traced shot saved";
    EXPECT_EQ(engine.callback, nullptr) << "the statistics callback is removed with the shot";
    EXPECT_EQ(firstBytes(folder.path() / "ray.png", 4), pngSignature);
}

// Step 1 fills the first half of the frame and step 4 the second: a progress of 0.5 in step 4
// gives 0.5 + 0.5 / 2 = 0.75. For steps 0 and 2 the stored value must stay as it was.
TEST_F(RenderTasks, FrameStatisticsBecomeTheTwoHalvesOfTheFrame) {
    struct Case {
        int step;
        float progress;
        double expected;
    };
    const Case cases[] = {
        {1, 0.0f, 0.0}, {1, 1.0f, 0.5},  {4, 0.0f, 0.5},  {4, 0.5f, 0.75},
        {4, 1.0f, 1.0}, {0, 0.9f, -1.0}, {2, 0.9f, -1.0},
    };
    for (const Case& c : cases) {
        // The start value of -1 lies outside the range of real progress, so an untouched result
        // can be told from a written 0.0.
        std::atomic<double> progress{-1.0};
        RED::FrameStatistics statistics;
        // The step and its progress sit in a viewpoint of a render list, so one of each has to
        // exist before they can be set.
        statistics.renderLists.resize(1);
        statistics.renderLists[0].viewpoints.resize(1);
        statistics.renderLists[0].viewpoints[0].renderingStep = c.step;
        statistics.renderLists[0].viewpoints[0].renderingProgress = c.progress;
        RenderTask::frameProgress(statistics, &progress);
        EXPECT_DOUBLE_EQ(progress.load(), c.expected) << c.step << " " << c.progress;
    }
}

TEST_F(RenderTasks, ADeletedShotFailsTheTaskAndKeepsTheImagesAlreadySaved) {
    const entt::entity deleted = addShot("deleted.png");
    const entt::entity kept = addShot("kept.png");
    ASSERT_TRUE(destroyRender(scene.document, deleted));
    // The kept shot is at the back and is saved before the task reaches the deleted one. In the
    // opposite order the failure would come first and there would be no saved image to check.
    auto task = makeTask({deleted, kept});
    EXPECT_EQ(runToEnd(*task).back(), Code::Failed);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "kept.png"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "deleted.png"));
}

// Each output is checked before the first shot, so a bad one costs no render time; a save that
// fails afterwards says so too. The user hears why through the engine, and nothing is written.
TEST_F(RenderTasks, AnOutputThatCannotBeWrittenFailsTheTaskWithAMessage) {
    namespace fs = std::filesystem;
    using Observer = RenderEngineObserver;
    struct Case {
        const char* name;
        // A function and not a path, because some cases create folders or change permissions; that
        // happens only when the loop reaches the case.
        std::function<fs::path()> output; // made in the test's folder
        std::uint32_t code;
        std::function<std::string(const fs::path&)> text;
        // An output refused by the early check costs no shot. A failing save costs one, because
        // the image has to exist before it can be saved.
        int shotsRendered;
    };
    // The message names what the user has to look at: the folder when it is missing or locked, the
    // file itself when its extension or the save is the problem.
    const auto parent = [](const fs::path& output) { return output.parent_path().string(); };
    const auto itself = [](const fs::path& output) { return output.string(); };
    const Case cases[] = {
        {"missing folder", [this] { return folder.path() / "missing" / "shot.png"; }, Observer::PathNotFound,
         parent, 0},
        {"extension the kit cannot write", [this] { return folder.path() / "shot.gif"; },
         Observer::UnsupportedExtension, itself, 0},
        {"read-only folder",
         [this] {
             const fs::path locked = folder.path() / "locked";
             fs::create_directories(locked);
             // The owner can still list and enter the folder but not create a file in it, so the
             // folder is found and only writing is refused.
             fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
             return locked / "shot.png";
         },
         Observer::WriteDenied, parent, 0},
        {"failed save: a folder stands where the file goes",
         [this] {
             const fs::path blocked = folder.path() / "blocked" / "shot.png";
             // The output path becomes a folder with a writable parent and an accepted extension,
             // so the early check passes. The folder inside keeps it from being empty, so it
             // cannot simply be replaced by a file.
             fs::create_directories(blocked / "inside");
             return blocked;
         },
         Observer::SaveFailed, itself, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case keeps the messages, shots and reports of one case out of
        // the next one's expectations.
        test::ScriptedSteps steps;
        const fs::path output = c.output();
        const entt::entity good = addShot(std::string(c.name).substr(0, 4) + "-good.png");
        const entt::entity bad = addShot("unused.png");
        ASSERT_TRUE(setRenderPath(scene.document, bad, output));
        // The bad shot is at the back and comes up first, so the good one would only be rendered
        // if the task carried on after the failure.
        std::vector<entt::entity> shots{good, bad};
        auto task = std::make_shared<RenderTask>(steps, scene.document, shots);
        test::LogCapture log;
        EXPECT_EQ(runToEnd(*task).back(), Code::Failed);
        // Comparing the whole list also proves that the user gets exactly one message, not one per
        // poll or per shot.
        EXPECT_EQ(steps.messages, (std::vector<std::pair<std::uint32_t, std::string>>{{c.code, c.text(output)}}));
        EXPECT_EQ(static_cast<int>(steps.shots.size()), c.shotsRendered) << "checked before the first shot";
        EXPECT_EQ(steps.reports().back(), -1.0) << "the work ends without a share done";
        // In the last case a folder stands at this path, so a mere existence check would fail
        // there.
        EXPECT_FALSE(fs::is_regular_file(output));
        EXPECT_GE(log.count(c.text(output)), 1) << log.text();
        std::error_code ignored;
        // The folder exists only from the third case on; the error code overload keeps the earlier
        // rounds from throwing. Full owner rights are restored before the folder tree is walked
        // and cleaned up.
        fs::permissions(folder.path() / "locked", fs::perms::owner_all, fs::perm_options::replace, ignored);
    }
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
        // The cases leave folders behind on purpose, so only regular files count.
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 0) << "the good shot behind a bad one is not rendered either, and no partial file stays";
}

// The early check and the writer must agree: an extension accepted by one and refused by the other
// would either waste a rendered shot or refuse a good path. Case does not matter, and only the
// last extension counts, so a.png.txt is refused.
TEST_F(RenderTasks, TheKitWritesEveryExtensionTheCheckLetsThrough) {
    const dawn::zavovi::ImagePtr image = test::solidImage(4, 4, RED::FMT_RGB, 50);
    for (const char* name : {"a.png", "a.JPG", "a.jpeg", "a.jpe", "a.jif", "a.tif", "a.tiff", "a.bmp", "a.Png"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = folder.path() / name;
        EXPECT_TRUE(zavovi::canSaveImage(file));
        EXPECT_TRUE(saveRenderedImage(image.get(), file));
    }
    for (const char* name : {"a.gif", "a.webp", "a", "a.png.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(zavovi::canSaveImage(folder.path() / name));
        EXPECT_FALSE(saveRenderedImage(image.get(), folder.path() / name));
    }
}

TEST_F(RenderTasks, ACancelDuringARayTracedShotEndsWithoutAFile) {
    const entt::entity shot = addShot("cancelled.png", true);
    // The first poll makes the operator and sets the callback, the second passes without an image,
    // so the cancel falls in the middle of the capture.
    engine.rayPollsBeforeImage = 1;
    auto task = makeTask({shot});
    EXPECT_EQ(task->poll(0.0), Code::Running);
    EXPECT_NE(engine.callback, nullptr) << "the ray-traced shot hears its frames";
    EXPECT_EQ(task->poll(0.0), Code::Running);
    task->cancel();
    // The next poll would deliver the image; the cancel comes first.
    EXPECT_EQ(task->poll(0.0), Code::Cancelled);
    EXPECT_EQ(engine.callback, nullptr);
    EXPECT_EQ(engine.reports().back(), -1.0) << "the cancelled work reports that it did not complete";
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "cancelled.png"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(RenderTasks, AShotWithoutRenderTypeFails) {
    const entt::entity shot = addShot("none.png");
    ASSERT_TRUE(setRenderType(scene.document, shot, RenderType::None));
    auto task = makeTask({shot});
    // The whole list is compared, so the task must fail on its first poll without ever reporting
    // that it is running.
    EXPECT_EQ(runToEnd(*task), (std::vector<Code>{Code::Failed}));
}

TEST_F(RenderTasks, ABakeReportsItsOwnFractionsAndEndsCompleteOnlyWhenItWasNotCancelled) {
    using BakeEnd = RenderSteps::BakeEnd;
    struct Case {
        const char* name;
        BakeEnd end;
        Code code;
        std::vector<double> reports; // -1 is an empty report
    };
    // The leading 0.0 comes before the bake's own fractions. When the bake does not complete, the
    // scripted 1.0 never shows up and the empty report stands in its place, so no observer sees
    // full progress for it.
    const Case cases[] = {
        {"completed", BakeEnd::Completed, Code::Finished, {0.0, 0.25, 0.5, 1.0}},
        {"cancelled", BakeEnd::Cancelled, Code::Cancelled, {0.0, 0.25, 0.5, -1.0}},
        // A bake that could not run is never reported finished.
        {"failed", BakeEnd::Failed, Code::Failed, {0.0, 0.25, 0.5, -1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedSteps steps;
        // These fractions are exact in binary, so they survive the step from float to double and
        // can be compared with plain equality.
        steps.bakeFractions = {0.25f, 0.5f, 1.0f};
        steps.bakeEnd = c.end;
        auto task = std::make_shared<BakingTask>(steps);
        Code code = task->poll(0.0);
        // The bake runs on a worker; the polls only look whether it returned.
        while (code == Code::Running) {
            std::this_thread::yield();
            code = task->poll(0.0);
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(steps.reports(), c.reports);
    }
}

} // namespace
} // namespace quorin::dawn
