// The chunk store against SQLite used directly, on the same data in the same run: 10,000 chunks
// of 4 KiB and 100 chunks of 4 MiB, plain and encrypted, each written into a new file and read
// back. Both sides commit each chunk on its own, as the store does, on the same connection
// settings; the direct side reuses one prepared statement, the best SQLite offers. For the
// encrypted sets the direct side calls the same cipher, so that the ratio shows what the store
// adds around SQLite and the cipher; the plain direct figures show what the cipher costs.
//
// The files lie in /dev/shm when it exists (set STORAGE_BENCH_DIR to measure another disk), so
// that the figures show the cost of the code rather than of the disk's flushes, which both sides
// pay alike.
#include "io/ChunkKey.h"
#include "io/SqlStorage.h"
#include "io/StorageManagerImpl.h"

#include "foundation/buffer/BufferCipher.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quorin::dawn::chunkKeyMaterial;
using quorin::dawn::SqlStorage;
using quorin::dawn::Storage;
using quorin::dawn::StorageManagerImpl;
using quorin::foundation::DataBuffer;
using quorin::foundation::decrypt;
using quorin::foundation::encrypt;

constexpr const char* kTableColumns = "(name TEXT NOT NULL PRIMARY KEY,isCompressed BOOLEAN DEFAULT 0,"
                                      "isEncrypted BOOLEAN DEFAULT 0,isDeleted BOOLEAN DEFAULT 0,"
                                      "originalSize INTEGER,chunk BLOB);";

// A folder of the run's own, removed at the end.
class BenchFolder {
public:
    BenchFolder() {
        const char* chosen = std::getenv("STORAGE_BENCH_DIR");
        const fs::path root = chosen != nullptr              ? fs::path(chosen)
                              : fs::is_directory("/dev/shm") ? fs::path("/dev/shm")
                                                             : fs::temp_directory_path();
        std::string pattern = (root / "storage-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make the benchmark folder in " + root.string());
        }
        m_path = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    [[nodiscard]] const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

const fs::path& folder() {
    static const BenchFolder instance;
    return instance.path();
}

const DataBuffer& chunkBytes(std::size_t size) {
    static std::vector<std::pair<std::size_t, DataBuffer>> made;
    for (const auto& [madeSize, bytes] : made) {
        if (madeSize == size) {
            return bytes;
        }
    }
    std::mt19937 generator(static_cast<std::uint32_t>(size));
    DataBuffer bytes(size);
    for (auto& byte : bytes) {
        byte = static_cast<std::uint8_t>(generator());
    }
    made.emplace_back(size, std::move(bytes));
    return made.back().second;
}

std::string chunkName(std::int64_t index) {
    return "chunk" + std::to_string(index);
}

void removeDatabase(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(fs::path(file.string() + "-journal"), ignored);
}

void check(int result, sqlite3* database) {
    if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
        throw std::runtime_error(sqlite3_errmsg(database));
    }
}

