#include "io/SqlStorage.h"

#include "io/ChunkKey.h"
#include "io/StorageManager.h"

#include "foundation/buffer/BufferCipher.h"
#include "foundation/diagnostics/Log.h"

#include <SQLiteCpp/Backup.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

using StorageException = Storage::Exception;
using ManagerException = StorageManager::Exception;

constexpr std::size_t kMaxTableNameLength = 128;

// Column list of a chunk table; part of the file format.
constexpr const char* kChunkColumns = "(name TEXT NOT NULL PRIMARY KEY,isCompressed BOOLEAN DEFAULT 0,"
                                      "isEncrypted BOOLEAN DEFAULT 0,isDeleted BOOLEAN DEFAULT 0,"
                                      "originalSize INTEGER,chunk BLOB);";

// The table name as a quoted SQL identifier, after checking that it is a plain name. A name
// that is not is logged and refused with `error`.
std::string quoted(const std::string& table, Storage::Error error) {
    if (!SqlStorage::isPlainName(table)) {
        const std::string reason =
            "Refused the table name '" + SqlStorage::printable(table) + "': not a plain name";
        QUORIN_LOG(reason);
        throw StorageException(error, reason);
    }
    return '"' + table + '"';
}

int optionBit(Storage::Options options, Storage::Option option) {
    return options.has(option) ? 1 : 0;
}

// Runs one operation's SQLite work, turning SQLite's exception into the operation's error after
// logging SQLite's message with the file and the operation.
template <typename Work>
auto guarded(const fs::path& file, const char* operation, Storage::Error error, Work&& work) {
    try {
        return work();
    } catch (const SQLite::Exception& exception) {
        const std::string reason =
            std::string(operation) + " failed in '" + file.string() + "': " + exception.what();
        QUORIN_LOG(reason);
        throw StorageException(error, reason);
    }
}

[[noreturn]] void refuseFile(const fs::path& file, const std::string& reason,
                             StorageManager::Error error = StorageManager::Error::ProjectUnavailable) {
    const std::string message = "Cannot open '" + file.string() + "' as a project file: " + reason;
    QUORIN_LOG(message);
    throw ManagerException(error, message);
}

int openFlags(SqlStorage::Mode mode) {
    switch (mode) {
    case SqlStorage::Mode::OpenExisting:
        return SQLite::OPEN_READWRITE;
    case SqlStorage::Mode::Create:
        return SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE;
    case SqlStorage::Mode::ReadOnly:
        break;
    }
    return SQLite::OPEN_READONLY;
}

// SQLite stores a null pointer as NULL rather than as an empty blob, so empty chunks bind this.
constexpr std::uint8_t kEmptyBlob = 0;

// SQLite's own file layer takes names of at most 512 bytes (its limit, not the system's): a project
// in a deeply nested folder has a longer one. The layer "solvane-long-names" is SQLite's own with
// room for every name the system takes; a file whose name is too long for the default is opened
// through it. Its calls go on to the default layer, which opens, locks and removes the files.
// That layer makes a journal beside a file only within its own limit, so such a file keeps its
// journal in memory: those are project files, which a save only ever writes as a new file that a
// rename then puts in place, so that a crash half-way costs the new file alone.
class LongNames {
public:
    static LongNames& instance() {
        static LongNames names;
        return names;
    }

    static void keepJournalInMemory(SQLite::Database& database) { database.exec("PRAGMA journal_mode=MEMORY"); }

    // The layer to open `path` with: null for SQLite's default, which takes the name.
    [[nodiscard]] const char* layerFor(const fs::path& path) const {
        std::error_code error;
        const std::size_t length = fs::absolute(path, error).string().size();
        return length + kCompanionRoom < static_cast<std::size_t>(m_system->mxPathname) ? nullptr : kName;
    }

private:
    static constexpr const char* kName = "solvane-long-names";
    // SQLite keeps its journal beside a file, under the file's name and "-journal".
    static constexpr std::size_t kCompanionRoom = 10;

