/*
 * Runs a StorageManagerImpl over temporary folders and checks what opening, editing, saving,
 * discarding and starting anew do to two places: the project file the user names and the working
 * copy the manager keeps. Edits go through storage proxies into the working copy and reach the
 * project file at a save. The tests read both places through the helpers in test:: or a SqlStorage
 * of their own, so the manager's word is not the sole evidence. Failures are brought about by the
 * save probe, the file work runner or damage from outside, and the file's bytes are compared
 * before and after.
 */
#include "io/SqlStorage.h"
#include "io/StorageManagerImpl.h"
#include "io/StorageObserver.h"
#include "io/WorkingCopyLocation.h"

#include "storage/support/FifoReaderWatch.h"
#include "storage/support/ProjectFiles.h"
#include "storage/support/RawDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using foundation::DataBuffer;
using Option = Storage::Option;
using Error = StorageManager::Error;
using Chunks = std::map<std::string, std::string>;
using Strings = std::vector<std::string>;
using test::bytesOf;

const std::string kManagerDefault = Storage::defaultTable;

// Turns a throwing call into a value to compare: the error code of a foundation::Exception<E>, or
// nullopt when the call returns. An exception of another type is not caught here and fails the
// test by itself, so nullopt does mean that nothing was thrown.
template <typename E> std::optional<E> managerErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const foundation::Exception<E>& exception) {
        return exception.value();
    }
    return std::nullopt;
}

// The text of the storage manager error the call throws; empty when it throws none.
std::string reasonOf(const std::function<void()>& call) {
    // Using this and managerErrorOf on one operation runs that operation twice, which is why the
    // tests of refused opens expect two new-project reports.
    try {
        call();
    } catch (const StorageManager::Exception& exception) {
        return exception.what();
    }
    return {};
}

// Counts the notifications without recording the value, so tests pair the count with isModified().
// A change to modified and back gives 2; setting the same value again adds nothing.
class ModifiedCounter final : public StorageObserver {
public:
    using StorageObserver::StorageObserver;
    void modifiedChanged() override { ++calls; }
    int calls = 0;
};

// A manager over a temporary folder of the test's own, with the document's side recorded.
class StorageManagerTest : public ::testing::Test {
protected:
    // makeManager() runs while the members are still being initialised. That works because
    // m_temporary and m_partStates, which it relies on, are declared before m_manager and already
    // exist.
    StorageManagerTest()
        : m_manager(makeManager()), m_observer(std::make_unique<ModifiedCounter>(*m_manager)) {}

    // Ends the manager as the program's exit does; its observer goes first.
    void endManager() {
        m_observer.reset();
        // m_manager is null from here on, so a test that calls this goes on with a manager of its
        // own from makeManager().
        m_manager.reset();
    }

    std::unique_ptr<StorageManagerImpl> makeManager() {
        // The callback writes into the fixture through this, so a manager made here must not
        // outlive the test object. Several managers in one test append to the same list.
        return std::make_unique<StorageManagerImpl>(
            m_temporary.path(),
            [this](std::uint32_t parts, std::uint32_t state) { m_partStates.emplace_back(parts, state); });
    }

    // Composes a path and creates nothing, so it also serves for targets that must not exist yet.
    [[nodiscard]] fs::path project(const std::string& name = "house.slnx") const {
        return m_projects.path() / name;
    }

    // A project with two tables besides "_default" and chunks of every kind.
    fs::path makeHouse(const std::string& name = "house.slnx") {
        const fs::path file = project(name);
        // One chunk of each stored form: kRegistry as it is, kMetadata encrypted, info compressed.
        // asset_content stays empty, which lets tests check that a table without chunks is carried
        // along too.
        test::makeProject(file, {"asset_info", "asset_content"},
                          {{kManagerDefault, "kRegistry", "registry", {}},
                           {kManagerDefault, "kMetadata", "metadata", Option::Encrypted},
                           {"asset_info", "info", "info", Option::Compressed}});
        return file;
    }

    // Makes a proxy for this one write and drops it with the statement. The write goes to the
    // working copy and marks the project modified; the project file stays as it is until a save.
    void writeThroughProxy(const std::string& name, const std::string& bytes,
                           const std::string& table = kManagerDefault) {
        m_manager->createStorage()->write(name, bytesOf(bytes), Option::Encrypted, table);
    }

    // The order of declaration matters: members are destroyed from the bottom up, so the observer
    // goes before the manager it watches, and the manager before the list its callback fills and
    // the folder it works in.
    test::TempDir m_temporary;
    test::TempDir m_projects;
    // What the callback reported, in order. Loops clear it before a case so that the count belongs
    // to that case alone.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_partStates;
    std::unique_ptr<StorageManagerImpl> m_manager;
    std::unique_ptr<ModifiedCounter> m_observer;
};

TEST_F(StorageManagerTest, AFreshStartHasNoProjectAndAnEmptyWorkingCopy) {
    EXPECT_FALSE(m_manager->hasWorkingContent());
    EXPECT_FALSE(m_manager->isOpen());
    EXPECT_TRUE(m_manager->projectPath().empty());
    EXPECT_FALSE(m_manager->isModified());
    EXPECT_EQ(m_manager->workingCopyPath().filename(), "slvnox-e335d9e335d9e335d9");
    EXPECT_TRUE(fs::exists(m_manager->workingCopyPath()));
    EXPECT_EQ(m_manager->createStorage()->tables(), Strings{kManagerDefault});
}

TEST_F(StorageManagerTest, OpenCopiesEveryTableAndLiveChunkIntoTheWorkingCopy) {
    const fs::path file = makeHouse();
    // Adds a row flagged as deleted. The open must not bring it along, and the last check reads
    // the raw row, so that a copied marker would be noticed as well.
    test::executeRaw(file, "INSERT INTO _default(name, isDeleted) VALUES('dead', 1);");
    m_manager->open(file);

    EXPECT_TRUE(m_manager->isOpen());
    EXPECT_EQ(m_manager->projectPath(), file);
    EXPECT_FALSE(m_manager->isModified());
    // Filling the working copy from a file is not an edit, so the observer hears nothing of it.
    EXPECT_EQ(m_observer->calls, 0);
    const fs::path workingCopy = m_manager->workingCopyPath();
    EXPECT_EQ(test::chunkTables(workingCopy), (Strings{"_default", "asset_info", "asset_content"}));
    EXPECT_EQ(test::liveChunks(workingCopy), (Chunks{{"kMetadata", "metadata"}, {"kRegistry", "registry"}}));
    EXPECT_EQ(test::readRawRow(workingCopy, kManagerDefault, "kMetadata")->isEncrypted, 1);
    EXPECT_EQ(test::readRawRow(workingCopy, "asset_info", "info")->isCompressed, 1);
    EXPECT_EQ(test::readRawRow(workingCopy, kManagerDefault, "dead"), std::nullopt);
}

