/*
 * Tests how an importer obtains the textures its source file refers to: by path, from its cache,
 * by searching folders, or by waiting for the user. Each script passed to importerOf runs as the
 * importer's work and stores what it got in locals of the test, which are checked once the run has
 * ended. Where a request has to wait, the import runs on a second thread while the test plays the
 * user, and joining that thread comes before the result is read.
 */
#include "support/ImageFixtures.h"
#include "support/ScriptedImporter.h"
#include "support/TempDir.h"

#include "asset/asset/TextureAsset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using namespace quorin::test;
namespace fs = std::filesystem;

// An OBJ-like import of `source` whose work is given by the test.
std::unique_ptr<ScriptedImporter> importerOf(const fs::path& source, ScriptedImporter::Work work) {
    // The scripts capture locals by reference, so a test declares those before the importer and
    // they outlive it.
    return std::make_unique<ScriptedImporter>(descriptorOfType(ImporterType::WavefrontObj, source),
                                              std::move(work));
}

class TextureRequest : public ::testing::Test {
protected:
    // Lays out one image beside the source, one two folders below it and a text file that is no
    // image. The unnamed stream closes at the end of its statement, so the text is on disk before
    // a test starts.
    void SetUp() override {
        fs::create_directories(m_dir.path() / "maps" / "deep");
        ASSERT_TRUE(saveBitmap(patternBitmap(4, 4, 24), FIF_PNG, m_dir.path() / "brick.png"));
        ASSERT_TRUE(
            saveBitmap(patternBitmap(2, 2, 24), FIF_PNG, m_dir.path() / "maps" / "deep" / "stone.png"));
        std::ofstream(m_dir.path() / "notes.txt") << "not an image";
    }

    // SetUp does not create this file; the tests use its path for the folder where searching
    // starts.
    [[nodiscard]] fs::path source() const { return m_dir.path() / "scene.obj"; }

    TempDir m_dir;
};

TEST_F(TextureRequest, ASecondRequestOfAPathGetsTheCachedTexture) {
    std::optional<Uri> first;
    std::optional<Uri> second;
    auto importer = importerOf(source(), [&](ScriptedImporter& self) {
        first = self.requestTextureAsset(m_dir.path() / "brick.png");
        second = self.requestTextureAsset(m_dir.path() / "brick.png");
        return true;
    });
    ASSERT_TRUE(importer->runAllSteps());
    ASSERT_TRUE(first && first->isValid());
    EXPECT_EQ(second, first);
    ASSERT_EQ(importer->assets().size(), 1u);
    const auto& texture = dynamic_cast<const TextureAsset&>(*importer->assets().front());
    EXPECT_EQ(texture.descriptor().uri, *first);
    // A requested texture keeps the extension in its name and is private, unlike one imported
    // directly.
    EXPECT_EQ(texture.descriptor().name, "brick.png");
    EXPECT_TRUE(texture.descriptor().isPrivate);
    EXPECT_EQ(texture.descriptor().importer, importer->descriptor().id);
    EXPECT_EQ(texture.size(), glm::uvec2(4, 4));

    // The nested import's journal is kept, each entry named after the texture's file.
    const auto& entries = importer->journal().entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const JournalEntry& entry) {
        // Calling rfind with position 0 tests for a prefix without scanning the rest of the
        // message.
        return entry.message.rfind("brick.png : Import begin : ", 0) == 0;
    }));
}

TEST_F(TextureRequest, AFileBelowTheSourcesFolderIsFoundByItsName) {
    std::optional<Uri> found;
    auto importer = importerOf(source(), [&](ScriptedImporter& self) {
        // The folder /elsewhere is not part of the fixture; the file name alone leads to the copy
        // two levels down.
        found = self.requestTextureAsset("/elsewhere/stone.png");
        return true;
    });
    ASSERT_TRUE(importer->runAllSteps());
    ASSERT_TRUE(found && found->isValid());
    EXPECT_EQ(importer->findRelocatedFile("/elsewhere/stone.png"),
              m_dir.path() / "maps" / "deep" / "stone.png");
}

TEST_F(TextureRequest, AFileThatIsNoImageGivesNoTextureAndAWarning) {
    // Starts with a value so that nullopt afterwards proves the request ran and returned nothing.
    std::optional<Uri> result = Uri("x", "y", "z");
    auto importer = importerOf(source(), [&](ScriptedImporter& self) {
        result = self.requestTextureAsset(m_dir.path() / "notes.txt");
        return true;
    });
    // A texture that cannot be had does not fail the import that asked for it.
    ASSERT_TRUE(importer->runAllSteps());
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(importer->assets().empty());
    const auto& entries = importer->journal().entries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const JournalEntry& entry) {
        return entry.level == LogLevel::Warning && entry.message.rfind("A texture was expected : ", 0) == 0;
    }));
}