    LongNames() : m_system(sqlite3_vfs_find(nullptr)), m_layer(*m_system) {
        m_layer.zName = kName;
        m_layer.mxPathname = PATH_MAX;
        m_layer.pNext = nullptr;
        // The default layer's own calls are given the default layer, whose buffers fit its limit.
        m_layer.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
            sqlite3_vfs* system = instance().m_system;
            return system->xOpen(system, name, file, flags, outFlags);
        };
        m_layer.xDelete = [](sqlite3_vfs*, const char* name, int syncFolder) {
            sqlite3_vfs* system = instance().m_system;
            return system->xDelete(system, name, syncFolder);
        };
        m_layer.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* result) {
            sqlite3_vfs* system = instance().m_system;
            return system->xAccess(system, name, flags, result);
        };
        m_layer.xFullPathname = &fullName;
        sqlite3_vfs_register(&m_layer, 0);
    }

    // The name without links, as the default layer gives it, so that a journal lies beside the
    // file itself: the file's own real path, or its folder's with its name when it is not made yet.
    static int fullName(sqlite3_vfs*, const char* name, int size, char* out) {
        const fs::path given(name);
        std::string full;
        if (char* real = ::realpath(name, nullptr)) {
            full = real;
            std::free(real);
        } else if (char* folder = ::realpath(given.has_parent_path() ? given.parent_path().c_str() : ".", nullptr)) {
            full = std::string(folder) + "/" + given.filename().string();
            std::free(folder);
        } else {
            std::error_code error;
            full = fs::absolute(given, error).lexically_normal().string();
        }
        if (full.size() + 1 > static_cast<std::size_t>(size)) {
            return SQLITE_CANTOPEN;
        }
        std::memcpy(out, full.c_str(), full.size() + 1);
        return SQLITE_OK;
    }

    sqlite3_vfs* m_system;
    sqlite3_vfs m_layer;
};

} // namespace

// Statements stay prepared between calls and are lent out for one use at a time. A statement
// that is in use when the same SQL is asked for again (a walk whose callback walks the same
// table) is not shared: the second use gets a statement of its own.
class SqlStorage::StatementCache {
    struct Entry {
        std::unique_ptr<SQLite::Statement> statement;
        bool busy = false;
    };

public:
    // One use of a statement: reset and unbound when it ends, so that it holds no lock.
    class Lease {
    public:
        Lease(SQLite::Database& database, StatementCache& cache, const std::string& sql) {
            Entry& entry = cache.m_entries[sql];
            if (entry.busy) {
                m_own = std::make_unique<SQLite::Statement>(database, sql);
                m_statement = m_own.get();
                return;
            }
            if (!entry.statement) {
                entry.statement = std::make_unique<SQLite::Statement>(database, sql);
            }
            entry.busy = true;
            m_entry = &entry;
            m_statement = entry.statement.get();
        }
        ~Lease() {
            if (m_entry == nullptr) {
                return;
            }
            // A failed step was reported where it happened; resetting only repeats its code.
            m_statement->tryReset();
            try {
                m_statement->clearBindings();
            } catch (const SQLite::Exception&) {
                m_entry->statement.reset(); // not reused; prepared afresh next time
            }
            m_entry->busy = false;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        SQLite::Statement* operator->() const { return m_statement; }
        SQLite::Statement& operator*() const { return *m_statement; }

    private:
        Entry* m_entry = nullptr;
        std::unique_ptr<SQLite::Statement> m_own;
        SQLite::Statement* m_statement = nullptr;
    };

    [[nodiscard]] Lease lease(SQLite::Database& database, const std::string& sql) {
        return Lease(database, *this, sql);
    }

private:
    // Elements of an unordered map keep their place when it grows, so leases may point at them.
    std::unordered_map<std::string, Entry> m_entries;
};

std::string SqlStorage::printable(std::string_view text) {
    std::string result;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result += (byte >= 0x20 && byte < 0x7f) ? c : '?';
    }
    return result;
}

