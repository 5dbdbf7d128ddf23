/*
 * Tests how an importer works through its queue of steps. Most tests build a ScriptedImporter from
 * a bare descriptor and a script that runs inside the begin step, id 0. From there the script can
 * queue further steps, which runNextStep takes one at a time and runAllSteps takes until none is
 * left or one fails. currentStep then shows what stands at the front of the queue, and a Runs list
 * shows which id ran with which pass number. The last test instead takes its importers from
 * createImporter and runs them on a second thread under a time limit.
 */
#include "support/ScriptedImporter.h"
#include "support/TempDir.h"

#include "asset/ImportCodes.h"
#include "log/Journal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::descriptorOfType;
using quorin::test::ScriptedImporter;

using Runs = std::vector<std::pair<std::int32_t, std::uint32_t>>;

// A step that records its id and pass in `runs`.
ImportStep recording(std::int32_t id, Runs& runs) {
    // The step keeps a reference to `runs`, so the list has to outlive the importer that holds the
    // step; the tests declare it first for that reason.
    return {id,
            [id, &runs](std::uint32_t pass) {
                runs.emplace_back(id, pass);
                return true;
            },
            0, 0};
}

void expectStep(const ImportStep& step, std::int32_t id, std::uint32_t total, std::uint32_t done) {
    EXPECT_EQ(step.id, id);
    EXPECT_EQ(step.total, total);
    EXPECT_EQ(step.done, done);
}

TEST(ImportSteps, ATextureImportRunsItsBeginAndFinalizeSteps) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture), nullptr);
    // The begin step is queued from construction on. A step that runs only once is shown as 4 of 5
    // done until it has run, as is the finalize step 14 below.
    expectStep(importer.currentStep(), 0, 5, 4);
    EXPECT_FALSE(importer.isFinished());

    EXPECT_TRUE(importer.runNextStep());
    expectStep(importer.currentStep(), 14, 5, 4);

    EXPECT_TRUE(importer.runNextStep());
    EXPECT_TRUE(importer.isFinished());
    // With the queue empty, currentStep answers with id 15 at 1 of 1, and asking for another step
    // still counts as success.
    expectStep(importer.currentStep(), 15, 1, 1);
    EXPECT_TRUE(importer.runNextStep());
}

TEST(ImportSteps, RepeatedStepsRunRightBehindTheRunningStepPassByPass) {
    Runs runs;
    ScriptedImporter importer(descriptorOfType(ImporterType::WavefrontObj), [&runs](ScriptedImporter& self) {
        // The first argument is a position in the queue. The running begin step still holds
        // position 0, so 1 puts the new steps right behind it and ahead of finalize step 14.
        self.addImportSteps(1, {recording(13, runs), recording(2, runs)}, 3);
        return true;
    });
    ASSERT_TRUE(importer.runNextStep());
    // For a repeated step the total is the number of passes and done counts the finished ones,
    // here 3 and 0.
    expectStep(importer.currentStep(), 13, 3, 0);

    ASSERT_TRUE(importer.runAllSteps());
    EXPECT_EQ(runs, (Runs{{13, 0}, {2, 0}, {13, 1}, {2, 1}, {13, 2}, {2, 2}}));
}

TEST(ImportSteps, StepsQueuedByAStepComeBeforeThoseQueuedEarlier) {
    Runs runs;
    ScriptedImporter importer(descriptorOfType(ImporterType::SolvaneArchive),
                              [&runs](ScriptedImporter& self) {
                                  ImportStep outer{4,
                                                   [&runs, &self](std::uint32_t pass) {
                                                       runs.emplace_back(4, pass);
                                                       self.addImportSteps(1, {recording(11, runs)}, 1);
                                                       return true;
                                                   },
                                                   0, 0};
                                  self.addImportSteps(1, {outer, recording(9, runs)}, 2);
                                  return true;
                              });
    ASSERT_TRUE(importer.runAllSteps());
    // The begin step leaves 4, 9, 4, 9 in the queue. Each run of 4 puts 11 at position 1, ahead of
    // the waiting 9. Step 11 is queued anew for a single pass each time, so it sees pass 0 even
    // when 4 is on pass 1.
    EXPECT_EQ(runs, (Runs{{4, 0}, {11, 0}, {9, 0}, {4, 1}, {11, 0}, {9, 1}}));
}

