#include "support/ScriptedImporter.h"

#include <gtest/gtest.h>

#include <stdexcept>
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
    expectStep(importer.currentStep(), 0, 5, 4);
    EXPECT_FALSE(importer.isFinished());

    EXPECT_TRUE(importer.runNextStep());
    expectStep(importer.currentStep(), 14, 5, 4);

    EXPECT_TRUE(importer.runNextStep());
    EXPECT_TRUE(importer.isFinished());
    expectStep(importer.currentStep(), 15, 1, 1);
    EXPECT_TRUE(importer.runNextStep());
}

TEST(ImportSteps, RepeatedStepsRunRightBehindTheRunningStepPassByPass) {
    Runs runs;
    ScriptedImporter importer(descriptorOfType(ImporterType::WavefrontObj), [&runs](ScriptedImporter& self) {
        self.addImportSteps(1, {recording(13, runs), recording(2, runs)}, 3);
        return true;
    });
    ASSERT_TRUE(importer.runNextStep());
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
    EXPECT_EQ(runs, (Runs{{5, 0}}));
    EXPECT_EQ(importer.stepCount(), 6u);
    EXPECT_EQ(importer.stepNumber(13), 2);
    EXPECT_EQ(importer.stepNumber(15), 6);
    EXPECT_EQ(importer.stepNumber(3), -1);
}

TEST(ImportSteps, AnImportOfNoKnownTypeQueuesNothing) {
    ScriptedImporter importer(descriptorOfType(ImporterType::None), nullptr);
    EXPECT_TRUE(importer.isFinished());
    EXPECT_EQ(importer.stepCount(), 0u);
    EXPECT_FALSE(importer.cancel());
}

TEST(ImportSteps, AFailingStepStopsTheRunAndStaysBehind) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture),
                              [](ScriptedImporter&) { return false; });
    EXPECT_FALSE(importer.runAllSteps());
    EXPECT_FALSE(importer.isFinished());
    expectStep(importer.currentStep(), 14, 5, 4);
}

TEST(ImportSteps, AThrowingStepStaysAtTheFront) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture),
                              [](ScriptedImporter&) -> bool { throw std::runtime_error("broken"); });
    EXPECT_THROW((void)importer.runNextStep(), std::runtime_error);
    expectStep(importer.currentStep(), 0, 5, 4);
}

TEST(ImportSteps, CancelOnlyWhileStepsArePendingAndTheBeginStepClearsIt) {
    ScriptedImporter importer(descriptorOfType(ImporterType::Texture, "/data/textures/brick.png"), nullptr);
    EXPECT_TRUE(importer.cancel());
    EXPECT_TRUE(importer.isCancelled());

    ASSERT_TRUE(importer.runNextStep());
    EXPECT_FALSE(importer.isCancelled());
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
    EXPECT_FALSE(importer.reset());
    EXPECT_EQ(importer.assets().size(), 1u);

    ASSERT_TRUE(importer.runAllSteps());
    EXPECT_TRUE(importer.reset());
    EXPECT_TRUE(importer.assets().empty());
    EXPECT_TRUE(importer.searchPaths().empty());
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

} // namespace