bool SqlStorage::isPlainName(std::string_view table) {
    if (table.empty() || table.size() > kMaxTableNameLength) {
        return false;
    }
    const auto isLetter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    const auto isDigit = [](char c) {
        return c >= '0' && c <= '9';
    };
    if (!isLetter(table.front())) {
        return false;
    }
    return std::all_of(table.begin(), table.end(), [&](char c) { return isLetter(c) || isDigit(c); });
}

SqlStorage::SqlStorage(const fs::path& path, Mode mode, bool keepDeletionMarkers)
    : m_statements(std::make_unique<StatementCache>()), m_path(path),
      m_keepDeletionMarkers(keepDeletionMarkers), m_mode(mode) {
    if (mode == Mode::OpenExisting && !fs::exists(path)) {
        refuseFile(path, "the file does not exist");
    }
    try {
        const char* layer = LongNames::instance().layerFor(path);
        m_database = std::make_unique<SQLite::Database>(path.c_str(), openFlags(mode), 0, layer);
        if (layer != nullptr) {
            LongNames::keepJournalInMemory(*m_database);
        }
    } catch (const SQLite::Exception& exception) {
        refuseFile(path, exception.what());
    }
    if (mode == Mode::ReadOnly) {
        return;
    }
    try {
        prepareForWriting();
    } catch (const SQLite::Exception& exception) {
        refuseFile(path, exception.what());
    }
}

SqlStorage::~SqlStorage() = default;

// Checks the version, then sets up the connection. An empty file becomes a chunk store of the
// current version; a file written by a later program, a database of another kind and a damaged
// file are refused before anything is written to them. An existing chunk store is not written
// at all: opening a project must leave its bytes and time as they were, and a file the user may
// only read must still open. (The auto-vacuum mode takes effect only on a file without tables,
// and setting it writes the file's header, so it is set for a new file only.)
void SqlStorage::prepareForWriting() {
    const bool isNew = !m_database->tableExists(metadataTable);
    if (isNew) {
        SQLite::Statement anyTable(*m_database, "SELECT count(*) FROM sqlite_master WHERE type = 'table';");
        anyTable.executeStep();
        if (anyTable.getColumn(0).getInt64() != 0) {
            refuseFile(m_path, "a database of another kind (no \"_metadata\" table)");
        }
    } else {
        checkVersion();
    }
    m_database->exec("PRAGMA foreign_keys = ON");
    if (isNew) {
        m_database->exec("PRAGMA auto_vacuum = FULL");
        initialise();
    }
}

void SqlStorage::checkVersion() const {
    SQLite::Statement query(*m_database, "SELECT value FROM " + metadataTable + " WHERE name='version';");
    if (!query.executeStep()) {
        refuseFile(m_path, "no version row", StorageManager::Error::NoVersion);
    }
    const std::int64_t version = query.getColumn(0).getInt64();
    if (version > currentVersion) {
        refuseFile(m_path, "version " + std::to_string(version) + " is newer than this program's",
                   StorageManager::Error::VersionTooNew);
    }
    if (version < currentVersion) {
        refuseFile(m_path, "unreadable version '" + printable(query.getColumn(0).getString()) + "'");
    }
}

void SqlStorage::initialise() {
    SQLite::Transaction transaction(*m_database);
    m_database->exec("CREATE TABLE " + metadataTable + "(name TEXT NOT NULL UNIQUE,value TEXT NOT NULL);");
    SQLite::Statement insert(*m_database, "INSERT INTO " + metadataTable + " VALUES ('version', ?);");
    insert.bind(1, currentVersion);
    insert.exec();
    m_database->exec("CREATE TABLE IF NOT EXISTS " + quoted(defaultTable, Error::SqlFailed) + kChunkColumns);
    transaction.commit();
}