TEST(ImportSteps, AStepAddedOnceShowsFourOfFiveUntilItRuns) {
    Runs runs;
    ScriptedImporter importer(descriptorOfType(ImporterType::WavefrontObj), [&runs](ScriptedImporter& self) {
        self.addImportSteps(1, {recording(5, runs)}, 1);
        return true;
    });
    ASSERT_TRUE(importer.runNextStep());
    expectStep(importer.currentStep(), 5, 5, 4);
    ASSERT_TRUE(importer.runNextStep());
    expectStep(importer.currentStep(), 14, 5, 4);
}

TEST(ImportSteps, StepsNotEnabledForTheTypeAreDropped) {
    Runs runs;
    ScriptedImporter importer(descriptorOfType(ImporterType::WavefrontObj), [&runs](ScriptedImporter& self) {
        self.addImportSteps(1, {recording(3, runs), recording(6, runs), recording(5, runs)}, 1);
        return true;
    });
    ASSERT_TRUE(importer.runAllSteps());
    // Dropping 3 and 6 is silent: the run still succeeds and 5 keeps its place.
    EXPECT_EQ(runs, (Runs{{5, 0}}));
    EXPECT_EQ(importer.stepCount(), 6u);
    // Numbers count from 1 through the steps enabled for the type, queued in this run or not: 13
    // is second although only 5 was added. A step that is not enabled gives -1.
    EXPECT_EQ(importer.stepNumber(13), 2);
    EXPECT_EQ(importer.stepNumber(15), 6);
    EXPECT_EQ(importer.stepNumber(3), -1);
}

TEST(ImportSteps, AnImportOfNoKnownTypeQueuesNothing) {
    ScriptedImporter importer(descriptorOfType(ImporterType::None), nullptr);
    // An empty queue counts as finished from the start, which also leaves cancel nothing to stop.
    EXPECT_TRUE(importer.isFinished());
    EXPECT_EQ(importer.stepCount(), 0u);
    EXPECT_FALSE(importer.cancel());
}

TEST(ImportSteps, AFailingStepStopsTheRunAndStaysBehind) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture),
                              [](ScriptedImporter&) { return false; });
    EXPECT_FALSE(importer.runAllSteps());
    EXPECT_FALSE(importer.isFinished());
    // The failed begin step has left the queue, so the finalize step is now in front, but
    // runAllSteps stopped before running it.
    expectStep(importer.currentStep(), 14, 5, 4);
}

TEST(ImportSteps, AThrowingStepStaysAtTheFront) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture),
                              [](ScriptedImporter&) -> bool { throw std::runtime_error("broken"); });
    EXPECT_THROW((void)importer.runNextStep(), std::runtime_error);
    // Unlike a step that returns false, one that throws is not taken off: the front is still id 0,
    // not 14.
    expectStep(importer.currentStep(), 0, 5, 4);
}

TEST(ImportSteps, CancelOnlyWhileStepsArePendingAndTheBeginStepClearsIt) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture, "/data/textures/brick.png"), nullptr);
    EXPECT_TRUE(importer.cancel());
    EXPECT_TRUE(importer.isCancelled());

    // Cancelling left the begin step in the queue, and running it clears the flag, so a cancel
    // given before the first step does not carry over into the run.
    ASSERT_TRUE(importer.runNextStep());
    EXPECT_FALSE(importer.isCancelled());
    // The begin step also makes the source file's folder the first search path.
    EXPECT_EQ(importer.searchPaths(), (std::vector<std::filesystem::path>{"/data/textures"}));

    ASSERT_TRUE(importer.runNextStep());
    EXPECT_FALSE(importer.cancel());
    EXPECT_FALSE(importer.isCancelled());
}

TEST(ImportSteps, ResetForgetsAFinishedRunOnly) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture), [](ScriptedImporter& self) {
        const std::string name = self.makeUniqueName(AssetType::Mesh, "m");
        return self.createAsset<BaseAsset>(AssetType::Mesh, self.makeAssetUri(AssetType::Mesh, name), name,
                                           false, AssetState::None, "n/a") != nullptr;
    });
    ASSERT_TRUE(importer.runNextStep());
    // The finalize step is still pending here, so reset refuses and the asset made by the begin
    // step stays.
    EXPECT_FALSE(importer.reset());
    EXPECT_EQ(importer.assets().size(), 1u);

    ASSERT_TRUE(importer.runAllSteps());
    EXPECT_TRUE(importer.reset());
    EXPECT_TRUE(importer.assets().empty());
    EXPECT_TRUE(importer.searchPaths().empty());
    // The begin step had already taken "m"; getting it back unchanged shows that reset released
    // the used names too.
    EXPECT_EQ(importer.makeUniqueName(AssetType::Mesh, "m"), "m");
}