TEST_F(StorageManagerTest, SaveWritesOnlyWhenModified) {
    const fs::path file = makeHouse();
    m_manager->open(file);
    // The time is kept besides the bytes because a rewrite with the same content would show in the
    // time alone.
    const auto before = fs::last_write_time(file);
    const DataBuffer bytes = test::readFileBytes(file);
    m_manager->save();
    EXPECT_EQ(test::readFileBytes(file), bytes);
    EXPECT_EQ(fs::last_write_time(file), before);

    writeThroughProxy("kSelectionManager", "selection");
    EXPECT_TRUE(m_manager->isModified());
    m_manager->save();
    EXPECT_FALSE(m_manager->isModified());
    // One call for the change to modified by the write, one for the change back by the save.
    EXPECT_EQ(m_observer->calls, 2);
    EXPECT_EQ(test::liveChunks(file).at("kSelectionManager"), "selection");
    EXPECT_EQ(test::liveChunks(file).at("kRegistry"), "registry");
}

TEST_F(StorageManagerTest, SaveAsCopiesTheProjectAndTheWorkingCopysChanges) {
    m_manager->open(makeHouse());
    // asset_content holds nothing in the opened file, so finding this chunk in the copy and not in
    // the old file shows which of the two was written.
    writeThroughProxy("extra", "added", "asset_content");
    const fs::path other = project("copy.slnx");
    m_manager->saveAs(other);

    EXPECT_EQ(m_manager->projectPath(), other);
    EXPECT_FALSE(m_manager->isModified());
    EXPECT_EQ(test::chunkTables(other), (Strings{"_default", "asset_info", "asset_content"}));
    EXPECT_EQ(test::liveChunks(other), (Chunks{{"kMetadata", "metadata"}, {"kRegistry", "registry"}}));
    EXPECT_EQ(test::liveChunks(other, "asset_content"), (Chunks{{"extra", "added"}}));
    EXPECT_EQ(test::liveChunks(project(), "asset_content"), Chunks{}) << "the old file is not touched";
}

// save() skips an unmodified project, as the test above shows. saveAs() to a new name must not
// take that shortcut, or no file would appear.
TEST_F(StorageManagerTest, SaveAsRightAfterOpenStillWritesTheWholeProject) {
    m_manager->open(makeHouse());
    m_manager->saveAs(project("copy.slnx"));
    EXPECT_EQ(test::liveChunks(project("copy.slnx")), test::liveChunks(project()));
}

TEST_F(StorageManagerTest, RemovalsAndDroppedTablesReachTheProjectFileAtSave) {
    const fs::path file = makeHouse();
    m_manager->open(file);
    {
        auto storage = m_manager->createStorage();
        storage->remove("kRegistry", kManagerDefault);
        storage->dropTable("asset_content");
    }
    EXPECT_TRUE(test::liveChunks(file).contains("kRegistry")) << "nothing reaches the file before the save";
    m_manager->save();
    EXPECT_EQ(test::liveChunks(file), (Chunks{{"kMetadata", "metadata"}}));
    // The raw read looks for a row of any kind: the removed chunk must be gone from the file, not
    // just flagged as deleted there.
    EXPECT_EQ(test::readRawRow(file, kManagerDefault, "kRegistry"), std::nullopt);
    EXPECT_EQ(test::chunkTables(file), (Strings{"_default", "asset_info"}));
}

TEST_F(StorageManagerTest, SaveAsOfTheSameSpellingSaves) {
    // With no project open there is no file to save to, so an empty path and a plain save() both
    // end in ProjectUnavailable.
    EXPECT_EQ(managerErrorOf<Error>([&] { m_manager->saveAs({}); }), Error::ProjectUnavailable);
    EXPECT_EQ(managerErrorOf<Error>([&] { m_manager->save(); }), Error::ProjectUnavailable);

    const fs::path file = makeHouse();
    m_manager->open(file);
    writeThroughProxy("kRegistry", "changed");
    m_manager->saveAs(file);
    EXPECT_EQ(test::liveChunks(file).at("kRegistry"), "changed");
    EXPECT_FALSE(m_manager->isModified());
}

TEST_F(StorageManagerTest, SaveAsWithoutAProjectCreatesOne) {
    writeThroughProxy("kRegistry", "first");
    // An empty table is part of the project too and must be created in the new file although no
    // chunk names it.
    m_manager->createStorage()->createTable("asset_info");
    const fs::path file = project("new.slnx");
    m_manager->saveAs(file);
    EXPECT_TRUE(m_manager->isOpen());
    EXPECT_EQ(m_manager->projectPath(), file);
    EXPECT_EQ(test::chunkTables(file), (Strings{"_default", "asset_info"}));
    EXPECT_EQ(test::liveChunks(file), (Chunks{{"kRegistry", "first"}}));
    // A new file gets version 1; the table of bad files below raises the value to 2 and expects
    // VersionTooNew.
    EXPECT_EQ(test::queryRaw(file, "SELECT value FROM _metadata WHERE name='version';"), Strings{"1"});
}

TEST_F(StorageManagerTest, DiscardChangesEmptiesTheWorkingCopyAndTellsTheObserversOnce) {
    m_manager->open(makeHouse());
    writeThroughProxy("a", "1");
    writeThroughProxy("b", "2");
    // Two writes but one call: the second write finds the project modified already.
    EXPECT_EQ(m_observer->calls, 1);
    m_manager->discardChanges();
    EXPECT_FALSE(m_manager->isModified());
    EXPECT_EQ(m_observer->calls, 2);
    EXPECT_EQ(test::liveChunks(m_manager->workingCopyPath()), Chunks{});
    EXPECT_EQ(test::chunkTables(m_manager->workingCopyPath()), Strings{kManagerDefault});
    m_manager->discardChanges();
    EXPECT_EQ(m_observer->calls, 2);
}

TEST_F(StorageManagerTest, SettingTheSameModifiedValueTellsNobody) {
    m_manager->setModified(false);
    EXPECT_EQ(m_observer->calls, 0);
    m_manager->setModified(true);
    m_manager->setModified(true);
    EXPECT_EQ(m_observer->calls, 1);
}