bool SqlStorage::contains(const std::string& name, const std::string& table) const {
    const std::string sql = "SELECT count(*) FROM " + quoted(table, Error::SqlFailed) + " WHERE name=?;";
    return guarded(m_path, "Looking for a chunk", Error::SqlFailed, [&] {
        auto query = m_statements->lease(*m_database, sql);
        query->bind(1, name);
        query->executeStep();
        return query->getColumn(0).getInt64() > 0;
    });
}

void SqlStorage::write(const std::string& name, DataBuffer&& data, Options options,
                       const std::string& table) {
    if (m_mode == Mode::ReadOnly) {
        return;
    }
    const DataBuffer taken = std::move(data);
    data.clear();
    store(name, taken, options, table);
}

// Stores the caller's bytes without copying them: SQLite reads them in place, or the cipher
// reads them into the enciphered form.
void SqlStorage::writeCopy(const std::string& name, const DataBuffer& data, Options options,
                           const std::string& table) {
    if (m_mode == Mode::ReadOnly) {
        return;
    }
    store(name, data, options, table);
}

void SqlStorage::store(const std::string& name, const DataBuffer& plain, Options options,
                       const std::string& table) {
    const std::string sql = "REPLACE INTO " + quoted(table, Error::SqlFailed) +
                            "(name, isCompressed, isEncrypted, isDeleted, originalSize, chunk) "
                            "VALUES(?, ?, ?, 0, ?, ?);";
    const bool encrypted = options.has(Option::Encrypted);
    DataBuffer enciphered;
    if (encrypted) {
        try {
            enciphered = foundation::encrypt(plain, chunkKeyMaterial());
        } catch (const foundation::CipherError& error) {
            const std::string reason = "Cannot encrypt the chunk '" + name + "': " + error.what();
            QUORIN_LOG(reason);
            throw StorageException(Error::SqlFailed, reason);
        }
    }
    const DataBuffer& bytes = encrypted ? enciphered : plain;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        const std::string reason = "The chunk '" + name + "' is too large to store";
        QUORIN_LOG(reason);
        throw StorageException(Error::SqlFailed, reason);
    }
    guarded(m_path, "Writing a chunk", Error::SqlFailed, [&] {
        auto statement = m_statements->lease(*m_database, sql);
        statement->bind(1, name);
        statement->bind(2, optionBit(options, Option::Compressed));
        statement->bind(3, optionBit(options, Option::Encrypted));
        statement->bind(4, static_cast<std::int64_t>(plain.size()));
        // The bytes outlive the statement's use, so SQLite need not copy them.
        statement->bindNoCopy(5, bytes.empty() ? &kEmptyBlob : bytes.data(), static_cast<int>(bytes.size()));
        statement->exec();
    });
}

SqlStorage::DeletionState SqlStorage::deletionState(const std::string& target, const std::string& name) const {
    auto query =
        m_statements->lease(*m_database, "SELECT isDeleted, count(name) FROM " + target + " WHERE name=?;");
    query->bind(1, name);
    query->executeStep();
    return {query->getColumn(0).getInt64() != 0, query->getColumn(1).getInt64()};
}

void SqlStorage::remove(const std::string& name, const std::string& table) {
    if (m_mode == Mode::ReadOnly) {
        return;
    }
    const std::string target = quoted(table, Error::RemoveFailed);
    guarded(m_path, "Removing a chunk", Error::RemoveFailed, [&] {
        if (!m_keepDeletionMarkers) {
            auto statement = m_statements->lease(*m_database, "DELETE FROM " + target + " WHERE name=?;");
            statement->bind(1, name);
            statement->exec();
            return;
        }
        const auto [marked, count] = deletionState(target, name);
        if (marked) {
            return;
        }
        const std::string sql = count == 1 ? "UPDATE " + target + " SET isDeleted=1 WHERE name=?;"
                                           : "INSERT INTO " + target + "(name, isDeleted) VALUES(?, 1);";
        auto statement = m_statements->lease(*m_database, sql);
        statement->bind(1, name);
        statement->exec();
    });
}

