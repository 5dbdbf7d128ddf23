/*
 * Checks the SQLite chunk store from two sides: through `SqlStorage`, as callers see it, and
 * through raw SQL on the same file, which shows what is really stored. Most tests write through
 * the store and then compare flags, sizes and bytes of the row, or alter the file with raw SQL and
 * look at how the store reacts. Each test works on files in its own temporary folder, while the
 * chunk key is set by free functions outside any store, so a test that changes it has to put it
 * back. Errors arrive as typed exceptions, which `errorOf` turns into values that can be compared.
 */
#include "io/SqlStorage.h"
#include "io/ChunkKey.h"
#include "io/StorageManager.h"

#include "foundation/buffer/BufferCipher.h"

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
using Mode = SqlStorage::Mode;
using Option = Storage::Option;
using Strings = std::vector<std::string>;
using test::bytesOf;
using test::readRawRow;

// The raw SQL in the tests spells this name out as `_default`, so a change of the constant has to
// be carried into those statements as well.
const std::string kSqlDefault = Storage::defaultTable;

// The error a call raises, or nothing when it raises none.
template <typename Error> std::optional<Error> errorOf(const std::function<void()>& call) {
    // Just the exception type carrying `Error` is caught. One with another error type passes
    // through and fails the test, so a wrong kind of error is not mistaken for success.
    try {
        call();
    } catch (const foundation::Exception<Error>& exception) {
        return exception.value();
    }
    return std::nullopt;
}

// Opens a store and closes it again at once, so no connection is left on the file when the caller
// goes on to look at its bytes. The open has its usual effects: with Create, a missing file is
// made.
std::optional<StorageManager::Error> openError(const fs::path& file, Mode mode) {
    return errorOf<StorageManager::Error>([&] { SqlStorage store(file, mode, false); });
}

// GoogleTest builds a new fixture for each test, so files of the same name in different tests do
// not meet.
class SqlStorageTest : public ::testing::Test {
protected:
    // Calls without a name give the same path within a test, which is how the store and the raw
    // queries reach one file.
    [[nodiscard]] fs::path file(const std::string& name = "store.slnx") const {
        return m_folder.path() / name;
    }

    // Outlives the stores, which are locals of the test bodies and are therefore closed before the
    // folder goes.
    test::TempDir m_folder;
};

TEST_F(SqlStorageTest, ANewFileHoldsTheVersionRowAndAnEmptyDefaultTable) {
    {
        // The inner scope closes the store, so the raw queries below see what a finished session
        // leaves on disk.
        SqlStorage store(file(), Mode::Create, false);
        EXPECT_EQ(store.tables(), Strings{kSqlDefault});
        EXPECT_TRUE(store.isEmpty());
    }
    // The type is pinned along with the value: the version is stored as the text "1", not as an
    // integer.
    EXPECT_EQ(test::queryRaw(file(), "SELECT name || '=' || value || ':' || typeof(value) FROM _metadata;"),
              Strings{"version=1:text"});
    EXPECT_EQ(test::rawTableNames(file()), (Strings{"_default", "_metadata"}));
    // 1 is SQLite's FULL mode, in which freed pages are given back at commit. It has to be chosen
    // before the first table is created, so a store that set it afterwards would show 0 here.
    EXPECT_EQ(test::queryRaw(file(), "PRAGMA auto_vacuum;"), Strings{"1"});
}

// SQLite takes a file of no bytes for a database without tables. OpenExisting therefore accepts it
// and adds the version row and the default table, although it refuses a missing file.
TEST_F(SqlStorageTest, AZeroLengthFileOpensAsAnEmptyStore) {
    test::writeFileBytes(file(), "");
    SqlStorage store(file(), Mode::OpenExisting, false);
    EXPECT_EQ(store.tables(), Strings{kSqlDefault});
    EXPECT_EQ(test::queryRaw(file(), "SELECT value FROM _metadata WHERE name='version';"), Strings{"1"});
}

// Files that must not open for writing, each made by the test, with the error every mode gives.
struct OpenCase {
    const char* what;
    std::function<void(const fs::path&)> make;
    // An empty optional here and in `create` stands for an open that raises no error.
    std::optional<StorageManager::Error> existing; // OpenExisting
    std::optional<StorageManager::Error> create;   // Create
    bool opensReadOnly;
};

// Makes a file with a metadata table and nothing else. `value` is pasted into the statement, so it
// must not contain a single quote.
void versionFile(const fs::path& file, const std::string& value) {
    test::executeRaw(file, "CREATE TABLE _metadata(name TEXT NOT NULL UNIQUE,value TEXT NOT NULL);"
                           "INSERT INTO _metadata VALUES ('version', '" +
                               value + "');");
}

