/*
 * Checks a storage proxy in front of two databases, the manager's working copy and the opened
 * project file behind it. Opening fills the working copy from the file; changes go to the working
 * copy and mark the manager modified, and a save carries them into the file. Reads take the
 * working copy first and fall back on the file. To get chunks that live in the file alone, tests
 * open a project, mark the manager modified and discard the changes, which empties the working
 * copy but keeps the file open.
 */
#include "io/ProxyStorage.h"
#include "io/SqlStorage.h"
#include "io/StorageManagerImpl.h"

#include "storage/support/ProjectFiles.h"
#include "storage/support/RawDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using foundation::DataBuffer;
using Option = Storage::Option;
using Strings = std::vector<std::string>;
using test::bytesOf;

const std::string kDefault = Storage::defaultTable;

// No value means that the call did not throw. Another kind of exception is not caught here and
// fails the test.
std::optional<Storage::Error> storageError(const std::function<void()>& call) {
    try {
        call();
    } catch (const Storage::Exception& exception) {
        return exception.value();
    }
    return std::nullopt;
}

// What a walk reports: each chunk's name and size, in order.
Strings walk(const Storage& storage, const std::string& table) {
    Strings seen;
    storage.forEachChunk(
        [&](Storage::Metadata&& metadata, Storage::Options, bool deleted) {
            // A nine-byte chunk A reads "A:9"; a row reported as deleted would read "A:9!".
            seen.push_back(metadata.name + ":" + std::to_string(metadata.originalSize) +
                           (deleted ? "!" : ""));
        },
        table);
    return seen;
}

class ProxyStorageTest : public ::testing::Test {
protected:
    ProxyStorageTest() : m_manager(m_temporary.path(), {}) {}

    // Opens a project whose file holds the tables and chunks given.
    void openProject(const std::vector<std::string>& tables, const std::vector<test::ChunkFixture>& chunks) {
        test::makeProject(m_file, tables, chunks);
        m_manager.open(m_file);
    }

    // The manager comes last, so it is built when both folders exist and destroyed before they
    // are. m_file is derived from m_projects and must stay below it.
    test::TempDir m_temporary;
    test::TempDir m_projects;
    fs::path m_file = m_projects.path() / "project.slnx";
    StorageManagerImpl m_manager;
};

TEST_F(ProxyStorageTest, WithoutAProjectEveryReadAnswersFromTheWorkingCopy) {
    auto first = m_manager.createStorage();
    first->createTable("asset_info");
    first->write("kRegistry", bytesOf("registry"), Option::Encrypted, kDefault);
    // A second proxy sees what the first wrote without a save, since both work on the manager's
    // one working copy. The chunk written as encrypted comes back in plain bytes with no option
    // given to the read.
    auto second = m_manager.createStorage();
    EXPECT_EQ(second->tables(), (Strings{"_default", "asset_info"}));
    EXPECT_EQ(second->loadChunk("kRegistry", kDefault), bytesOf("registry"));
    EXPECT_EQ(second->names(kDefault), Strings{"kRegistry"});
    EXPECT_TRUE(second->contains("kRegistry", kDefault));
    EXPECT_FALSE(second->tableExists("asset_content"));
}

TEST_F(ProxyStorageTest, EveryChangeMarksTheManagerModified) {
    openProject({"asset_info"}, {{kDefault, "a", "1", {}}});
    const std::function<void(Storage&)> changes[] = {
        [](Storage& s) { s.write("b", bytesOf("2"), {}, kDefault); },
        [](Storage& s) { s.writeCopy("b", bytesOf("2"), {}, kDefault); },
        [](Storage& s) { s.remove("a", kDefault); },
        [](Storage& s) { s.restore("a", kDefault); },
        [](Storage& s) { s.createTable("asset_info"); }, // already there: still a change
        [](Storage& s) { s.dropTable("asset_info"); },
    };
    for (const auto& change : changes) {
        // Clears the mark the former change left, which would otherwise satisfy the check for this
        // one.
        m_manager.discardChanges();
        ASSERT_FALSE(m_manager.isModified());
        auto storage = m_manager.createStorage();
        change(*storage);
        EXPECT_TRUE(m_manager.isModified());
    }
}

TEST_F(ProxyStorageTest, AFailedChangeLeavesTheManagerUnmodified) {
    auto storage = m_manager.createStorage();
    EXPECT_EQ(storageError([&] { storage->write("a", bytesOf("1"), {}, "missing"); }),
              Storage::Error::SqlFailed);
    EXPECT_EQ(storageError([&] { storage->remove("a", "missing"); }), Storage::Error::RemoveFailed);
    EXPECT_FALSE(m_manager.isModified());
}

TEST_F(ProxyStorageTest, AProxyGivesTheWorkingCopyTheProjectsTablesWithoutMarkingIt) {
    openProject({"asset_info", "asset_content"}, {});
    m_manager.discardChanges();
    {
        // Opened past the manager, so that clearing does not touch its modified flag. The scope
        // closes this connection before the proxy is made.
        SqlStorage workingCopy(m_manager.workingCopyPath(), SqlStorage::Mode::Create, false);
        workingCopy.clear();
    }
    // Making the proxy has to put the project's tables back, which does not count as a change to
    // save.
    auto storage = m_manager.createStorage();
    EXPECT_FALSE(m_manager.isModified());
    EXPECT_EQ(test::chunkTables(m_manager.workingCopyPath()),
              (Strings{"_default", "asset_info", "asset_content"}));
}

