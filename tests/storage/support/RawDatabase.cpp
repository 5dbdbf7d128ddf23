/*
 * Reaches files past the chunk store: rows and SQL through SQLiteCpp, whole files through streams,
 * and write protection through permissions and a Linux file attribute. Each database call opens a
 * connection of its own and closes it on return, so none is left open between calls.
 */
#include "storage/support/RawDatabase.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace quorin::test {

std::optional<RawRow> readRawRow(const std::filesystem::path& file, const std::string& table,
                                 const std::string& name) {
    SQLite::Database database(file, SQLite::OPEN_READONLY);
    // SQLite takes no parameter for a table name, so that goes into the text as a quoted
    // identifier, while the row name is bound.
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
    // Tested first because getInt64 reads NULL as 0, which would look like a real size of 0.
    if (!query.getColumn(3).isNull()) {
        row.originalSize = query.getColumn(3).getInt64();
    }
    const SQLite::Column chunk = query.getColumn(4);
    if (!chunk.isNull()) {
        // The pointer belongs to the statement, so the bytes are copied while it lives. A blob of
        // length zero gives an empty buffer, distinct from NULL.
        const auto* bytes = static_cast<const std::uint8_t*>(chunk.getBlob());
        row.chunk = foundation::DataBuffer(bytes, bytes + chunk.getBytes());
    }
    return row;
}

void executeRaw(const std::filesystem::path& file, const std::string& sql) {
    // Creates the file when it is absent, so a fixture can start from nothing.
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
    // SQLite's internal tables, such as sqlite_sequence, are listed too when the file has them.
    return queryRaw(file, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;");
}

foundation::DataBuffer bytesOf(std::string_view text) {
    return foundation::DataBuffer(text.begin(), text.end());
}

foundation::DataBuffer patternBytes(std::size_t size, std::uint32_t seed) {
    foundation::DataBuffer bytes(size);
    // Unsigned arithmetic wraps, so any seed works and the same seed repeats the same bytes. Seed
    // 0 starts at state 1 and gives 60 as its first byte.
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // Takes the top byte, since the low bits of such a generator repeat after a short cycle.
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

foundation::DataBuffer readFileBytes(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty buffer.
    std::ifstream stream(file, std::ios::binary);
    return foundation::DataBuffer(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// Sets or clears the immutable attribute; false when the file system or the process may not.
bool setImmutable(const std::filesystem::path& file, bool immutable) {
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit of the flags just read, so the file's other attributes survive.
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return done;
}

} // namespace

// The permissions are read from m_file, not from the moved-from parameter, which relies on m_file
// being declared first.
ReadOnlyFile::ReadOnlyFile(std::filesystem::path file)
    : m_file(std::move(file)), m_permissions(std::filesystem::status(m_file).permissions()) {
    namespace fs = std::filesystem;
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Comes after the permission change, which an immutable file would refuse. The destructor
    // undoes the two in reverse order for the same reason.
    if (::geteuid() == 0) {
        m_immutable = setImmutable(m_file, true);
    }
}

ReadOnlyFile::~ReadOnlyFile() {
    if (m_immutable) {
        setImmutable(m_file, false);
    }
    // The overload with an error code does not throw for a file that has gone, as a destructor
    // must not.
    std::error_code ignored;
    std::filesystem::permissions(m_file, m_permissions, ignored);
}

bool ReadOnlyFile::isReadOnly() const {
    // Tries the open without altering the content. For root on a file system that lacks the
    // attribute it succeeds, and the answer is false.
    const int descriptor = ::open(m_file.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return false;
    }
    return true;
}

} // namespace quorin::test
