#pragma once

#include "foundation/buffer/DataBuffer.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::test {

// One row of a chunk table as SQLite holds it, read past the chunk store.
struct RawRow {
    std::int64_t isCompressed = 0;
    std::int64_t isEncrypted = 0;
    std::int64_t isDeleted = 0;
    std::optional<std::int64_t> originalSize;    // empty for NULL
    std::optional<foundation::DataBuffer> chunk; // empty for NULL
};

// Reads one row straight from the file; empty when the table has no row of that name.
[[nodiscard]] std::optional<RawRow> readRawRow(const std::filesystem::path& file, const std::string& table,
                                               const std::string& name);
// Runs SQL on the file directly, to build damaged, foreign or hostile fixtures.
void executeRaw(const std::filesystem::path& file, const std::string& sql);
// The rows of a one-column query, as text.
[[nodiscard]] std::vector<std::string> queryRaw(const std::filesystem::path& file, const std::string& sql);
// The schema of the file: every table's name, sorted.
[[nodiscard]] std::vector<std::string> rawTableNames(const std::filesystem::path& file);

[[nodiscard]] foundation::DataBuffer bytesOf(std::string_view text);
// A buffer of `size` bytes that differ from chunk to chunk and within one.
[[nodiscard]] foundation::DataBuffer patternBytes(std::size_t size, std::uint32_t seed);
[[nodiscard]] foundation::DataBuffer readFileBytes(const std::filesystem::path& file);
void writeFileBytes(const std::filesystem::path& file, std::string_view bytes);

// Makes a file one this process may only read, for as long as it lives: its permissions become
// read-only and, for a process that permissions do not stop (root), the file is also marked
// immutable where the file system allows it. Puts the file back as it was when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(std::filesystem::path file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Whether opening the file for writing is really refused here.
    [[nodiscard]] bool isReadOnly() const;

private:
    std::filesystem::path m_file;
    std::filesystem::perms m_permissions;
    bool m_immutable = false;
};

} // namespace quorin::test
