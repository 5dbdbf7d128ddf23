#pragma once

#include "io/Storage.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace SQLite {
class Database;
}

namespace quorin::dawn {

// The chunk store over one SQLite file: the layout of project files, of the working copy and of
// media packages. The file holds the table "_metadata" with the row ("version", 1) and chunk
// tables of rows (name, isCompressed, isEncrypted, isDeleted, originalSize, chunk), "_default"
// first. Every statement commits on its own unless a caller groups several with
// runAsOneTransaction. Prepared statements are kept for reuse (preparing costs more than running
// for small chunks) and reset after every use, so that none holds a lock between calls.
//
// Table names reach SQL only as quoted identifiers, and only when they are plain names (a letter
// or "_", then letters, digits and "_"): a name read from a file or passed by a caller can never
// change a statement. Construction fails with StorageManager errors; the operations fail with
// Storage errors, and every SQLite failure is logged with SQLite's own message.
class SqlStorage final : public Storage {
public:
    enum class Mode {
        OpenExisting = 0, // read-write; the file must exist
        Create = 1,       // read-write; the file is created when missing
        ReadOnly = 2,     // every write is ignored; any version opens
    };

    // The version this program writes, and the highest it opens for writing.
    static constexpr int currentVersion = 1;
    static inline const std::string metadataTable{"_metadata"};

    // Opens the file, and unless read-only, makes an empty or new file a chunk store of the
    // current version. Throws StorageManager::Exception: ProjectUnavailable when the file is
    // missing (OpenExisting), cannot be opened by SQLite, is not a chunk store (another kind of
    // database, a damaged file) or has an unreadable version; NoVersion when "_metadata" lacks
    // its version row; VersionTooNew when a later program wrote it.
    SqlStorage(const std::filesystem::path& path, Mode mode, bool keepDeletionMarkers);
    ~SqlStorage() override;

    SqlStorage(const SqlStorage&) = delete;
    SqlStorage& operator=(const SqlStorage&) = delete;

    [[nodiscard]] bool contains(const std::string& name, const std::string& table) const override;
    void write(const std::string& name, DataBuffer&& data, Options options,
               const std::string& table) override;
    void writeCopy(const std::string& name, const DataBuffer& data, Options options,
                   const std::string& table) override;
    // Without deletion markers the row is deleted; with them it is marked deleted (a bare marker
    // row when the name has no row yet), so that a store behind this one is masked.
    void remove(const std::string& name, const std::string& table) override;
    void restore(const std::string& name, const std::string& table) override;
    [[nodiscard]] std::optional<DataBuffer> loadChunk(const std::string& name,
                                                      const std::string& table) const override;

    // What reading one chunk found: its plain bytes; no live chunk (a missing table or row, or a
    // deletion marker); or damage, a row whose stored bytes do not give back what was written
    // (enciphered bytes the cipher refuses, a size other than the one recorded), with the reason.
    struct ChunkRead {
        enum class Status { Missing, Found, Damaged };
        Status status = Status::Missing;
        DataBuffer bytes;
        std::string damage;
    };
    // loadChunk, telling a damaged chunk from a missing one. Throws as loadChunk does.
    [[nodiscard]] ChunkRead readChunk(const std::string& name, const std::string& table) const;

    // What a table holds under a name, without reading the bytes: no row, a row marked deleted,
    // a live row without bytes, or a live chunk (`contains` counts marked rows as well).
    enum class Presence { Missing, Deleted, Empty, Present };
    [[nodiscard]] Presence presence(const std::string& name, const std::string& table) const;

    [[nodiscard]] std::vector<std::string> names(const std::string& table) const override;
    [[nodiscard]] bool tableExists(const std::string& table) const override;
    void createTable(const std::string& table) override;
    void dropTable(const std::string& table) override;
    // Every table but "_metadata" and SQLite's own, in the order SQLite lists them.
    [[nodiscard]] std::vector<std::string> tables() const override;
    // Reads no chunk bytes: a callback that needs them calls loadChunk.
    void forEachChunk(const ChunkCallback& callback, const std::string& table) const override;

    // Deletes the rows of "_default" and drops every other chunk table.
    void clear();
    // True when no table is left, or the first is "_default" and holds no row (markers count).
    [[nodiscard]] bool isEmpty() const;
    void deleteAll(const std::string& table);

    [[nodiscard]] const std::filesystem::path& filePath() const { return m_path; }
    [[nodiscard]] Mode mode() const { return m_mode; }

    // Runs `work` as one SQLite transaction: all of its changes are kept, or none when it throws
    // (the exception passes on). Much faster than one transaction per statement for many writes.
    void runAsOneTransaction(const std::function<void()>& work) override;
    // True when SQLite's quick check finds every page of the file sound.
    [[nodiscard]] bool isIntact() const;
    // How long a statement that finds the file locked by another connection waits for it before
    // it fails (none by default).
    void waitForLocks(std::chrono::milliseconds wait);
    // Writes a consistent copy of the whole database into the file at `target`, replacing what
    // it holds, a step of pages at a time. `goOn`, when given, is told the share copied after each
    // step and ends the copy by answering false. Throws Storage::Exception SqlFailed, also when the
    // copy was ended.
    void copyTo(const std::filesystem::path& target, const std::function<bool(double)>& goOn = {}) const;
    // Copies the live chunk `name` of `table` into the same table of `target` with its bytes as
    // stored (an enciphered chunk is checked by the cipher first), a piece of a few megabytes at a time, so that a large chunk is neither held whole
    // in memory nor written in one step that nothing can end. `goOn` is asked between pieces and
    // ends the copy by answering false: the row written so far is then left to the caller's
    // transaction, and Storage::Exception SqlFailed is thrown. False, with nothing written, when
    // this store has no live chunk under the name or the row's bytes are not the size recorded
    // (a damaged chunk is not carried on). The table must exist in `target`.
    bool copyChunkTo(SqlStorage& target, const std::string& name, const std::string& table,
                     const std::function<bool()>& goOn = {}) const;
    // Ends the statements under way on this connection within a moment, a check of the whole
    // file included: they fail as SQLite's interrupted statements do. Statements begun once none
    // runs any more run as before. May be called from any thread while the connection is open.
    void interrupt() const;

    // Whether a table name may be used: a letter or "_", then letters, digits and "_".
    [[nodiscard]] static bool isPlainName(std::string_view table);
    // A name read from a file as it may appear in a message: every byte that is not printable
    // ASCII becomes '?', so that the name cannot break the line.
    [[nodiscard]] static std::string printable(std::string_view text);

private:
    // The statements kept for reuse, by their SQL text.
    class StatementCache;

    void prepareForWriting();
    void checkVersion() const;
    void initialise();
    void store(const std::string& name, const DataBuffer& plain, Options options, const std::string& table);

    std::unique_ptr<SQLite::Database> m_database;
    // Declared after the connection, so that its statements are finalized before it closes.
    // Whether a row of that name is marked deleted, and how many rows (0 or 1) the name has;
    // `target` is the table's quoted name.
    struct DeletionState {
        bool marked;
        std::int64_t count;
    };
    [[nodiscard]] DeletionState deletionState(const std::string& target, const std::string& name) const;

    std::unique_ptr<StatementCache> m_statements;
    std::filesystem::path m_path;
    bool m_keepDeletionMarkers;
    Mode m_mode;
};

} // namespace quorin::dawn