TEST_F(StorageManagerTest, NewProjectForgetsTheProjectAndReportsTheStoragePartCleared) {
    m_manager->open(makeHouse());
    writeThroughProxy("a", "1");
    m_manager->newProject();
    EXPECT_FALSE(m_manager->isOpen());
    EXPECT_FALSE(m_manager->isModified());
    EXPECT_EQ(test::liveChunks(m_manager->workingCopyPath()), Chunks{});
    // Exactly one entry, which also shows that neither building the manager nor the successful
    // open reported anything.
    EXPECT_EQ(m_partStates, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{8, 1}}));
}

// Damaged, foreign, hostile and later files, made by the test. Each open fails with its error,
// leaves the manager as a new project and leaves the file as it was.
struct BadFile {
    // Names the case in the trace and forms the file name, so it has to be usable as one and
    // differ from the others.
    const char* what;
    // Gets a sound, closed project file and may rewrite, shorten or delete it.
    std::function<void(const fs::path&)> damage;
    Error error;
};

// The loop below stores 40 chunks of 3000 bytes, 120,000 in all, so the half that is cut off holds
// real content and not just spare room.
void truncateToHalf(const fs::path& file) {
    fs::resize_file(file, fs::file_size(file) / 2);
}

TEST_F(StorageManagerTest, FilesThatAreNotSoundProjectsOpenWithAnErrorAndANewProject) {
    const BadFile cases[] = {
        {"missing", [](const fs::path& f) { fs::remove(f); }, Error::ProjectUnavailable},
        {"not a database", [](const fs::path& f) { test::writeFileBytes(f, std::string(8192, '#')); },
         Error::ProjectUnavailable},
        {"truncated", truncateToHalf, Error::ProjectUnavailable},
        {"damaged header",
         [](const fs::path& f) {
             const DataBuffer original = test::readFileBytes(f);
             std::string bytes(original.begin(), original.end());
             // Sixteen bytes replace sixteen, so the length and all that follows stay the same and
             // the start of the file alone is wrong.
             bytes.replace(0, 16, "not a database!!");
             test::writeFileBytes(f, bytes);
         },
         Error::ProjectUnavailable},
        {"damaged pages",
         [](const fs::path& f) {
             DataBuffer bytes = test::readFileBytes(f);
             // Overwrites 64 bytes, 8 bytes into each 4096-byte stretch after the first: offsets
             // 4104 to 4167, 8200 to 8263 and so on. The first stretch stays intact, so the file
             // still begins like a database and the damage has to be found further in.
             for (std::size_t i = 4096 + 8; i < bytes.size(); i += 4096) {
                 std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(i), 64, 0xee);
             }
             test::writeFileBytes(f, std::string(bytes.begin(), bytes.end()));
         },
         Error::ProjectUnavailable},
        {"later version", [](const fs::path& f) { test::executeRaw(f, "UPDATE _metadata SET value='2';"); },
         Error::VersionTooNew},
        {"no version row", [](const fs::path& f) { test::executeRaw(f, "DELETE FROM _metadata;"); },
         Error::NoVersion},
        {"hostile table name",
         [](const fs::path& f) {
             // Inside a quoted SQL name a doubled quote stands for one quote, so this creates a
             // table with the whole odd text as its name and drops nothing. Code that put that
             // name between quotes without doubling its quote again would end the name early and
             // run the DROP.
             test::executeRaw(f, "CREATE TABLE \"x\"\"; DROP TABLE _default; --\"(name TEXT);");
         },
         Error::ProjectUnavailable},
        {"empty", [](const fs::path& f) { fs::resize_file(f, 0); }, Error::ProjectUnavailable},
        {"database without tables",
         [](const fs::path& f) {
             // Removed first so that the SQL starts a new database instead of adding to the
             // project. Creating and dropping a table leaves a real database file without tables,
             // unlike the zero-length case above.
             fs::remove(f);
             test::executeRaw(f, "CREATE TABLE gone(x INTEGER); DROP TABLE gone;");
         },
         Error::ProjectUnavailable},
        {"another kind of database",
         [](const fs::path& f) {
             fs::remove(f);
             test::executeRaw(f, "CREATE TABLE people(name TEXT); INSERT INTO people VALUES('ada');");
         },
         Error::ProjectUnavailable},
        {"no default table", [](const fs::path& f) { test::executeRaw(f, "DROP TABLE _default;"); },
         Error::ProjectUnavailable},
        {"a required chunk missing",
         [](const fs::path& f) { test::executeRaw(f, "DELETE FROM _default WHERE name='kRegistry';"); },
         Error::ProjectUnavailable},
    };
    // Every project of the owner holds this chunk.
    m_manager->addRequiredChunk(kManagerDefault, "kRegistry");
    for (const BadFile& bad : cases) {
        SCOPED_TRACE(bad.what);
        const fs::path file = project(std::string(bad.what) + ".slnx");
        test::makeProject(file, {"asset_content"}, {{kManagerDefault, "kRegistry", "registry", {}}});
        {
            // Fills many pages, so that cutting and overwriting hit stored data. The block closes
            // the connection before damage() changes the file from outside.
            SqlStorage store(file, SqlStorage::Mode::OpenExisting, false);
            for (int i = 0; i < 40; ++i) {
                store.write("chunk" + std::to_string(i), test::patternBytes(3000, i), {}, "asset_content");
            }
        }
        bad.damage(file);
        // False for the case that deletes the file: a failed open must not create it either.
        const bool existed = fs::exists(file);
        const DataBuffer before = test::readFileBytes(file);
        m_partStates.clear();

        EXPECT_EQ(managerErrorOf<Error>([&] { m_manager->open(file); }), bad.error);
        const std::string reason = reasonOf([&] { m_manager->open(file); });
        EXPECT_NE(reason.find("Cannot open '" + file.string() + "' as a project file: "), std::string::npos)
            << reason;
        EXPECT_FALSE(m_manager->isOpen());
        EXPECT_TRUE(m_manager->projectPath().empty());
        EXPECT_FALSE(m_manager->isModified());
        EXPECT_EQ(test::liveChunks(m_manager->workingCopyPath()), Chunks{});
        EXPECT_EQ(m_partStates.size(), 2u) << "the manager starts a new project after each try";
        EXPECT_EQ(fs::exists(file), existed);
        EXPECT_EQ(test::readFileBytes(file), before);
    }
}

