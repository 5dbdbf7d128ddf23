/*
 * Runs the raw data importer over small files in a temporary folder. A readable file must yield
 * one private asset with its bytes and a zero after them; a path that cannot be read must fail the
 * run with a critical journal entry and no assets. A fresh importer is made for each path, and its
 * steps run before its assets or journal are looked at.
 */
#include "support/TempDir.h"

#include "asset/AssetImporter.h"
#include "asset/RawDataAssetImporter.h"
#include "asset/asset/RawDataAsset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using namespace quorin::test;
namespace fs = std::filesystem;

std::shared_ptr<AssetImporter> importerOf(const fs::path& path) {
    ImporterDescriptor descriptor(path, foundation::Uid::generate(), {});
    // Set by hand, so that one helper serves a text file, a missing file and a folder alike.
    descriptor.type = ImporterType::RawData;
    return createImporter(nullptr, descriptor);
}

struct ContentCase {
    std::string name;
    std::string content;
};

TEST(RawDataImport, TheAssetHoldsTheFileBytesAndAClosingZero) {
    TempDir dir;
    // The binary content is given with its length of 5, because a plain literal would end at its
    // first byte, which is zero.
    const std::vector<ContentCase> cases = {
        {"five bytes", "hello"},
        {"empty", ""},
        {"line ends kept", "a\r\nb\n"},
        {"binary with zeros", std::string("\0\x01\xff\0z", 5)},
    };
    for (const ContentCase& test : cases) {
        SCOPED_TRACE(test.name);
        const fs::path path = dir.path() / "notes.txt";
        // The stream is a temporary, closed at the end of the statement, so the content is in the
        // file before the import reads it. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << test.content;
        const auto importer = importerOf(path);
        ASSERT_NE(std::dynamic_pointer_cast<RawDataAssetImporter>(importer), nullptr);
        ASSERT_TRUE(importer->runAllSteps());

        ASSERT_EQ(importer->assets().size(), 1u);
        const auto asset = std::dynamic_pointer_cast<RawDataAsset>(importer->assets().front());
        ASSERT_NE(asset, nullptr);
        // An empty file thus still gives one byte, the zero.
        foundation::DataBuffer expected(test.content.begin(), test.content.end());
        expected.push_back(0);
        EXPECT_EQ(asset->data, expected);

        const AssetDescriptor& descriptor = asset->descriptor();
        EXPECT_EQ(descriptor.type, AssetType::RawData);
        EXPECT_EQ(descriptor.name, "notes.txt");
        EXPECT_EQ(descriptor.uri, importer->makeAssetUri(AssetType::RawData, "notes.txt"));
        EXPECT_EQ(descriptor.importer, importer->descriptor().id);
        EXPECT_TRUE(descriptor.isPrivate);
        EXPECT_EQ(descriptor.state, AssetState::None);
        EXPECT_EQ(descriptor.ref, "n/a");
    }
}

TEST(RawDataImport, AFileThatCannotBeReadFailsTheImport) {
    TempDir dir;
    // The second path is the folder itself: it exists, but cannot be read as a file.
    for (const fs::path& path : {dir.path() / "absent.bin", dir.path()}) {
        SCOPED_TRACE(path.string());
        const auto importer = importerOf(path);
        EXPECT_FALSE(importer->runAllSteps());
        EXPECT_TRUE(importer->assets().empty());
        const auto& entries = importer->journal().entries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const JournalEntry& entry) {
            return entry.level == LogLevel::Critical && entry.message.rfind("Failed to read : ", 0) == 0;
        }));
    }
}

} // namespace