void SqlStorage::restore(const std::string& name, const std::string& table) {
    if (m_mode == Mode::ReadOnly) {
        return;
    }
    const std::string target = quoted(table, Error::RemoveFailed);
    const std::string insert = "INSERT INTO " + target + "(name, isDeleted) VALUES(?, 0);";
    guarded(m_path, "Restoring a chunk", Error::RemoveFailed, [&] {
        if (!m_keepDeletionMarkers) {
            auto statement = m_statements->lease(*m_database, insert);
            statement->bind(1, name);
            statement->exec();
            return;
        }
        const auto [marked, count] = deletionState(target, name);
        if (!marked) {
            return;
        }
        const std::string sql = count == 1 ? "UPDATE " + target + " SET isDeleted=0 WHERE name=?;" : insert;
        auto statement = m_statements->lease(*m_database, sql);
        statement->bind(1, name);
        statement->exec();
    });
}

std::optional<Storage::DataBuffer> SqlStorage::loadChunk(const std::string& name,
                                                         const std::string& table) const {
    ChunkRead read = readChunk(name, table);
    if (read.status != ChunkRead::Status::Found) {
        return std::nullopt;
    }
    return std::move(read.bytes);
}

SqlStorage::ChunkRead SqlStorage::readChunk(const std::string& name, const std::string& table) const {
    // A missing table reads as a missing chunk. It is looked for only when the read fails, which
    // spares every ordinary read a second statement.
    if (!isPlainName(table) && !tableExists(table)) {
        return {};
    }
    const std::string sql = "SELECT isCompressed, isEncrypted, isDeleted, originalSize, chunk FROM " +
                            quoted(table, Error::SqlFailed) + " WHERE name=?;";
    bool encrypted = false;
    std::uint64_t originalSize = 0;
    std::optional<DataBuffer> stored;
    try {
        auto query = m_statements->lease(*m_database, sql);
        query->bind(1, name);
        if (query->executeStep() && query->getColumn(2).getInt64() == 0) {
            encrypted = query->getColumn(1).getInt64() != 0;
            originalSize = static_cast<std::uint64_t>(query->getColumn(3).getInt64());
            const SQLite::Column chunk = query->getColumn(4);
            const auto* bytes = static_cast<const std::uint8_t*>(chunk.getBlob());
            const auto size = static_cast<std::size_t>(chunk.getBytes());
            stored = size == 0 ? DataBuffer() : DataBuffer(bytes, bytes + size);
        }
    } catch (const SQLite::Exception& exception) {
        if (!tableExists(table)) {
            return {};
        }
        const std::string reason = "Reading a chunk failed in '" + m_path.string() + "': " + exception.what();
        QUORIN_LOG(reason);
        throw StorageException(Error::SqlFailed, reason);
    }
    if (!stored) {
        return {};
    }

    ChunkRead read{ChunkRead::Status::Damaged, std::move(*stored), {}};
    if (encrypted) {
        try {
            read.bytes = foundation::decrypt(read.bytes, chunkKeyMaterial());
        } catch (const foundation::CipherError& error) {
            read.damage = "its enciphered bytes cannot be deciphered (" + std::string(error.what()) + ")";
            QUORIN_LOG("Cannot decrypt the chunk '" + printable(name) + "' of '" + m_path.string() +
                       "': " + error.what());
            read.bytes.clear();
            return read;
        }
    }
    if (!QUORIN_VERIFY(read.bytes.size() == originalSize)) {
        read.damage = "it holds " + std::to_string(read.bytes.size()) + " bytes where " +
                      std::to_string(originalSize) + " were written";
        read.bytes.clear();
        return read;
    }
    read.status = ChunkRead::Status::Found;
    return read;
}