// A path that names no regular file is refused before anything opens it: a FIFO would hold the
// open until a writer came, a device or a folder holds no project.
TEST_F(StorageManagerTest, WhatIsNoRegularFileIsRefusedWithoutBeingOpened) {
    const fs::path fifo = project("pipe.slnx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path folder = project("folder.slnx");
    fs::create_directories(folder);
    const fs::path link = project("link to pipe.slnx");
    fs::create_symlink(fifo, link);
    // The link is there because its target counts: a link to the pipe must be refused like the
    // pipe itself, with the link's own path in the message.
    for (const fs::path& path : {fifo, fs::path("/dev/null"), folder, link}) {
        SCOPED_TRACE(path.string());
        // A new watch for each path, so a reader seen belongs to this path. It is stopped before
        // it is asked, after both opens have returned.
        test::FifoReaderWatch watch(fifo);
        m_partStates.clear();
        const std::string reason = reasonOf([&] { m_manager->open(path); });
        const std::optional<Error> error = managerErrorOf<Error>([&] { m_manager->open(path); });
        watch.stop();
        EXPECT_FALSE(watch.readerSeen()) << "the FIFO was opened";
        EXPECT_EQ(reason, "Cannot open '" + path.string() + "' as a project file: it is not a regular file");
        EXPECT_EQ(error, Error::ProjectUnavailable);
        EXPECT_FALSE(m_manager->isOpen());
        EXPECT_EQ(m_partStates.size(), 2u) << "the manager starts a new project after each try";
    }
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    EXPECT_TRUE(fs::is_directory(folder));
}

// Opening reads the project and nothing else: a file the program saved keeps every byte and its
// time, however often it is opened.
TEST_F(StorageManagerTest, OpeningASavedProjectLeavesItsBytesAndTimeAsTheyWere) {
    const fs::path file = project();
    writeThroughProxy("kRegistry", "entities");
    writeThroughProxy("info", "asset", "_default");
    m_manager->saveAs(file);
    m_manager->newProject();
    // An hour back, so that even a write within the next moment would move the time visibly,
    // however coarse the file system's clock is.
    const fs::file_time_type past = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, past);
    const DataBuffer before = test::readFileBytes(file);

    for (int time = 0; time < 2; ++time) {
        m_manager->open(file);
        EXPECT_EQ(m_manager->createStorage()->loadChunk("kRegistry", kManagerDefault), bytesOf("entities"));
        m_manager->save();
        m_manager->newProject();
        // A second manager over the same folder opens the file as well while the first is still
        // alive; it ends with the round.
        const auto second = makeManager();
        second->open(file);
    }
    EXPECT_EQ(test::readFileBytes(file), before);
    EXPECT_EQ(fs::last_write_time(file), past);
}

// A project on a read-only medium or without write permission opens with everything; only a
// save into it fails, saying so, and the changes stay pending for a save under another name.
TEST_F(StorageManagerTest, AProjectTheUserMayOnlyReadOpensAndOnlySavingSaysItCannotWrite) {
    const fs::path file = makeHouse();
    const DataBuffer before = test::readFileBytes(file);
    const test::ReadOnlyFile readOnly(file);
    // Where the process can write the file anyway, the save would succeed and the checks below
    // would prove nothing.
    if (!readOnly.isReadOnly()) {
        GTEST_SKIP() << "this process can write any file here";
    }

    m_manager->open(file);
    EXPECT_TRUE(m_manager->isOpen());
    EXPECT_EQ(test::liveChunks(m_manager->workingCopyPath()),
              (Chunks{{"kMetadata", "metadata"}, {"kRegistry", "registry"}}));
    writeThroughProxy("kRegistry", "changed");

    const std::string reason = reasonOf([&] { m_manager->save(); });
    EXPECT_NE(reason.find("Cannot save to '" + file.string() + "'"), std::string::npos) << reason;
    // The second failed save in a row. Had the first one cleared the modified state, this one
    // would find nothing to do and throw nothing.
    EXPECT_EQ(managerErrorOf<Error>([&] { m_manager->save(); }), Error::CopyFailed);
    EXPECT_TRUE(m_manager->isModified());
    EXPECT_EQ(test::readFileBytes(file), before);

    const fs::path copy = project("copy.slnx");
    m_manager->saveAs(copy);
    EXPECT_EQ(test::liveChunks(copy).at("kRegistry"), "changed");
    // info was not edited, so its presence shows that the copy holds the whole project and not
    // just the change.
    EXPECT_EQ(test::liveChunks(copy, "asset_info"), (Chunks{{"info", "info"}}));
    EXPECT_EQ(test::readFileBytes(file), before);
}

// A chunk that is there but whose stored bytes do not give back what was written is damage: the
// open is refused naming it, the file keeps every byte, and with no project open nothing can be
// saved over it. Reading it as "no chunk" would give the document an empty part to save.
TEST_F(StorageManagerTest, AChunkThatCannotBeReadRefusesTheOpenNamingIt) {
    // table and chunk are what the error text has to name; sql does the damage to that one row.
    struct Damage {
        const char* what;
        const char* table;
        const char* chunk;
        const char* sql;
    };
    // kRegistry is stored as it is, kMetadata encrypted and info compressed, so the cases cover
    // all three forms makeHouse() writes. Adding 1 to the recorded size of kRegistry moves it off
    // the 8 bytes of "registry"; info has 4 bytes and is recorded as 1.
    const Damage cases[] = {
        {"another size than recorded", "_default", "kRegistry",
         "UPDATE _default SET originalSize=originalSize+1 WHERE name='kRegistry';"},
        {"enciphered bytes not whole blocks", "_default", "kMetadata",
         "UPDATE _default SET chunk=zeroblob(21) || x'06000000' WHERE name='kMetadata';"},
        {"a length field that does not fit", "_default", "kMetadata",
         "UPDATE _default SET chunk=zeroblob(16) || x'ffffff7f' WHERE name='kMetadata';"},
        {"too short to be enciphered", "_default", "kMetadata",
         "UPDATE _default SET chunk=x'0102' WHERE name='kMetadata';"},
        {"an asset's chunk", "asset_info", "info", "UPDATE asset_info SET originalSize=1 WHERE name='info';"},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        const fs::path file = makeHouse(std::string(damage.what) + ".slnx");
        test::executeRaw(file, damage.sql);
        const DataBuffer before = test::readFileBytes(file);

        const std::string reason = reasonOf([&] { m_manager->open(file); });
        EXPECT_NE(reason.find(std::string("the part '") + damage.chunk + "' (table '" + damage.table +
                              "') is damaged"),
                  std::string::npos)
            << reason;
        EXPECT_FALSE(m_manager->isOpen());
        EXPECT_EQ(test::liveChunks(m_manager->workingCopyPath()), Chunks{});
        // The working copy takes writes without a project too, but they have no file to go to, so
        // the save below cannot replace the damaged one.
        writeThroughProxy("kRegistry", "empty document");
        EXPECT_EQ(managerErrorOf<Error>([&] { m_manager->save(); }), Error::ProjectUnavailable);
        EXPECT_EQ(test::readFileBytes(file), before);
        // Drops that chunk and the modified state, so the next case starts from an empty working
        // copy.
        m_manager->discardChanges();
    }
}