TEST_F(SqlStorageTest, RefusesFilesItCannotWriteSafely) {
    using E = StorageManager::Error;
    // The cases tell three errors apart. A number above the supported one is VersionTooNew, a
    // metadata table without the row is NoVersion, and a version that is no number, a file that is
    // no database or a database without the metadata table is ProjectUnavailable.
    const OpenCase cases[] = {
        {"a missing file", [](const fs::path&) {}, E::ProjectUnavailable, std::nullopt, false},
        {"a later version", [](const fs::path& f) { versionFile(f, "2"); }, E::VersionTooNew,
         E::VersionTooNew, true},
        {"no version row",
         [](const fs::path& f) {
             test::executeRaw(f, "CREATE TABLE _metadata(name TEXT NOT NULL UNIQUE,value TEXT NOT NULL);");
         },
         E::NoVersion, E::NoVersion, true},
        {"an unreadable version", [](const fs::path& f) { versionFile(f, "one"); }, E::ProjectUnavailable,
         E::ProjectUnavailable, true},
        {"a text file", [](const fs::path& f) { test::writeFileBytes(f, std::string(3000, 'x')); },
         E::ProjectUnavailable, E::ProjectUnavailable, true},
        {"a database of another kind",
         [](const fs::path& f) { test::executeRaw(f, "CREATE TABLE people(name TEXT);"); },
         E::ProjectUnavailable, E::ProjectUnavailable, true},
    };
    for (const OpenCase& openCase : cases) {
        SCOPED_TRACE(openCase.what);
        const fs::path path = file(std::string(openCase.what) + ".slnx");
        openCase.make(path);
        // Taken before the first attempt to open, so that a change made by either writing mode
        // shows in the comparison below.
        const DataBuffer before = test::readFileBytes(path);

        EXPECT_EQ(openError(path, Mode::OpenExisting), openCase.existing);
        // The refused OpenExisting must not have created the missing file, or the wrong branch
        // would be taken and the Create check would fail.
        if (fs::exists(path)) {
            // Create on a file that exists goes through the same version checks and neither
            // truncates nor replaces it.
            EXPECT_EQ(openError(path, Mode::Create), openCase.create);
            EXPECT_EQ(test::readFileBytes(path), before) << "a refused file must stay as it was";
            // Opening for reading raises nothing for any of the existing files, not even the text
            // file, so a successful read-only open says nothing about what the file contains.
            EXPECT_EQ(openError(path, Mode::ReadOnly), std::nullopt);
        } else {
            EXPECT_EQ(openError(path, Mode::ReadOnly), E::ProjectUnavailable);
        }
    }
}

TEST_F(SqlStorageTest, AReadOnlyStoreOfALaterVersionReadsItsChunks) {
    {
        SqlStorage store(file(), Mode::Create, false);
        store.write("kRegistry", bytesOf("snapshot"), {}, kSqlDefault);
    }
    // The file is raised to a later version after its chunk was written. OpenExisting would refuse
    // it now, but reading carries no risk of writing an old layout into it.
    test::executeRaw(file(), "UPDATE _metadata SET value='2' WHERE name='version';");
    SqlStorage store(file(), Mode::ReadOnly, false);
    EXPECT_EQ(store.loadChunk("kRegistry", kSqlDefault), bytesOf("snapshot"));
}

// The stored size follows from whole 16-byte blocks plus four bytes. The sizes sit around the
// block limit: 15 bytes give 16 + 4 = 20, while 16 bytes give 32 + 4 = 36, because a full block of
// input still gets a padding block. Even an empty chunk takes 20.
TEST_F(SqlStorageTest, EncryptedChunksAreStoredInTheCipherLayout) {
    SqlStorage store(file(), Mode::Create, false);
    const std::size_t sizes[] = {0, 1, 15, 16, 17, 4096};
    for (const std::size_t size : sizes) {
        SCOPED_TRACE(size);
        const DataBuffer plain = test::patternBytes(size, static_cast<std::uint32_t>(size));
        const std::string name = "chunk" + std::to_string(size);
        store.writeCopy(name, plain, Option::Encrypted, kSqlDefault);

        const auto row = readRawRow(file(), kSqlDefault, name);
        // The checks below dereference both the row and its bytes, so the test has to stop here if
        // either is absent.
        ASSERT_TRUE(row && row->chunk);
        EXPECT_EQ(row->isEncrypted, 1);
        EXPECT_EQ(row->isCompressed, 0);
        // The size column keeps the plain length, not the length of the encrypted bytes.
        EXPECT_EQ(row->originalSize, static_cast<std::int64_t>(size));
        EXPECT_EQ(row->chunk->size(), (size / 16 + 1) * 16 + 4);
        // The comparison works because `encrypt` gives the same bytes for the same input and key.
        // A random part per chunk would break it.
        EXPECT_EQ(*row->chunk, foundation::encrypt(plain, chunkKeyMaterial()));
        EXPECT_EQ(store.loadChunk(name, kSqlDefault), plain);
    }
}