SqlStorage::Presence SqlStorage::presence(const std::string& name, const std::string& table) const {
    const std::string sql = "SELECT isDeleted, coalesce(originalSize, 0), coalesce(length(chunk), 0) FROM " +
                            quoted(table, Error::SqlFailed) + " WHERE name=?;";
    return guarded(m_path, "Looking for a chunk", Error::SqlFailed, [&] {
        auto query = m_statements->lease(*m_database, sql);
        query->bind(1, name);
        if (!query->executeStep()) {
            return Presence::Missing;
        }
        if (query->getColumn(0).getInt64() != 0) {
            return Presence::Deleted;
        }
        const bool hasBytes = query->getColumn(1).getInt64() > 0 && query->getColumn(2).getInt64() > 0;
        return hasBytes ? Presence::Present : Presence::Empty;
    });
}

std::vector<std::string> SqlStorage::names(const std::string& table) const {
    const std::string sql = "SELECT name FROM " + quoted(table, Error::SqlFailed) + ";";
    return guarded(m_path, "Listing chunks", Error::SqlFailed, [&] {
        std::vector<std::string> result;
        auto query = m_statements->lease(*m_database, sql);
        while (query->executeStep()) {
            result.push_back(query->getColumn(0).getString());
        }
        return result;
    });
}

bool SqlStorage::tableExists(const std::string& table) const {
    return guarded(m_path, "Looking for a table", Error::SqlFailed, [&] {
        auto query = m_statements->lease(*m_database,
                                         "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?;");
        query->bind(1, table);
        query->executeStep();
        return query->getColumn(0).getInt64() == 1;
    });
}

void SqlStorage::createTable(const std::string& table) {
    if (m_mode == Mode::ReadOnly) {
        return;
    }
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + quoted(table, Error::SqlFailed) + kChunkColumns;
    guarded(m_path, "Creating a table", Error::SqlFailed, [&] { m_database->exec(sql); });
}

void SqlStorage::dropTable(const std::string& table) {
    if (m_mode == Mode::ReadOnly) {
        return;
    }
    const std::string sql = "DROP TABLE " + quoted(table, Error::SqlFailed) + ";";
    guarded(m_path, "Dropping a table", Error::SqlFailed, [&] { m_database->exec(sql); });
}