// A chunk its owner can do without is left out when damaged, and listed, instead of costing the
// whole project.
TEST_F(StorageManagerTest, ADamagedExpendableChunkIsLeftOutAndListed) {
    // Has to be registered before open() meets the damaged chunk; otherwise the open would be
    // refused as in the test above.
    m_manager->addExpendableChunk(kManagerDefault, "kSelectionManager");
    const fs::path file = makeHouse();
    {
        SqlStorage store(file, SqlStorage::Mode::OpenExisting, false);
        store.write("kSelectionManager", bytesOf("selection"), Option::Encrypted, kManagerDefault);
    }
    test::executeRaw(file, "UPDATE _default SET chunk=x'0102' WHERE name='kSelectionManager';");

    m_manager->open(file);
    EXPECT_TRUE(m_manager->isOpen());
    ASSERT_EQ(m_manager->leftOutChunks().size(), 1U);
    EXPECT_EQ(m_manager->leftOutChunks().front().name, "kSelectionManager");
    EXPECT_NE(m_manager->leftOutChunks().front().reason.find("cannot be deciphered"), std::string::npos);
    EXPECT_EQ(test::liveChunks(m_manager->workingCopyPath()),
              (Chunks{{"kMetadata", "metadata"}, {"kRegistry", "registry"}}));

    // The list belongs to the project that was opened, so a new project empties it.
    m_manager->newProject();
    EXPECT_TRUE(m_manager->leftOutChunks().empty());
}

// Spellings of the open project file that are not its path as given.
TEST_F(StorageManagerTest, SaveAsOntoTheOpenFileUnderAnotherSpellingSavesIt) {
    // The folder has to exist, or a path through sub/.. would not resolve.
    fs::create_directory(m_projects.path() / "sub");
    const std::function<fs::path(const fs::path&)> spellings[] = {
        [](const fs::path& f) { return f.parent_path() / "sub" / ".." / f.filename(); },
        [](const fs::path& f) { return f.parent_path() / "." / f.filename(); },
        [](const fs::path& f) {
            const fs::path link = f.parent_path() / "link.slnx";
            fs::create_symlink(f, link);
            return link;
        },
    };
    int round = 0;
    for (const auto& spell : spellings) {
        SCOPED_TRACE(round);
        const fs::path file = makeHouse("spelt" + std::to_string(round++) + ".slnx");
        const fs::path other = spell(file);
        m_manager->open(file);
        writeThroughProxy("kRegistry", "saved");
        m_manager->saveAs(other);

        // The path stays as it was given to open(): the other spelling is recognised as the same
        // file and does not become the project's path.
        EXPECT_EQ(m_manager->projectPath(), file);
        EXPECT_FALSE(m_manager->isModified());
        EXPECT_EQ(test::liveChunks(file).at("kRegistry"), "saved");
        EXPECT_EQ(test::liveChunks(file).at("kMetadata"), "metadata");
        // Matters after the third spelling; in the other rounds there is no such link and remove()
        // just returns false.
        fs::remove(m_projects.path() / "link.slnx");
    }
}

TEST_F(StorageManagerTest, SaveAsOntoTheOpenFileByARelativePathSavesIt) {
    const fs::path file = makeHouse();
    m_manager->open(file);
    writeThroughProxy("kRegistry", "saved");
    // Puts the process's working folder back however the test ends. previous is read as the object
    // is made, before the change below. As a local it is destroyed before the fixture's temporary
    // folders, so the process does not stay in one of them.
    struct WorkingFolder {
        fs::path previous = fs::current_path();
        ~WorkingFolder() { fs::current_path(previous); }
    } restore;
    fs::current_path(m_projects.path());
    m_manager->saveAs("house.slnx");
    EXPECT_EQ(m_manager->projectPath(), file);
    EXPECT_EQ(test::liveChunks(file).at("kRegistry"), "saved");
}

// A hard link is another file name: the save lands there and the open file stays as it was.
TEST_F(StorageManagerTest, SaveAsOntoAHardLinkOfTheOpenFileWritesTheLinkedName) {
    const fs::path file = makeHouse();
    const fs::path hard = project("hard.slnx");
    fs::create_hard_link(file, hard);
    m_manager->open(file);
    writeThroughProxy("kRegistry", "saved");
    m_manager->saveAs(hard);
    EXPECT_EQ(m_manager->projectPath(), hard);
    EXPECT_EQ(test::liveChunks(hard).at("kRegistry"), "saved");
    // Both names shared one file before the save. The old name still gives "registry", so the save
    // put a new file under the linked name instead of writing into the shared one.
    EXPECT_EQ(test::liveChunks(file).at("kRegistry"), "registry");
}