TEST_F(ProxyStorageTest, ReadsFallBackToTheProjectFile) {
    openProject({"asset_info"}, {{kDefault, "a", "1", {}}, {"asset_info", "info", "i", {}}});
    m_manager.setModified(true);
    m_manager.discardChanges(); // empties the working copy, the project file stays open
    auto storage = m_manager.createStorage();
    storage->write("b", bytesOf("2"), {}, kDefault);

    EXPECT_EQ(storage->loadChunk("a", kDefault), bytesOf("1"));
    EXPECT_TRUE(storage->contains("a", kDefault));
    EXPECT_EQ(storage->names(kDefault), (Strings{"b", "a"}));
    EXPECT_TRUE(storage->tableExists("asset_info"));
    EXPECT_EQ(storage->loadChunk("info", "asset_info"), bytesOf("i"));
}

TEST_F(ProxyStorageTest, RemovingAProjectOnlyChunkMasksItUntilTheSaveDeletesIt) {
    openProject({}, {{kDefault, "projectOnly", "p", {}}});
    m_manager.setModified(true);
    m_manager.discardChanges(); // the chunk now lives in the project file only
    auto storage = m_manager.createStorage();
    storage->remove("projectOnly", kDefault);

    // There was no row in the working copy to mark, so the removal puts in one with the deleted
    // flag and no bytes.
    const auto marker = test::readRawRow(m_manager.workingCopyPath(), kDefault, "projectOnly");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->isDeleted, 1);
    EXPECT_EQ(marker->chunk, std::nullopt);
    EXPECT_TRUE(m_manager.isModified());
    // loadChunk() passes over the marker and reaches the file; the save deletes the row there,
    // after which nothing is left to fall back on.
    EXPECT_EQ(storage->loadChunk("projectOnly", kDefault), bytesOf("p")) << "the file behind still answers";

    m_manager.save();
    EXPECT_EQ(test::readRawRow(m_file, kDefault, "projectOnly"), std::nullopt);
    EXPECT_EQ(storage->loadChunk("projectOnly", kDefault), std::nullopt);
}

// Right after the open the working copy holds every live chunk of the file: it answers alone
// whether a chunk is there, so that a row the file keeps only as deleted is not taken for one,
// and a file damaged on disk since the open is not read at all (nor when a proxy is made).
TEST_F(ProxyStorageTest, AfterTheOpenTheWorkingCopyAloneAnswersWhetherAChunkIsThere) {
    test::makeProject(m_file, {"asset_info"}, {{kDefault, "a", "1", {}}, {kDefault, "gone", "2", {}}});
    // Set by raw SQL so that the row stays in the file, flagged; the open below does not bring it
    // into the working copy.
    test::executeRaw(m_file, "UPDATE _default SET isDeleted=1 WHERE name='gone';");
    m_manager.open(m_file);
    fs::resize_file(m_file, fs::file_size(m_file) / 2);

    const auto storage = m_manager.createStorage();
    EXPECT_TRUE(storage->contains("a", kDefault));
    EXPECT_FALSE(storage->contains("gone", kDefault));
    EXPECT_FALSE(storage->contains("never", kDefault));
    EXPECT_TRUE(storage->tableExists("asset_info"));
}

TEST_F(ProxyStorageTest, ForEachChunkReportsTheWorkingCopyThenWhatOnlyTheProjectHolds) {
    openProject(
        {}, {{kDefault, "B", "project B", {}}, {kDefault, "C", "project C!!", {}}, {kDefault, "D", "d", {}}});
    m_manager.setModified(true);
    m_manager.discardChanges();
    auto storage = m_manager.createStorage();
    storage->write("A", bytesOf("working A"), {}, kDefault);
    storage->write("B", bytesOf("working B!"), {}, kDefault);
    storage->write("C", bytesOf("working C"), {}, kDefault);
    storage->remove("C", kDefault);

    // A and B come from the working copy, B with its 10 bytes and not the project's 9. The C
    // removed in the working copy is passed over, and the project's C of 11 bytes is reported
    // instead, without the deleted mark.
    EXPECT_EQ(walk(*storage, kDefault), (Strings{"A:9", "B:10", "C:11", "D:1"}));
}

TEST_F(ProxyStorageTest, TablesCreatedButNotSavedCannotBeListedWhileAProjectIsOpen) {
    openProject({}, {});
    auto storage = m_manager.createStorage();
    storage->createTable("fresh");
    EXPECT_TRUE(storage->tableExists("fresh"));
    // names() asks both databases, and the file lacks the table until the save creates it there.
    EXPECT_EQ(storageError([&] { (void)storage->names("fresh"); }), Storage::Error::SqlFailed);
    m_manager.save();
    EXPECT_EQ(storage->names("fresh"), Strings{});
}

TEST_F(ProxyStorageTest, ADroppedTableIsStillListedWhileTheProjectHasIt) {
    openProject({"asset_info"}, {{"asset_info", "info", "i", {}}});
    auto storage = m_manager.createStorage();
    // The drop reaches the working copy alone. Lookups that fall back still find the table in the
    // file, while names() fails on the working copy that no longer has it.
    storage->dropTable("asset_info");
    EXPECT_TRUE(storage->tableExists("asset_info"));
    EXPECT_EQ(storage->tables(), (Strings{"_default", "asset_info"}));
    EXPECT_EQ(storage->loadChunk("info", "asset_info"), bytesOf("i"));
    EXPECT_EQ(storageError([&] { (void)storage->names("asset_info"); }), Storage::Error::SqlFailed);
}

} // namespace
} // namespace quorin::dawn