// Compressed is a label and not a request. The store keeps the caller's bytes, records the flag
// and returns them unchanged, so compressing and expanding are the caller's work.
TEST_F(SqlStorageTest, PlainAndCompressedChunksAreStoredAsGiven) {
    SqlStorage store(file(), Mode::Create, false);
    store.write("plain", bytesOf("abc"), {}, kSqlDefault);
    store.write("compressed", bytesOf("abc"), Option::Compressed, kSqlDefault);
    store.write("empty", DataBuffer{}, {}, kSqlDefault);

    const auto compressed = readRawRow(file(), kSqlDefault, "compressed");
    ASSERT_TRUE(compressed);
    EXPECT_EQ(compressed->isCompressed, 1);
    EXPECT_EQ(compressed->chunk, bytesOf("abc"));
    EXPECT_EQ(readRawRow(file(), kSqlDefault, "plain")->chunk, bytesOf("abc"));
    EXPECT_EQ(readRawRow(file(), kSqlDefault, "empty")->chunk, DataBuffer{}) << "an empty chunk is not NULL";
    EXPECT_EQ(store.loadChunk("compressed", kSqlDefault), bytesOf("abc"));
    // An empty chunk loads as an empty buffer, which differs from the nullopt of a chunk that is
    // not there.
    EXPECT_EQ(store.loadChunk("empty", kSqlDefault), DataBuffer{});
}