TEST_F(StorageManagerTest, SavingThroughALinkUpdatesTheFileItNames) {
    const fs::path file = makeHouse();
    const fs::path link = project("link.slnx");
    fs::create_symlink(file, link);
    // Mode 0640, set before the open so that the save has to keep it on the file it leaves in
    // place.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    m_manager->open(link);
    writeThroughProxy("kRegistry", "saved");
    m_manager->save();
    // The link must survive: a new file put under the link's own name would replace it and leave
    // its target with the old content.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(test::liveChunks(file).at("kRegistry"), "saved");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Every file in the projects folder, so that a save leaves nothing behind.
Strings folderEntries(const fs::path& folder) {
    Strings entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        entries.push_back(entry.path().filename().string());
    }
    // directory_iterator gives the entries in no fixed order; sorted lists can be compared
    // directly.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A type the manager does not know, so EXPECT_THROW shows that what a probe throws leaves the save
// as it is and is not turned into a storage manager error.
class SaveFailure : public std::runtime_error {
public:
    SaveFailure() : std::runtime_error("stopped half-way") {}
};

TEST_F(StorageManagerTest, ASaveStoppedHalfWayLeavesTheOldFileWhole) {
    const fs::path file = makeHouse();
    m_manager->open(file);
    for (int i = 0; i < 20; ++i) {
        writeThroughProxy("chunk" + std::to_string(i), "new " + std::to_string(i));
    }
    const DataBuffer before = test::readFileBytes(file);
    const Strings entries = folderEntries(m_projects.path());

    int written = 0;
    std::vector<DataBuffer> seenMidway;
    // Takes a snapshot at each call and throws at the tenth, so ten snapshots are compared with
    // the old file. They must all equal it, which means that the new content is built elsewhere.
    m_manager->setSaveProbe([&] {
        seenMidway.push_back(test::readFileBytes(file));
        if (++written == 10) {
            throw SaveFailure();
        }
    });
    EXPECT_THROW(m_manager->save(), SaveFailure);
    for (const DataBuffer& seen : seenMidway) {
        EXPECT_EQ(seen, before) << "the project file is never half-written";
    }
    EXPECT_EQ(test::readFileBytes(file), before);
    EXPECT_EQ(folderEntries(m_projects.path()), entries);
    EXPECT_TRUE(m_manager->isModified());

    m_manager->setSaveProbe({});
    m_manager->save();
    // The 20 new chunks and the two that makeHouse() puts into the default table.
    EXPECT_EQ(test::liveChunks(file).size(), 22u);
    EXPECT_EQ(folderEntries(m_projects.path()), entries);
}

// A save cancelled at any point of its file work before the file is in place: as it begins, while
// it writes the changes, while it checks the new file. It throws Cancelled with the cause, the old
// file stays whole and alone in its folder, the project stays modified, and the next save writes.
TEST_F(StorageManagerTest, ASaveCancelledBeforeItsFileIsInPlaceLeavesTheOldFileWhole) {
    struct Case {
        const char* name;
        int runnerCall; // the file work's part that is cancelled as it begins; 0: none
        int chunk;      // the chunk written after which it is cancelled; 0: none
    };
    const Case cases[] = {{"as it begins", 1, 0}, {"while the changes are written", 0, 10}, {"while it checks", 2, 0}};
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const fs::path file = makeHouse(std::string(each.name) + ".slnx");
        m_manager->open(file);
        for (int i = 0; i < 20; ++i) {
            writeThroughProxy("chunk" + std::to_string(i), "new " + std::to_string(i));
        }
        const DataBuffer before = test::readFileBytes(file);
        const Strings entries = folderEntries(m_projects.path());
        int calls = 0;
        // Runs the work on the calling thread and counts its parts. The request to cancel comes
        // before work() and has to hold for the part that then starts. The count begins at 1, so a
        // 0 in the table matches no call.
        m_manager->setFileWorkRunner([&](const std::function<void()>& work) {
            if (++calls == each.runnerCall) {
                m_manager->cancelFileWork();
            }
            work();
        });
        int written = 0;
        m_manager->setSaveProbe([&] {
            if (++written == each.chunk) {
                m_manager->cancelFileWork();
            }
        });
        std::optional<StorageManager::Error> error;
        std::string reason;
        // Caught by hand because code and text have to come from the same save. Calling the two
        // helpers in turn would start a second save, with the counters already past the point
        // where they cancel.
        try {
            m_manager->save();
        } catch (const StorageManager::Exception& exception) {
            error = exception.value();
            reason = exception.what();
        }
        EXPECT_EQ(error, StorageManager::Error::Cancelled) << reason;
        EXPECT_NE(reason.find(StorageManager::saveCancelled), std::string::npos) << reason;
        EXPECT_EQ(test::readFileBytes(file), before);
        EXPECT_EQ(folderEntries(m_projects.path()), entries);
        EXPECT_TRUE(m_manager->isModified());

        // The runner may stay, since its count is already past the call that cancels. That this
        // save succeeds also shows that the old request does not outlast the save it stopped.
        m_manager->setSaveProbe({});
        m_manager->save();
        EXPECT_EQ(test::liveChunks(file).at("chunk19"), "new 19");
        EXPECT_FALSE(m_manager->isModified());
        EXPECT_EQ(m_manager->fileWorkDone(), 1.0);
        // The runner refers to this round's counters, so it is taken out before they go away.
        m_manager->setFileWorkRunner({});
    }
}

// Save and Save As with their file work on a thread of their own, while the document writes to
// the working copy (once the work has begun to read it): the writes wait for the reading, the
// file holds the working copy as it stood when the reading began, whole, and the project stays
// modified until a save writes the late changes too.
TEST_F(StorageManagerTest, WritesWhileASaveReadsTheWorkingCopyStayOutOfTheFileAndKeepTheProjectModified) {
    for (const bool saveAs : {false, true}) {
        SCOPED_TRACE(saveAs ? "Save As" : "Save");
        const fs::path file = makeHouse(saveAs ? "house-as.slnx" : "house.slnx");
        const fs::path target = saveAs ? project("house-copy.slnx") : file;
        m_manager->open(file);
        for (int i = 0; i < 20; ++i) {
            writeThroughProxy("chunk" + std::to_string(i), "old " + std::to_string(i));
        }
        std::mutex mutex;
        std::condition_variable reading;
        bool begun = false;
        // Called on the worker thread during the save. The first call tells the document's thread
        // that the reading has begun; later calls set the same flag again.
        m_manager->setSaveProbe([&] {
            const std::lock_guard lock(mutex);
            begun = true;
            reading.notify_all();
        });
        bool edited = false;
        // The work gets a thread of its own while the thread that called the save plays the
        // document. An exception leaving a thread's function would end the program, so it is kept
        // in failure and thrown again after the join, where the save can see it.
        m_manager->setFileWorkRunner([&](const std::function<void()>& work) {
            std::exception_ptr failure;
            std::thread worker([&] {
                try {
                    work();
                } catch (...) {
                    failure = std::current_exception();
                }
            });
            // The file work comes to the runner in more than one part; the exchange lets the first
            // call alone make the late writes.
            if (!std::exchange(edited, true)) {
                std::unique_lock lock(mutex);
                // The 30 seconds turn a save that does not reach the probe into a failed check
                // instead of a hang. The predicate covers a probe that ran before the wait began.
                EXPECT_TRUE(reading.wait_for(lock, std::chrono::seconds(30), [&] { return begun; }));
                // Unlocked before writing: the writes wait until the working copy has been read,
                // and the worker needs this mutex in the probe. Keeping it could leave the two
                // threads waiting for each other.
                lock.unlock();
                writeThroughProxy("chunk5", "late");
                writeThroughProxy("added", "late");
            }
            worker.join();
            if (failure) {
                std::rethrow_exception(failure);
            }
        });
        if (saveAs) {
            m_manager->saveAs(target);
        } else {
            m_manager->save();
        }
        EXPECT_TRUE(edited);
        EXPECT_TRUE(m_manager->isModified()) << "the late writes count as saved";
        EXPECT_TRUE(SqlStorage(target, SqlStorage::Mode::ReadOnly, false).isIntact());
        Chunks written = test::liveChunks(target);
        // chunk5 existed and was overwritten late, added is new: the file must show neither of the
        // two changes.
        EXPECT_EQ(written.at("chunk5"), "old 5");
        EXPECT_EQ(written.at("chunk19"), "old 19");
        EXPECT_EQ(written.count("added"), 0u);

        m_manager->setFileWorkRunner({});
        m_manager->setSaveProbe({});
        m_manager->save();
        EXPECT_FALSE(m_manager->isModified());
        written = test::liveChunks(target);
        EXPECT_EQ(written.at("chunk5"), "late");
        EXPECT_EQ(written.at("added"), "late");
        EXPECT_EQ(written.at("kRegistry"), "registry");
    }
}