// One SQLite connection and one prepared statement, used directly.
class RawConnection {
public:
    explicit RawConnection(const fs::path& file) {
        check(sqlite3_open_v2(file.c_str(), &m_database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              m_database);
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA auto_vacuum = FULL");
    }
    ~RawConnection() {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_database);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    void exec(const std::string& sql) {
        check(sqlite3_exec(m_database, sql.c_str(), nullptr, nullptr, nullptr), m_database);
    }
    sqlite3_stmt* prepare(const std::string& sql) {
        check(sqlite3_prepare_v2(m_database, sql.c_str(), -1, &m_statement, nullptr), m_database);
        return m_statement;
    }
    [[nodiscard]] sqlite3* database() const { return m_database; }

private:
    sqlite3* m_database = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

Storage::Options optionsOf(const benchmark::State& state) {
    return state.range(2) != 0 ? Storage::Options(Storage::Option::Encrypted) : Storage::Options();
}

void setThroughput(benchmark::State& state) {
    const auto bytes = state.range(0) * state.range(1);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

void writeStore(const fs::path& file, const benchmark::State& state) {
    SqlStorage store(file, SqlStorage::Mode::Create, false);
    const DataBuffer& bytes = chunkBytes(static_cast<std::size_t>(state.range(0)));
    for (std::int64_t i = 0; i < state.range(1); ++i) {
        store.writeCopy(chunkName(i), bytes, optionsOf(state), Storage::defaultTable);
    }
}

void writeRaw(const fs::path& file, const benchmark::State& state) {
    RawConnection connection(file);
    connection.exec(std::string("CREATE TABLE IF NOT EXISTS _default") + kTableColumns);
    sqlite3_stmt* insert = connection.prepare(
        "REPLACE INTO _default(name, isCompressed, isEncrypted, isDeleted, originalSize, chunk) "
        "VALUES(?, 0, 0, 0, ?, ?);");
    const DataBuffer& plain = chunkBytes(static_cast<std::size_t>(state.range(0)));
    const bool encrypted = state.range(2) != 0;
    for (std::int64_t i = 0; i < state.range(1); ++i) {
        const std::string name = chunkName(i);
        const DataBuffer enciphered = encrypted ? encrypt(plain, chunkKeyMaterial()) : DataBuffer();
        const DataBuffer& bytes = encrypted ? enciphered : plain;
        sqlite3_bind_text(insert, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(plain.size()));
        sqlite3_bind_blob(insert, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        check(sqlite3_step(insert), connection.database());
        sqlite3_reset(insert);
    }
}

void BM_ChunkStoreWrite(benchmark::State& state) {
    const fs::path file = folder() / "store-write.slnx";
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabase(file);
        state.ResumeTiming();
        writeStore(file, state);
    }
    setThroughput(state);
}

void BM_RawSqliteWrite(benchmark::State& state) {
    const fs::path file = folder() / "raw-write.db";
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabase(file);
        state.ResumeTiming();
        writeRaw(file, state);
    }
    setThroughput(state);
}

void BM_ChunkStoreRead(benchmark::State& state) {
    const fs::path file = folder() / "store-read.slnx";
    removeDatabase(file);
    writeStore(file, state);
    const SqlStorage store(file, SqlStorage::Mode::OpenExisting, false);
    for (auto _ : state) {
        for (std::int64_t i = 0; i < state.range(1); ++i) {
            std::optional<DataBuffer> chunk = store.loadChunk(chunkName(i), Storage::defaultTable);
            if (!chunk || chunk->size() != static_cast<std::size_t>(state.range(0))) {
                state.SkipWithError("a chunk did not read back");
                return;
            }
            benchmark::DoNotOptimize(chunk->data());
        }
    }
    setThroughput(state);
}

void BM_RawSqliteRead(benchmark::State& state) {
    const fs::path file = folder() / "raw-read.db";
    removeDatabase(file);
    writeRaw(file, state);
    RawConnection connection(file);
    sqlite3_stmt* select = connection.prepare("SELECT chunk FROM _default WHERE name=?;");
    const bool encrypted = state.range(2) != 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < state.range(1); ++i) {
            const std::string name = chunkName(i);
            sqlite3_bind_text(select, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
            check(sqlite3_step(select), connection.database());
            const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(select, 0));
            DataBuffer chunk(bytes, bytes + sqlite3_column_bytes(select, 0));
            sqlite3_reset(select);
            if (encrypted) {
                chunk = decrypt(chunk, chunkKeyMaterial());
            }
            benchmark::DoNotOptimize(chunk.data());
        }
    }
    setThroughput(state);
}

// A save of a project of 10,000 chunks of 4 KiB, or of two chunks of 64 MiB (a big model's mesh),
// after one change: the whole working copy is written again into a new file beside the project,
// checked and renamed into place.
void BM_SaveProject(benchmark::State& state) {
    const fs::path project = folder() / "project.slnx";
    removeDatabase(project);
    writeStore(project, state);
    StorageManagerImpl manager(folder(), {});
    manager.open(project);
    for (auto _ : state) {
        state.PauseTiming();
        manager.createStorage()->writeCopy(chunkName(0), chunkBytes(static_cast<std::size_t>(state.range(0))),
                                           optionsOf(state), Storage::defaultTable);
        state.ResumeTiming();
        manager.save();
    }
    setThroughput(state);
}

void chunkSets(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgNames({"bytes", "chunks", "encrypted"});
    for (const std::int64_t encrypted : {0, 1}) {
        benchmark->Args({4 << 10, 10'000, encrypted});
        benchmark->Args({4 << 20, 100, encrypted});
    }
    benchmark->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime()
        ->Repetitions(3)
        ->ReportAggregatesOnly();
}

BENCHMARK(BM_ChunkStoreWrite)->Apply(chunkSets);
BENCHMARK(BM_RawSqliteWrite)->Apply(chunkSets);
BENCHMARK(BM_ChunkStoreRead)->Apply(chunkSets);
BENCHMARK(BM_RawSqliteRead)->Apply(chunkSets);
BENCHMARK(BM_SaveProject)
    ->ArgNames({"bytes", "chunks", "encrypted"})
    ->Args({4 << 10, 10'000, 0})
    ->Args({4 << 10, 10'000, 1})
    ->Args({64 << 20, 2, 0})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime()
    ->Repetitions(3)
    ->ReportAggregatesOnly();

} // namespace