TEST_F(TextureRequest, ASkippedFileGetsOnePlaceholderPerPath) {
    std::optional<Uri> first;
    std::optional<Uri> second;
    auto importer = importerOf(source(), [&](ScriptedImporter& self) {
        // Skipping goes by bare file name, while the requests below give a full path.
        self.skipFile("lost.png");
        first = self.requestTextureAsset("/gone/lost.png");
        second = self.requestTextureAsset("/gone/lost.png");
        return true;
    });
    ASSERT_TRUE(importer->runAllSteps());
    ASSERT_TRUE(first && first->isValid());
    // The repeated request returns nothing, not the placeholder's Uri, and adds no second asset.
    EXPECT_EQ(second, std::nullopt);
    ASSERT_EQ(importer->assets().size(), 1u);
    const auto& placeholder = dynamic_cast<const TextureAsset&>(*importer->assets().front());
    EXPECT_EQ(placeholder.descriptor().state, AssetState::Unfound);
    EXPECT_EQ(placeholder.descriptor().name, "lost.png");
    EXPECT_TRUE(placeholder.descriptor().isPrivate);
    EXPECT_EQ(placeholder.path(), "/gone/lost.png");
    EXPECT_TRUE(placeholder.data().empty());
}

// The step waits for the user's answer; the folder the answer adds is searched.
TEST_F(TextureRequest, AMissingFileIsWaitedForUntilTheAnswerGivesItsFolder) {
    const fs::path other = m_dir.path() / "other";
    fs::create_directories(other);
    std::optional<Uri> result;
    // The source sits in "scenes", so "other" lies outside the folder searched at first and the
    // request has to wait.
    auto importer = importerOf(m_dir.path() / "scenes" / "scene.obj", [&](ScriptedImporter& self) {
        result = self.requestTextureAsset("/away/wood.png");
        return true;
    });

    std::thread step([&] { EXPECT_TRUE(importer->runAllSteps()); });
    // A name appears here once the step is waiting, so the loop cannot run past the request.
    while (importer->missingFileName().empty()) {
        std::this_thread::yield();
    }
    EXPECT_EQ(importer->missingFileName(), "wood.png");
    ASSERT_TRUE(saveBitmap(patternBitmap(2, 2, 24), FIF_PNG, other / "wood.png"));
    // File and folder must be in place before answer() lets the step search again. The folder is
    // passed twice and must be listed once.
    importer->addSearchPaths({other, other});
    importer->answer();
    step.join();

    ASSERT_TRUE(result && result->isValid());
    EXPECT_EQ(importer->searchPaths(), (std::vector<fs::path>{m_dir.path() / "scenes", other}));
}

TEST_F(TextureRequest, CancellingEndsTheWaitForAMissingFile) {
    std::optional<fs::path> result = fs::path("sentinel");
    auto importer = importerOf(source(), [&](ScriptedImporter& self) {
        result = self.relocateMissingFile("/away/never.png");
        return true;
    });
    // The outcome of the cancelled step is not what this test is about, so it is discarded.
    std::thread step([&] { (void)importer->runNextStep(); });
    while (importer->missingFileName().empty()) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(importer->cancel());
    // Joining first makes the write to result on the other thread visible here.
    step.join();
    EXPECT_EQ(result, std::nullopt);
    EXPECT_TRUE(importer->missingFileName().empty());
}

TEST_F(TextureRequest, SearchSurvivesFolderLinksThatLoop) {
    // The link leads back to the root, so maps/loop/maps/loop could be followed without end.
    fs::create_directory_symlink(m_dir.path(), m_dir.path() / "maps" / "loop");
    auto importer = importerOf(source(), nullptr);
    importer->addSearchPaths({m_dir.path()});
    // An absent name forces a walk through the whole tree, since no match ends it early.
    EXPECT_EQ(importer->findRelocatedFile("/x/absent.png"), std::nullopt);
    // The file must be reported by its direct path, not by one that passes through the link.
    EXPECT_EQ(importer->findRelocatedFile("/x/stone.png"), m_dir.path() / "maps" / "deep" / "stone.png");
}

} // namespace