// The open project's file cut short from outside after the open (a sync client, a dropped share,
// a pulled stick): the file is bigger than the connection's page cache, so its lost pages are
// really read again. Save says why it cannot write; Save As writes the whole project, changes
// included, from the working copy, unless a discard emptied it.
TEST_F(StorageManagerTest, AProjectFileDamagedAfterTheOpenIsSavedAsFromTheWorkingCopy) {
    // 40 chunks of 100,000 bytes make about 4 MB, of which the cut to 100,000 bytes below leaves a
    // small part. The store closes on return, before the manager opens the file.
    const auto makeLargeHouse = [this](const std::string& name) {
        const fs::path file = makeHouse(name);
        SqlStorage store(file, SqlStorage::Mode::OpenExisting, false);
        for (std::uint32_t i = 0; i < 40; ++i) {
            store.write("part" + std::to_string(i), test::patternBytes(100000, i), {}, "asset_content");
        }
        return file;
    };
    const fs::path file = makeLargeHouse("house.slnx");
    m_manager->open(file);
    writeThroughProxy("kRegistry", "changed");
    fs::resize_file(file, 100000);
    const DataBuffer damaged = test::readFileBytes(file);

    const std::string reason = reasonOf([&] { m_manager->save(); });
    EXPECT_NE(reason.find(StorageManagerImpl::sourceUnreadable), std::string::npos) << reason;
    EXPECT_EQ(test::readFileBytes(file), damaged) << "what may be written from outside is not replaced";
    EXPECT_TRUE(m_manager->isModified());

    const fs::path copy = project("copy.slnx");
    ASSERT_EQ(reasonOf([&] { m_manager->saveAs(copy); }), "");
    EXPECT_EQ(m_manager->projectPath(), copy);
    EXPECT_FALSE(m_manager->isModified());
    const auto copied = test::liveChunks(copy);
    EXPECT_EQ(copied.at("kRegistry"), "changed");
    EXPECT_EQ(copied.at("kMetadata"), "metadata");
    EXPECT_EQ(test::liveChunks(copy, "asset_info"), (Chunks{{"info", "info"}}));
    const auto parts = test::liveChunks(copy, "asset_content");
    ASSERT_EQ(parts.size(), 40u);
    // What the cut left is no larger than a single part, so 40 complete parts must have come from
    // the working copy.
    const DataBuffer expected = test::patternBytes(100000, 39);
    EXPECT_EQ(parts.at("part39"), std::string(expected.begin(), expected.end()));

    // Emptied by a discard, the working copy no longer holds the project: nothing is written.
    const fs::path again = makeLargeHouse("again.slnx");
    m_manager->open(again);
    writeThroughProxy("kRegistry", "discarded");
    m_manager->discardChanges();
    // Makes the project modified again, with this one chunk in a working copy that is no longer a
    // full copy to save from.
    writeThroughProxy("kMetadata", "changed");
    fs::resize_file(again, 100000);
    const fs::path second = project("second.slnx");
    EXPECT_NE(reasonOf([&] { m_manager->saveAs(second); }).find(StorageManagerImpl::sourceUnreadable),
              std::string::npos);
    EXPECT_FALSE(fs::exists(second));
}

TEST_F(StorageManagerTest, ASaveAsStoppedHalfWayLeavesTheTargetAndTheOpenProject) {
    const fs::path file = makeHouse();
    const fs::path target = makeHouse("target.slnx");
    test::makeProject(target, {}, {{kManagerDefault, "mine", "keep me", {}}});
    m_manager->open(file);
    writeThroughProxy("a", "1");
    writeThroughProxy("b", "2");
    const DataBuffer before = test::readFileBytes(target);
    // Throws at its first call and refers to no locals, so it may stay set until the manager ends.
    m_manager->setSaveProbe([] { throw SaveFailure(); });

    EXPECT_THROW(m_manager->saveAs(target), SaveFailure);
    EXPECT_EQ(test::readFileBytes(target), before);
    EXPECT_EQ(m_manager->projectPath(), file);
    EXPECT_TRUE(m_manager->isModified());
    EXPECT_EQ(m_manager->createStorage()->loadChunk("kRegistry", kManagerDefault), bytesOf("registry"));
}