// The key under which every project so far was saved: changing it makes their encrypted chunks
// unreadable, which this pins.
TEST_F(SqlStorageTest, TheDefaultChunkKeyStaysTheSame) {
    // Another test in the same process may have set a key, so the default is put back before
    // anything is written.
    resetChunkKeyMaterial();
    SqlStorage store(file(), Mode::Create, false);
    store.write("pinned", bytesOf("0123456789abcdef"), Option::Encrypted, kSqlDefault);
    const auto row = readRawRow(file(), kSqlDefault, "pinned");
    ASSERT_TRUE(row && row->chunk);
    std::string hex;
    // Writes each byte as two digits, the high half first, so 0x9c becomes "9c".
    for (const std::uint8_t byte : *row->chunk) {
        static constexpr char digits[] = "0123456789abcdef";
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    // The 16 bytes given become 36, which is 72 digits: 32 bytes of cipher blocks on the first two
    // lines and the four closing bytes on the third.
    EXPECT_EQ(hex, "9cabf55a914bd6d572c0e572c484e780"
                   "21d782ec6cca8000c90b968bd8e7e029"
                   "10000000");
}

TEST_F(SqlStorageTest, TheChunkKeyIsASettingThatWritingAndReadingBothUse) {
    ChunkKeyMaterial other{};
    // Gives 1, 8, 15 and so on, a key whose bytes differ from one another, so that mixing up their
    // order would show as well.
    for (std::size_t i = 0; i < other.size(); ++i) {
        other[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    const DataBuffer plain = bytesOf("settings travel with the program");
    SqlStorage store(file(), Mode::Create, false);
    // `write` takes its buffer over, so it is given a copy and `plain` stays for the comparisons.
    store.write("default", DataBuffer(plain), Option::Encrypted, kSqlDefault);

    // What depends on the other key is done and kept in locals before the reset, and checked after
    // it. A failing ASSERT leaves the test at once and would otherwise leave the wrong key set for
    // the tests that follow.
    setChunkKeyMaterial(other);
    store.write("other", DataBuffer(plain), Option::Encrypted, kSqlDefault);
    const auto underOther = readRawRow(file(), kSqlDefault, "other");
    const std::optional<DataBuffer> otherRead = store.loadChunk("other", kSqlDefault);
    const std::optional<DataBuffer> defaultReadUnderOther = store.loadChunk("default", kSqlDefault);
    resetChunkKeyMaterial();

    ASSERT_TRUE(underOther && underOther->chunk);
    EXPECT_EQ(*underOther->chunk, foundation::encrypt(plain, other));
    EXPECT_EQ(otherRead, plain);
    // With the wrong key the load may give nothing or other bytes. Either will do here, as long as
    // the original does not come back.
    EXPECT_NE(defaultReadUnderOther, plain) << "the key in use must be the setting's";
    // The same open store reads the chunk again after the reset, so the key is looked up at each
    // use and not fixed when the store is opened.
    EXPECT_EQ(store.loadChunk("default", kSqlDefault), plain);
}

TEST_F(SqlStorageTest, WriteTakesTheBufferAndWriteCopyLeavesIt) {
    SqlStorage store(file(), Mode::Create, false);
    DataBuffer taken = bytesOf("taken");
    DataBuffer kept = bytesOf("kept");
    store.write("a", std::move(taken), {}, kSqlDefault);
    store.writeCopy("b", kept, {}, kSqlDefault);
    // The store must really empty the buffer. Callers can tell from it whether the write took
    // their data, as the read-only test below relies on.
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(kept, bytesOf("kept"));
    EXPECT_EQ(store.loadChunk("a", kSqlDefault), bytesOf("taken"));
    EXPECT_EQ(store.loadChunk("b", kSqlDefault), bytesOf("kept"));
}

// With markers on, `remove` sets a flag on the row and keeps its content. `loadChunk` honours the
// flag, but `contains` and `names` go by rows and still report the chunk, so a caller who needs a
// live chunk must not rely on them.
TEST_F(SqlStorageTest, DeletionMarkersHideAChunkUntilItIsRestored) {
    SqlStorage store(file(), Mode::Create, true);
    store.write("live", bytesOf("bytes"), Option::Encrypted, kSqlDefault);

    store.remove("live", kSqlDefault);
    const auto marked = readRawRow(file(), kSqlDefault, "live");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->isDeleted, 1);
    EXPECT_EQ(marked->originalSize, 5) << "the bytes stay for a restore";
    EXPECT_EQ(store.loadChunk("live", kSqlDefault), std::nullopt);
    EXPECT_TRUE(store.contains("live", kSqlDefault));
    EXPECT_EQ(store.names(kSqlDefault), Strings{"live"});

    store.restore("live", kSqlDefault);
    EXPECT_EQ(store.loadChunk("live", kSqlDefault), bytesOf("bytes"));

    // Removing a name that has no row adds one that is nothing but a marker, with size and bytes
    // both NULL. The deletion is thus recorded even where there was nothing to delete.
    store.remove("elsewhere", kSqlDefault);
    const auto bare = readRawRow(file(), kSqlDefault, "elsewhere");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->isDeleted, 1);
    EXPECT_EQ(bare->originalSize, std::nullopt);
    EXPECT_EQ(bare->chunk, std::nullopt);

    // Restoring needs a row to unmark. For a name without one it does nothing in this mode, and
    // raises no error.
    store.restore("absent", kSqlDefault);
    EXPECT_FALSE(store.contains("absent", kSqlDefault));

    store.write("elsewhere", bytesOf("new"), {}, kSqlDefault);
    EXPECT_EQ(readRawRow(file(), kSqlDefault, "elsewhere")->isDeleted, 0) << "a write replaces the marker";
    EXPECT_EQ(store.loadChunk("elsewhere", kSqlDefault), bytesOf("new"));
}

// With markers off, the two calls change rows themselves: `remove` deletes one and `restore`
// inserts one. This is the reverse of the marker mode, where `remove` may add a row and `restore`
// does not.
TEST_F(SqlStorageTest, WithoutMarkersRemoveDeletesAndRestoreAddsABareRow) {
    SqlStorage store(file(), Mode::Create, false);
    store.write("gone", bytesOf("x"), {}, kSqlDefault);
    store.remove("gone", kSqlDefault);
    EXPECT_EQ(readRawRow(file(), kSqlDefault, "gone"), std::nullopt);
    // There is no row to delete, which is not an error.
    store.remove("never there", kSqlDefault);

    store.restore("bare", kSqlDefault);
    // The inserted row has no content, yet it loads as an empty buffer and not as nullopt. A
    // second restore of the same name raises an error, since the row is already there.
    EXPECT_EQ(store.loadChunk("bare", kSqlDefault), DataBuffer{});
    EXPECT_EQ(errorOf<Storage::Error>([&] { store.restore("bare", kSqlDefault); }),
              Storage::Error::RemoveFailed);
}

// Each kind of damage gives nullopt, the same answer as for a chunk that does not exist, and no
// exception.
TEST_F(SqlStorageTest, ChunksWhoseStoredBytesDoNotCheckOutReadAsEmpty) {
    SqlStorage store(file(), Mode::Create, false);
    store.write("resized", bytesOf("sixteen bytes..."), {}, kSqlDefault);
    store.write("short", bytesOf("secret"), Option::Encrypted, kSqlDefault);
    store.write("long", bytesOf("secret"), Option::Encrypted, kSqlDefault);
    store.write("misaligned", bytesOf("secret"), Option::Encrypted, kSqlDefault);
    // "resized" claims 99 bytes and has 16, "short" has fewer bytes than the four that close an
    // encrypted chunk, "long" ends in a length far beyond its one block, and "misaligned" has 21
    // bytes before the closing four, which is no multiple of 16. The store is open meanwhile, so
    // the loads below must go to the file and not to remembered values.
    test::executeRaw(file(),
                     "UPDATE _default SET originalSize=99 WHERE name='resized';"
                     "UPDATE _default SET chunk=x'0102' WHERE name='short';"
                     "UPDATE _default SET chunk=zeroblob(16) || x'ffffff7f' WHERE name='long';"
                     "UPDATE _default SET chunk=zeroblob(21) || x'06000000' WHERE name='misaligned';");
    for (const char* name : {"resized", "short", "long", "misaligned"}) {
        EXPECT_EQ(store.loadChunk(name, kSqlDefault), std::nullopt) << name;
    }
}

TEST_F(SqlStorageTest, ClearKeepsTheVersionAndAnEmptyDefaultTable) {
    SqlStorage store(file(), Mode::Create, false);
    store.createTable("asset_info");
    store.createTable("asset_content");
    store.write("a", bytesOf("1"), {}, kSqlDefault);
    store.write("b", bytesOf("2"), {}, "asset_info");
    // The tables come in the order they were created, not by name: "asset_info" is ahead of
    // "asset_content".
    EXPECT_EQ(store.tables(), (Strings{"_default", "asset_info", "asset_content"}));
    EXPECT_FALSE(store.isEmpty());
    EXPECT_EQ(store.loadChunk("b", "asset_info"), bytesOf("2"));

    // Clearing drops the other tables and leaves the default one in place without rows. The
    // version row has to survive, or the file could not be opened for writing again.
    store.clear();
    EXPECT_EQ(store.tables(), Strings{kSqlDefault});
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(store.loadChunk("b", "asset_info"), std::nullopt) << "a dropped table reads as no chunk";
    EXPECT_EQ(store.loadChunk("a", kSqlDefault), std::nullopt);
    EXPECT_EQ(test::queryRaw(file(), "SELECT value FROM _metadata WHERE name='version';"), Strings{"1"});
}

// `isEmpty` asks for rows, not for live chunks. A store holding one marker still carries
// information, namely that a chunk is deleted, and must not be treated as empty.
TEST_F(SqlStorageTest, AMarkerRowCountsAsContent) {
    SqlStorage store(file(), Mode::Create, true);
    store.remove("masked", kSqlDefault);
    EXPECT_FALSE(store.isEmpty());
}

TEST_F(SqlStorageTest, TablesListsOnlyChunkTables) {
    { SqlStorage store(file(), Mode::Create, false); }
    // AUTOINCREMENT makes SQLite add its own table `sqlite_sequence`, which must stay out of the
    // list, as `_metadata` does. "counters" is listed although it lacks the chunk columns, so
    // being listed does not mean that a table can be read as chunks.
    test::executeRaw(file(), "CREATE TABLE counters(id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER);"
                             "INSERT INTO counters(n) VALUES (1);");
    SqlStorage store(file(), Mode::OpenExisting, false);
    EXPECT_EQ(store.tables(), (Strings{"_default", "counters"}));
}

TEST_F(SqlStorageTest, ForEachChunkReportsEachRowWithoutItsBytes) {
    SqlStorage store(file(), Mode::Create, true);
    store.write("both", bytesOf("12345"), Storage::Options(Option::Compressed) | Option::Encrypted,
                kSqlDefault);
    store.write("plain", bytesOf("12"), {}, kSqlDefault);
    store.remove("marker", kSqlDefault);

    // Holds the callback's arguments in a form that can be compared, with the options as their raw
    // bits.
    struct Seen {
        std::string name;
        std::int64_t size;
        std::uint32_t options;
        bool deleted;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    store.forEachChunk(
        [&](Storage::Metadata&& metadata, Storage::Options options, bool deleted) {
            seen.push_back({metadata.name, metadata.originalSize, options.bits(), deleted});
        },
        kSqlDefault);
    // Options 3 is both flags together, so Compressed and Encrypted are the two lowest bits. The
    // size of "both" is 5, its plain length, although more bytes are stored. The marker's size
    // column is NULL and is reported as 0.
    EXPECT_EQ(seen,
              (std::vector<Seen>{{"both", 5, 3, false}, {"plain", 2, 0, false}, {"marker", 0, 0, true}}));
}

// The manager's copy loops read chunks while they walk a table; a callback may even walk the
// same table again.
TEST_F(SqlStorageTest, AWalkMayReadAndWalkTheSameTableFromItsCallback) {
    SqlStorage store(file(), Mode::Create, false);
    store.write("a", bytesOf("1"), {}, kSqlDefault);
    store.write("b", bytesOf("22"), {}, kSqlDefault);
    Strings seen;
    // The outer walk is still in the middle of its rows when the callback loads chunks and starts
    // a second walk. Sharing one prepared statement between the two would reset the outer one and
    // lose its place.
    store.forEachChunk(
        [&](Storage::Metadata&& outer, Storage::Options, bool) {
            store.forEachChunk(
                [&](Storage::Metadata&& inner, Storage::Options, bool) {
                    const auto bytes = store.loadChunk(inner.name, kSqlDefault);
                    seen.push_back(outer.name + inner.name + std::string(bytes->begin(), bytes->end()));
                },
                kSqlDefault);
        },
        kSqlDefault);
    // While the outer walk is at "a" the inner one passes both rows, giving "aa1" and "ab22"; then
    // the outer moves to "b" and the inner starts over.
    EXPECT_EQ(seen, (Strings{"aa1", "ab22", "ba1", "bb22"}));
    // SQLite refuses to drop a table while a statement is still reading it, so this also shows
    // that both walks have released theirs. The default table can be dropped like another and is
    // not made again at once.
    store.dropTable(kSqlDefault);
    EXPECT_EQ(store.tables(), Strings{});
}

TEST_F(SqlStorageTest, AReadOnlyStoreIgnoresEveryWrite) {
    {
        SqlStorage store(file(), Mode::Create, false);
        store.write("kept", bytesOf("old"), {}, kSqlDefault);
    }
    // The bytes are taken after the writing store has closed, so that closing it cannot be what
    // changes the file.
    const DataBuffer before = test::readFileBytes(file());
    SqlStorage store(file(), Mode::ReadOnly, true);
    DataBuffer buffer = bytesOf("new");
    // Writes in this mode are ignored without an exception. The untouched buffer is the one sign
    // the caller gets that nothing was stored.
    store.write("kept", std::move(buffer), {}, kSqlDefault);
    EXPECT_EQ(buffer, bytesOf("new")) << "an ignored write leaves the caller's buffer";
    store.writeCopy("other", bytesOf("new"), {}, kSqlDefault);
    store.remove("kept", kSqlDefault);
    store.restore("kept", kSqlDefault);
    store.createTable("extra");
    store.dropTable(kSqlDefault);
    store.deleteAll(kSqlDefault);
    store.clear();
    EXPECT_EQ(store.loadChunk("kept", kSqlDefault), bytesOf("old"));
    // Comparing the whole file catches changes that no chunk would show, such as an altered header
    // or a new table.
    EXPECT_EQ(test::readFileBytes(file()), before);
}

// A missing table is the simplest way to make SQLite fail. Most operations report SqlFailed and
// `restore` reports RemoveFailed, while `loadChunk` and `tableExists` raise nothing and answer
// that there is none.
TEST_F(SqlStorageTest, SqlFailuresBecomeTheOperationsError) {
    SqlStorage store(file(), Mode::Create, false);
    using E = Storage::Error;
    EXPECT_EQ(errorOf<E>([&] { (void)store.names("missing"); }), E::SqlFailed);
    EXPECT_EQ(errorOf<E>([&] { (void)store.contains("a", "missing"); }), E::SqlFailed);
    EXPECT_EQ(errorOf<E>([&] { store.write("a", bytesOf("x"), {}, "missing"); }), E::SqlFailed);
    EXPECT_EQ(errorOf<E>([&] { store.dropTable("missing"); }), E::SqlFailed);
    // The callback accepts whatever it is given and does nothing, since the walk has to fail
    // before its first row.
    EXPECT_EQ(errorOf<E>([&] { store.forEachChunk([](auto&&...) {}, "missing"); }), E::SqlFailed);
    EXPECT_EQ(errorOf<E>([&] { store.restore("a", "missing"); }), E::RemoveFailed);
    EXPECT_EQ(store.loadChunk("a", "missing"), std::nullopt);
    EXPECT_FALSE(store.tableExists("missing"));
    // The text is what the journal and the user see of a failed save: the operation, the file
    // and SQLite's own words.
    try {
        (void)store.names("missing");
        // Without this the test would pass if `names` returned normally, because the checks are
        // all in the handler.
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& exception) {
        const std::string text = exception.what();
        // Searched for as parts, so that text around the operation, the path and SQLite's message
        // may change freely.
        EXPECT_NE(text.find("Listing chunks failed in '" + file().string() + "'"), std::string::npos) << text;
        EXPECT_NE(text.find("no such table"), std::string::npos) << text;
    }
}

// Names that would change a statement if they reached SQL as they are.
const char* const kHostileNames[] = {
    "x; DROP TABLE _metadata",
    "_default; DELETE FROM _default",
    "a\"b",
    "t\" (x); DROP TABLE _default; --",
    "",
    "1abc",
    "two words",
    "name\n",
};

// A table name cannot be bound as a parameter and has to be put into the statement's text, so each
// operation must check it first. The errors are those of a failed statement: RemoveFailed for
// `remove` and `restore`, nullopt for `loadChunk`, SqlFailed for the others.
TEST_F(SqlStorageTest, TableNamesThatAreNotPlainAreRefusedBeforeReachingSql) {
    SqlStorage store(file(), Mode::Create, true);
    store.write("survivor", bytesOf("x"), {}, kSqlDefault);
    using E = Storage::Error;
    for (const std::string table : kHostileNames) {
        SCOPED_TRACE(table);
        EXPECT_EQ(errorOf<E>([&] { store.createTable(table); }), E::SqlFailed);
        EXPECT_EQ(errorOf<E>([&] { store.write("a", bytesOf("x"), {}, table); }), E::SqlFailed);
        EXPECT_EQ(errorOf<E>([&] { (void)store.names(table); }), E::SqlFailed);
        EXPECT_EQ(errorOf<E>([&] { store.dropTable(table); }), E::SqlFailed);
        EXPECT_EQ(errorOf<E>([&] { store.deleteAll(table); }), E::SqlFailed);
        EXPECT_EQ(errorOf<E>([&] { store.remove("a", table); }), E::RemoveFailed);
        EXPECT_EQ(errorOf<E>([&] { store.restore("a", table); }), E::RemoveFailed);
        EXPECT_EQ(store.loadChunk("a", table), std::nullopt);
    }
    // Errors alone would not prove that no part of a name was run. The table list and the earlier
    // chunk show that nothing was dropped, deleted or added.
    EXPECT_EQ(store.tables(), Strings{kSqlDefault});
    EXPECT_EQ(store.loadChunk("survivor", kSqlDefault), bytesOf("x"));
}

TEST_F(SqlStorageTest, AFileWithAHostileTableNameCannotChangeAStatement) {
    { SqlStorage store(file(), Mode::Create, false); }
    // Inside a quoted SQL name a doubled quote stands for one, so the table is really called
    // evil"(name); DROP TABLE _default; -- and the file itself holds that name.
    const std::string hostile = "evil\"\"(name); DROP TABLE _default; --";
    test::executeRaw(file(), "CREATE TABLE \"" + hostile + "\"(name TEXT);");
    SqlStorage store(file(), Mode::OpenExisting, false);
    // Stops the test unless the second table is listed, because the next line indexes it.
    ASSERT_EQ(store.tables().size(), 2u);
    const std::string listed = store.tables()[1];
    // A name that comes from the file is checked like one from a caller. Being listed by `tables`
    // does not make it usable.
    EXPECT_EQ(errorOf<Storage::Error>([&] { (void)store.names(listed); }), Storage::Error::SqlFailed);
    // Clearing has to drop each listed table and so meets this name. It fails with an error
    // instead of running what the name contains, and the default table is still there afterwards.
    EXPECT_EQ(errorOf<Storage::Error>([&] { store.clear(); }), Storage::Error::SqlFailed);
    EXPECT_TRUE(store.tableExists(kSqlDefault));
}

// These names pass the check for plain ones but are reserved words, so they work in a statement
// only when quoted. The check and the quoting are both needed.
TEST_F(SqlStorageTest, PlainNamesThatAreSqlKeywordsWork) {
    SqlStorage store(file(), Mode::Create, false);
    for (const std::string table : {"select", "table", "order"}) {
        store.createTable(table);
        store.write("a", bytesOf(table), {}, table);
        EXPECT_EQ(store.loadChunk("a", table), bytesOf(table));
        store.dropTable(table);
    }
    EXPECT_EQ(store.tables(), Strings{kSqlDefault});
}

// A copy of several steps tells its share after each step, and ends, throwing, once told to; an
// interrupted connection ends the statement under way, and runs the later ones.
TEST_F(SqlStorageTest, ACopyAndTheStatementsOfAConnectionEndWhenTheyAreToldTo) {
    {
        SqlStorage store(file(), Mode::Create, false);
        // One transaction around the 30 writes makes one commit instead of 30, and the file ends
        // up large enough, at 15 MB, for its copy to take several steps.
        store.runAsOneTransaction([&] {
            for (std::uint32_t i = 0; i < 30; ++i) {
                store.write("part" + std::to_string(i), test::patternBytes(500000, i), {}, kSqlDefault);
            }
        });
    }
    SqlStorage store(file(), Mode::OpenExisting, false);
    std::vector<double> shares;
    // The callback's result decides whether the copy goes on: true continues, false ends it.
    store.copyTo(file("whole.slnx"), [&](double share) {
        shares.push_back(share);
        return true;
    });
    ASSERT_GE(shares.size(), 3u) << "a copy of 15 MB in one step";
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_GT(shares.front(), 0.0);
    // The share is told while work is left, so the last one stays below 1. Code showing progress
    // has to take the return of `copyTo` as the end.
    EXPECT_LT(shares.back(), 1.0);
    EXPECT_TRUE(SqlStorage(file("whole.slnx"), Mode::ReadOnly, false).isIntact());

    int steps = 0;
    // The first call makes `steps` 1 and lets the copy go on; the second makes it 2 and returns
    // false, which surfaces as SqlFailed.
    EXPECT_EQ(errorOf<Storage::Error>([&] {
                  store.copyTo(file("ended.slnx"), [&](double) { return ++steps < 2; });
              }),
              Storage::Error::SqlFailed);
    EXPECT_EQ(steps, 2) << "the copy went on after it was told to end";

    // Interrupted in the middle of a walk of the chunks, the walk fails at its next row; the
    // statements after it run as before.
    int walked = 0;
    // The callback interrupts the walk at its fifth row and returns normally, so the error has to
    // come from fetching the sixth.
    EXPECT_EQ(errorOf<Storage::Error>([&] {
                  store.forEachChunk(
                      [&](Storage::Metadata&&, Storage::Options, bool) {
                          if (++walked == 5) {
                              store.interrupt();
                          }
                      },
                      kSqlDefault);
              }),
              Storage::Error::SqlFailed);
    EXPECT_EQ(walked, 5) << "the walk went on after it was interrupted";
    // An interrupt applies to the statements running at that moment and does not stick to the
    // connection. A full check and a load both succeed on the same store, with no reset in
    // between.
    EXPECT_TRUE(store.isIntact());
    EXPECT_EQ(store.loadChunk("part3", kSqlDefault), test::patternBytes(500000, 3));
}

// A chunk goes into another store with its bytes and options as stored, a piece at a time: a
// large one is asked between its pieces and, told to end, leaves the transaction it ran in
// without the chunk. A row that holds no live, whole chunk is not carried on.
TEST_F(SqlStorageTest, AChunkIsCopiedAsStoredAPieceAtATimeAndEndsWhenTold) {
    constexpr std::size_t kLarge = 18u << 20;
    {
        SqlStorage source(file(), Mode::Create, false);
        source.write("large", test::patternBytes(kLarge, 7), {}, kSqlDefault);
        source.write("compressed", bytesOf("abc"), Option::Compressed, kSqlDefault);
        source.write("secret", bytesOf("secret"), Option::Encrypted, kSqlDefault);
        source.write("empty", DataBuffer{}, {}, kSqlDefault);
        source.write("resized", bytesOf("sixteen bytes..."), {}, kSqlDefault);
        source.write("short", bytesOf("secret"), Option::Encrypted, kSqlDefault);
        source.write("gone", bytesOf("gone"), {}, kSqlDefault);
    }
    // Damages three rows after the source store has closed: a size that does not match, an
    // encrypted chunk too short to be one, and a deletion flag on a sound chunk.
    test::executeRaw(file(), "UPDATE _default SET originalSize=99 WHERE name='resized';"
                             "UPDATE _default SET chunk=x'0102' WHERE name='short';"
                             "UPDATE _default SET isDeleted=1 WHERE name='gone';");
    const SqlStorage source(file(), Mode::ReadOnly, false);
    SqlStorage target(file("target.slnx"), Mode::Create, false);

    int asked = 0;
    // The callback is true on each call and serves to count how often the copy asks between
    // pieces.
    EXPECT_TRUE(source.copyChunkTo(target, "large", kSqlDefault, [&] { return ++asked > 0; }));
    EXPECT_GE(asked, 4) << "18 MB copied in fewer than four pieces";
    EXPECT_EQ(target.loadChunk("large", kSqlDefault), test::patternBytes(kLarge, 7));

    const struct {
        const char* name;
        // The return value of the copy. It is false for a chunk that was not carried over, which
        // is not raised as an error.
        bool copied;
        std::optional<DataBuffer> read;
    } cases[] = {
        {"compressed", true, bytesOf("abc")}, {"secret", true, bytesOf("secret")},
        {"empty", true, DataBuffer{}},        {"resized", false, std::nullopt},
        {"short", false, std::nullopt},       {"gone", false, std::nullopt},
        {"missing", false, std::nullopt},
    };
    for (const auto& chunk : cases) {
        SCOPED_TRACE(chunk.name);
        EXPECT_EQ(source.copyChunkTo(target, chunk.name, kSqlDefault), chunk.copied);
        // "secret" is readable in the target although its bytes were copied still encrypted,
        // because both stores use the same key setting. For the refused chunks the target has
        // nothing to load, so no partial row was left behind.
        EXPECT_EQ(target.loadChunk(chunk.name, kSqlDefault), chunk.read);
    }
    const auto compressed = readRawRow(file("target.slnx"), kSqlDefault, "compressed");
    ASSERT_TRUE(compressed);
    EXPECT_EQ(compressed->isCompressed, 1);
    EXPECT_EQ(readRawRow(file("target.slnx"), kSqlDefault, "secret")->isEncrypted, 1);

    // Told to end after its second piece, the copy throws there, and the transaction around it
    // keeps nothing of the chunk.
    target.write("large", bytesOf("before"), {}, kSqlDefault);
    // The counter still holds the calls of the first copy. Without the reset, `++asked < 2` would
    // be false at the first question and the copy would end a piece too early.
    asked = 0;
    // The target already has a "large" chunk, so the copy is replacing a row when it stops. The
    // exception leaves `runAsOneTransaction`, which rolls back, and the old bytes have to return
    // in place of a half-written chunk.
    EXPECT_EQ(errorOf<Storage::Error>([&] {
                  target.runAsOneTransaction([&] {
                      static_cast<void>(source.copyChunkTo(target, "large", kSqlDefault, [&] { return ++asked < 2; }));
                  });
              }),
              Storage::Error::SqlFailed);
    EXPECT_EQ(asked, 2) << "the copy went on after it was told to end";
    EXPECT_EQ(target.loadChunk("large", kSqlDefault), bytesOf("before"));
    EXPECT_TRUE(target.isIntact());
}

} // namespace
} // namespace quorin::dawn
