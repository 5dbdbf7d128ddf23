#include "storage/support/RawDatabase.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <fstream>
#include <iterator>

namespace quorin::test {

std::optional<RawRow> readRawRow(const std::filesystem::path& file, const std::string& table,
                                 const std::string& name) {
    SQLite::Database database(file, SQLite::OPEN_READONLY);
    SQLite::Statement query(database,
                            "SELECT isCompressed, isEncrypted, isDeleted, originalSize, chunk FROM \"" +
                                table + "\" WHERE name=?;");
    query.bind(1, name);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    RawRow row;
    row.isCompressed = query.getColumn(0).getInt64();
    row.isEncrypted = query.getColumn(1).getInt64();
    row.isDeleted = query.getColumn(2).getInt64();
    if (!query.getColumn(3).isNull()) {
        row.originalSize = query.getColumn(3).getInt64();
    }
    const SQLite::Column chunk = query.getColumn(4);
    if (!chunk.isNull()) {
        const auto* bytes = static_cast<const std::uint8_t*>(chunk.getBlob());
        row.chunk = foundation::DataBuffer(bytes, bytes + chunk.getBytes());
    }
    return row;
}

void executeRaw(const std::filesystem::path& file, const std::string& sql) {
    SQLite::Database database(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec(sql);
}

std::vector<std::string> queryRaw(const std::filesystem::path& file, const std::string& sql) {
    SQLite::Database database(file, SQLite::OPEN_READONLY);
    SQLite::Statement query(database, sql);
    std::vector<std::string> rows;
    while (query.executeStep()) {
        rows.push_back(query.getColumn(0).getString());
    }
    return rows;
}

std::vector<std::string> rawTableNames(const std::filesystem::path& file) {
    return queryRaw(file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;");
}

foundation::DataBuffer bytesOf(std::string_view text) {
    return foundation::DataBuffer(text.begin(), text.end());
}

foundation::DataBuffer patternBytes(std::size_t size, std::uint32_t seed) {
    foundation::DataBuffer bytes(size);
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

foundation::DataBuffer readFileBytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return foundation::DataBuffer(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace quorin::test