// Lowers the process's limit on file sizes, so that writing beyond it fails as on a full disk.
class FileSizeLimit {
public:
    // The limit holds for the whole process, so the object should live no longer than the save it
    // is meant for.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error the storage can report, so this has to come before the limit is
        // lowered.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // The soft limit alone goes down. The hard limit stays, so a process without special
        // rights may raise the soft one again afterwards.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The reverse of the constructor's order: the limit is lifted before the old signal
        // handler returns, so no write meets the low limit with the default action.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

TEST_F(StorageManagerTest, ASaveThatRunsOutOfSpaceLeavesTheOldFileAndTheChanges) {
    const fs::path file = makeHouse();
    m_manager->open(file);
    // 1 << 20 is 1,048,576 bytes, four times the 262,144 allowed below, so no complete new file
    // can fit. It is written before the limit applies because the working copy has to take it too.
    m_manager->createStorage()->write("big", test::patternBytes(1 << 20, 9), {}, kManagerDefault);
    const DataBuffer before = test::readFileBytes(file);
    const Strings entries = folderEntries(m_projects.path());
    {
        const FileSizeLimit limit(256 * 1024);
        EXPECT_ANY_THROW(m_manager->save());
    }
    EXPECT_EQ(test::readFileBytes(file), before);
    EXPECT_EQ(folderEntries(m_projects.path()), entries);
    EXPECT_TRUE(m_manager->isModified());

    // The limit ended with the block, so the changes kept by the failed save can now be written.
    m_manager->save();
    EXPECT_EQ(SqlStorage(file, SqlStorage::Mode::ReadOnly, false).loadChunk("big", kManagerDefault),
              test::patternBytes(1 << 20, 9));
}

TEST_F(StorageManagerTest, SaveAsIntoAFolderThatDoesNotExistFailsWithCopyFailed) {
    m_manager->open(makeHouse());
    writeThroughProxy("a", "1");
    EXPECT_EQ(managerErrorOf<Error>([&] { m_manager->saveAs(project("nowhere") / "x.slnx"); }),
              Error::CopyFailed);
    // A target that failed must not become the project's path, and the changes must not count as
    // saved.
    EXPECT_EQ(m_manager->projectPath(), project());
    EXPECT_TRUE(m_manager->isModified());
}

// Every name the folder's file system takes can be saved into, whatever its length: the file
// written first beside it keeps within the limit. Each save, and a save into the file opened
// again, leaves nothing else in the folder, and the project opens with its chunks.
TEST_F(StorageManagerTest, EveryFileNameTheFolderTakesCanBeSavedAndOpened) {
    const long limit = ::pathconf(m_projects.path().c_str(), _PC_NAME_MAX);
    // pathconf() gives -1 when it has no limit to tell. The check also keeps longest - 17 below
    // from wrapping round in unsigned arithmetic.
    ASSERT_GT(limit, 17);
    const auto longest = static_cast<std::size_t>(limit);
    // A name of `bytes` bytes ending in the project extension, of one- or two-byte characters.
    const auto nameOf = [](std::size_t bytes, const std::string& character) {
        std::string name;
        // 5 is the length of ".slnx". Whole characters go in while they fit, and an 'a' fills a
        // byte left over: 254 bytes of two-byte characters become 124 of them (248 bytes), one 'a'
        // and the extension.
        while (name.size() + character.size() + 5 <= bytes) {
            name += character;
        }
        name.append(bytes - 5 - name.size(), 'a');
        return name + ".slnx";
    };
    // With a limit of 255 these are 238, 239, 247, 254 and 255 bytes.
    const std::size_t lengths[] = {longest - 17, longest - 16, longest - 8, longest - 1, longest};
    for (const std::string& character : {std::string("a"), std::string("\xC3\xBC")}) {
        for (const std::size_t length : lengths) {
            SCOPED_TRACE(std::to_string(length) + " bytes of " + character);
            const fs::path file = project(nameOf(length, character));
            ASSERT_EQ(file.filename().string().size(), length);
            // Forgets the last round's project and chunks, so saveAs() creates the file from the
            // working copy alone.
            m_manager->newProject();
            writeThroughProxy("kRegistry", "first");
            ASSERT_NO_THROW(m_manager->saveAs(file));
            // The folder must hold exactly this file, so anything a save leaves behind shows at
            // once. For that reason each round deletes its file at the end.
            EXPECT_EQ(folderEntries(m_projects.path()), Strings{file.filename().string()});

            m_manager->open(file);
            writeThroughProxy("kRegistry", "second");
            ASSERT_NO_THROW(m_manager->save());
            EXPECT_EQ(folderEntries(m_projects.path()), Strings{file.filename().string()});
            EXPECT_EQ(test::liveChunks(file), (Chunks{{"kRegistry", "second"}}));
            m_manager->newProject();
            fs::remove(file);
        }
    }
}

TEST_F(StorageManagerTest, ALeftoverWorkingCopyIsABackupUntilANewProjectStarts) {
    // A manager deletes its working copy when it ends, so the fixture's own has to go before the
    // leftover is put in place.
    endManager();
    const fs::path shared = WorkingCopyLocation::sharedFolder(m_temporary.path());
    const fs::path leftover = shared / WorkingCopyLocation::fileName;
    {
        SqlStorage store(leftover, SqlStorage::Mode::Create, true);
        // Removes a name that was not written before, so the store holds no live chunk. The next
        // manager must still count it as content: a removal not yet saved is unsaved work too.
        store.remove("only a marker", kManagerDefault);
    }
    auto manager = makeManager();
    EXPECT_TRUE(manager->hasWorkingContent());
    EXPECT_EQ(manager->workingCopyPath(), leftover);
    manager->newProject();
    EXPECT_FALSE(manager->hasWorkingContent());

    const fs::path file = makeHouse();
    // Ended before the leftover is written, or its end would delete the new file.
    manager.reset();
    test::makeProject(leftover, {}, {{kManagerDefault, "unsaved", "work", {}}});
    manager = makeManager();
    EXPECT_TRUE(manager->hasWorkingContent());
    EXPECT_EQ(manager->createStorage()->loadChunk("unsaved", kManagerDefault), bytesOf("work"));
    // Opening a project replaces the leftover, and what is copied from the project file does not
    // count as content to be recovered.
    manager->open(file);
    EXPECT_FALSE(manager->hasWorkingContent());
}

TEST_F(StorageManagerTest, AnUnreadableLeftoverWorkingCopyIsKeptAside) {
    endManager();
    const fs::path leftover =
        WorkingCopyLocation::sharedFolder(m_temporary.path()) / WorkingCopyLocation::fileName;
    // These bytes form no database, so the manager cannot go on with them. They must be found
    // unchanged under the name with ".unreadable" added, beside a new working copy that has the
    // default table alone.
    test::writeFileBytes(leftover, std::string(5000, '?'));
    auto manager = makeManager();
    EXPECT_FALSE(manager->hasWorkingContent());
    EXPECT_EQ(test::readFileBytes(fs::path(leftover.string() + ".unreadable")),
              DataBuffer(5000, static_cast<std::uint8_t>('?')));
    EXPECT_EQ(manager->createStorage()->tables(), Strings{kManagerDefault});
}

TEST_F(StorageManagerTest, TheWorkingCopyIsDeletedAtTheEnd) {
    writeThroughProxy("a", "1");
    // Asked for before the end, as m_manager is null afterwards.
    const fs::path workingCopy = m_manager->workingCopyPath();
    endManager();
    EXPECT_FALSE(fs::exists(workingCopy));
}

} // namespace
} // namespace quorin::dawn