std::vector<std::string> SqlStorage::tables() const {
    return guarded(m_path, "Listing tables", Error::SqlFailed, [&] {
        std::vector<std::string> result;
        auto query = m_statements->lease(
            *m_database, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%';");
        while (query->executeStep()) {
            std::string table = query->getColumn(0).getString();
            if (table != metadataTable) {
                result.push_back(std::move(table));
            }
        }
        return result;
    });
}

void SqlStorage::forEachChunk(const ChunkCallback& callback, const std::string& table) const {
    const std::string sql = "SELECT name, isCompressed, isEncrypted, isDeleted, originalSize FROM " +
                            quoted(table, Error::SqlFailed) + ";";
    guarded(m_path, "Walking a table", Error::SqlFailed, [&] {
        auto query = m_statements->lease(*m_database, sql);
        while (query->executeStep()) {
            Metadata metadata{query->getColumn(0).getString(), query->getColumn(4).getInt64()};
            Options options;
            if (query->getColumn(1).getInt64() != 0) {
                options.add(Option::Compressed);
            }
            if (query->getColumn(2).getInt64() != 0) {
                options.add(Option::Encrypted);
            }
            const bool deleted = query->getColumn(3).getInt64() != 0;
            callback(std::move(metadata), options, deleted);
        }
    });
}

void SqlStorage::clear() {
    for (const std::string& table : tables()) {
        if (table == defaultTable) {
            deleteAll(table);
        } else {
            dropTable(table);
        }
    }
}

bool SqlStorage::isEmpty() const {
    const std::vector<std::string> all = tables();
    if (all.empty()) {
        return true;
    }
    return all.front() == defaultTable && names(defaultTable).empty();
}

void SqlStorage::deleteAll(const std::string& table) {
    if (m_mode == Mode::ReadOnly) {
        return;
    }
    const std::string sql = "DELETE FROM " + quoted(table, Error::SqlFailed) + ";";
    guarded(m_path, "Emptying a table", Error::SqlFailed, [&] { m_database->exec(sql); });
}

void SqlStorage::runAsOneTransaction(const std::function<void()>& work) {
    auto transaction = guarded(m_path, "Starting a transaction", Error::SqlFailed,
                               [&] { return std::make_unique<SQLite::Transaction>(*m_database); });
    // An exception from the work leaves the transaction uncommitted; its destructor rolls it back.
    work();
    guarded(m_path, "Committing a transaction", Error::SqlFailed, [&] { transaction->commit(); });
}

bool SqlStorage::isIntact() const {
    try {
        SQLite::Statement check(*m_database, "PRAGMA quick_check;");
        if (!check.executeStep()) {
            return false;
        }
        const std::string verdict = check.getColumn(0).getString();
        if (verdict != "ok") {
            QUORIN_LOG(m_path.string() + " is damaged: " + printable(verdict));
            return false;
        }
        return true;
    } catch (const SQLite::Exception& exception) {
        QUORIN_LOG(m_path.string() + " is damaged: " + exception.what());
        return false;
    }
}

void SqlStorage::waitForLocks(std::chrono::milliseconds wait) {
    m_database->setBusyTimeout(static_cast<int>(wait.count()));
}

void SqlStorage::copyTo(const fs::path& target, const std::function<bool(double)>& goOn) const {
    guarded(m_path, "Copying the database", Error::SqlFailed, [&] {
        const char* layer = LongNames::instance().layerFor(target);
        SQLite::Database destination(target.c_str(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0, layer);
        if (layer != nullptr) {
            LongNames::keepJournalInMemory(destination);
        }
        SQLite::Backup backup(destination, *m_database);
        // 1,024 pages (4 MB) a step: the copy is looked at, and may be ended, several times a second.
        constexpr int kStepPages = 1024;
        int result = SQLITE_OK;
        while ((result = backup.executeStep(goOn ? kStepPages : -1)) == SQLITE_OK) {
            const int total = backup.getTotalPageCount();
            const double share = total > 0 ? 1.0 - double(backup.getRemainingPageCount()) / total : 1.0;
            if (goOn && !goOn(share)) {
                throw SQLite::Exception("the copy was ended before it was whole");
            }
        }
        if (result != SQLITE_DONE) {
            throw SQLite::Exception("the copy did not complete");
        }
    });
}

namespace {

// An open handle on one row's blob, closed on every way out.
class BlobHandle {
public:
    BlobHandle(sqlite3* database, const std::string& table, sqlite3_int64 row, bool writable)
        : m_database(database) {
        if (sqlite3_blob_open(database, "main", table.c_str(), "chunk", row, writable ? 1 : 0, &m_blob) != SQLITE_OK) {
            const std::string reason = sqlite3_errmsg(database);
            sqlite3_blob_close(m_blob);
            throw SQLite::Exception("cannot open the chunk's bytes: " + reason);
        }
    }
    ~BlobHandle() { sqlite3_blob_close(m_blob); }
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;

    void read(std::uint8_t* into, int size, int offset) const {
        if (sqlite3_blob_read(m_blob, into, size, offset) != SQLITE_OK) {
            throw SQLite::Exception(std::string("cannot read the chunk's bytes: ") + sqlite3_errmsg(m_database));
        }
    }
    void write(const std::uint8_t* from, int size, int offset) const {
        if (sqlite3_blob_write(m_blob, from, size, offset) != SQLITE_OK) {
            throw SQLite::Exception(std::string("cannot write the chunk's bytes: ") + sqlite3_errmsg(m_database));
        }
    }

private:
    sqlite3* m_database;
    sqlite3_blob* m_blob = nullptr;
};

} // namespace

bool SqlStorage::copyChunkTo(SqlStorage& target, const std::string& name, const std::string& table,
                             const std::function<bool()>& goOn) const {
    if (target.m_mode == Mode::ReadOnly) {
        return false;
    }
    // 4 MB a piece: several pieces a second even on a slow disk. A chunk of one piece or less
    // comes with the row and is written in one statement, as most chunks are small.
    constexpr int kPiece = 4 << 20;
    const std::string quotedTable = quoted(table, Error::SqlFailed);
    struct Row {
        sqlite3_int64 id = 0;
        bool compressed = false;
        bool encrypted = false;
        std::int64_t originalSize = 0;
        std::int64_t storedSize = 0;
        std::optional<DataBuffer> bytes;
    };
    const std::optional<Row> row = guarded(m_path, "Reading a chunk", Error::SqlFailed, [&]() -> std::optional<Row> {
        auto query = m_statements->lease(
            *m_database, "SELECT rowid, isCompressed, isEncrypted, originalSize, coalesce(length(chunk), 0), "
                         "CASE WHEN coalesce(length(chunk), 0) <= " +
                             std::to_string(kPiece) + " THEN chunk END FROM " + quotedTable +
                             " WHERE name=? AND isDeleted=0;");
        query->bind(1, name);
        if (!query->executeStep()) {
            return std::nullopt;
        }
        Row found{query->getColumn(0).getInt64(), query->getColumn(1).getInt64() != 0,
                  query->getColumn(2).getInt64() != 0, query->getColumn(3).getInt64(),
                  query->getColumn(4).getInt64(), std::nullopt};
        if (found.storedSize <= kPiece) {
            const SQLite::Column chunk = query->getColumn(5);
            const auto* bytes = static_cast<const std::uint8_t*>(chunk.getBlob());
            found.bytes = chunk.getBytes() == 0 ? DataBuffer() : DataBuffer(bytes, bytes + chunk.getBytes());
        }
        return found;
    });
    if (!row) {
        return false;
    }
    Options options;
    if (row->compressed) {
        options.add(Option::Compressed);
    }
    // Only the cipher tells whether an enciphered chunk is whole: it is read, checked and
    // written again as a whole (such chunks are small).
    if (row->encrypted) {
        ChunkRead read = readChunk(name, table);
        if (read.status != ChunkRead::Status::Found) {
            return false;
        }
        target.store(name, read.bytes, options.add(Option::Encrypted), table);
        return true;
    }
    if (row->storedSize != row->originalSize || row->storedSize > INT_MAX) {
        return false;
    }
    if (row->bytes) {
        target.store(name, *row->bytes, options, table);
        return true;
    }
    const sqlite3_int64 written = guarded(target.m_path, "Writing a chunk", Error::SqlFailed, [&] {
        auto statement = target.m_statements->lease(
            *target.m_database, "REPLACE INTO " + quotedTable +
                                    "(name, isCompressed, isEncrypted, isDeleted, originalSize, chunk) "
                                    "VALUES(?, ?, 0, 0, ?, zeroblob(?));");
        statement->bind(1, name);
        statement->bind(2, row->compressed ? 1 : 0);
        statement->bind(3, row->originalSize);
        statement->bind(4, row->storedSize);
        statement->exec();
        return sqlite3_last_insert_rowid(target.m_database->getHandle());
    });
    guarded(m_path, "Copying a chunk", Error::SqlFailed, [&] {
        const BlobHandle from(m_database->getHandle(), table, row->id, false);
        const BlobHandle into(target.m_database->getHandle(), table, written, true);
        const auto size = static_cast<int>(row->storedSize);
        std::vector<std::uint8_t> piece(static_cast<std::size_t>(kPiece));
        for (int offset = 0; offset < size; offset += kPiece) {
            if (goOn && !goOn()) {
                throw SQLite::Exception("the copy was ended before it was whole");
            }
            const int length = std::min(kPiece, size - offset);
            from.read(piece.data(), length, offset);
            into.write(piece.data(), length, offset);
        }
    });
    return true;
}

void SqlStorage::interrupt() const {
    sqlite3_interrupt(m_database->getHandle());
}

} // namespace quorin::dawn