TEST(ImportSteps, UseCountsFollowIncrementsAndDecrements) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture), nullptr);
    const Uri a("importer", "x", "1");
    const Uri b("importer", "x", "2");
    importer.incrementUseCount(a);
    importer.incrementUseCount(a);
    importer.incrementUseCount(b);
    importer.decrementUseCount(b);
    // The count of `b` is already 0 here and stays there instead of wrapping around. An asset at 0
    // is left out of usedAssets, and `a` is listed once despite its count of 2.
    importer.decrementUseCount(b);
    EXPECT_EQ(importer.useCount(a), 2u);
    EXPECT_EQ(importer.useCount(b), 0u);
    EXPECT_EQ(importer.useCount(Uri("importer", "x", "3")), 0u);
    EXPECT_EQ(importer.usedAssets(), (std::vector<Uri>{a}));
}

TEST(ImportSteps, ActiveStateIsTheDescriptorsStateByte) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture), nullptr);
    EXPECT_TRUE(importer.isActive());
    importer.setActive(false);
    EXPECT_FALSE(importer.isActive());
    EXPECT_EQ(importer.descriptor().state, 0);
}

// Every importer refuses a FIFO or a device as its file before it opens it: a FIFO would hold the
// import until a writer came (for good, here), a device would be read to no end.
TEST(ImportSteps, EveryImporterRefusesAFifoOrADeviceWithoutOpeningIt) {
    quorin::test::TempDir folder;
    const struct {
        ImporterType type;
        const char* extension;
    } importers[] = {
        {ImporterType::WavefrontObj, ".obj"}, {ImporterType::SolvaneArchive, ".sln"},
        {ImporterType::SolvaneObject, ".slno"}, {ImporterType::SketchUp, ".skp"},
        {ImporterType::Medx, ".medx"}, {ImporterType::Texture, ".png"},
        {ImporterType::RawData, ".raw"},
    };
    // The device is reached through a symlink, which needs no special rights to create, so the
    // refusal must also hold for what a link points to.
    const std::function<void(const std::filesystem::path&)> makers[] = {
        [](const std::filesystem::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << path; },
        [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/zero", path); },
    };
    int number = 0;
    for (const auto& each : importers) {
        for (const auto& make : makers) {
            // The running number gives each pair of importer and maker its own name; both makers
            // fail on a path that already exists.
            const std::filesystem::path path =
                folder.path() / ("thing" + std::to_string(++number) + each.extension);
            SCOPED_TRACE(path.string());
            make(path);
            ImporterDescriptor descriptor(path, foundation::Uid::generate(), importerOptionsFor(each.type));
            descriptor.type = each.type;
            const std::shared_ptr<AssetImporter> importer = createImporter(nullptr, descriptor);
            ASSERT_NE(importer, nullptr);
            std::promise<bool> ended;
            std::future<bool> outcome = ended.get_future();
            // The import runs on its own thread so that this one can stop waiting if the file is
            // opened after all and blocks.
            std::thread steps([&importer, &ended] { ended.set_value(importer->runAllSteps()); });
            if (outcome.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                ADD_FAILURE() << "the import still runs after 30 s";
                // A blocked thread cannot be joined, and destroying it unjoined would call
                // std::terminate. _Exit leaves without destructors but does not flush, so the
                // failure text is flushed first.
                std::fflush(stdout);
                std::_Exit(1);
            }
            steps.join();
            EXPECT_FALSE(outcome.get());
            const auto& entries = importer->journal().entries();
            // A false result alone could come from any failing step; the critical entry with this
            // code ties it to the kind of file.
            EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const JournalEntry& entry) {
                return entry.level == LogLevel::Critical && entry.code == kNotAFileCode;
            })) << "no entry says the name is no file";
        }
    }
}

} // namespace
