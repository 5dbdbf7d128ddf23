#include "io/StagedFile.h"

#include "io/TemporaryPath.h"

#include "foundation/diagnostics/Log.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

constexpr int kAttempts = 16;
// What the staged name adds to the part of the destination's name it keeps, and the longest
// suffix SQLite gives the files it keeps beside the one it writes ("-journal").
constexpr std::string_view kStagedPrefix = ".";
constexpr std::string_view kStagedSuffix = ".$$$$$$$$.saving";
constexpr std::size_t kCompanionSuffix = std::string_view("-journal").size();
// The name limit of folders that do not tell theirs.
constexpr std::size_t kDefaultNameMax = 255;

[[noreturn]] void fail(const char* what, const fs::path& path, int error) {
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// The file a rename must replace: a symbolic link is followed, so that saving through a link
// updates the file it names rather than replacing the link.
fs::path resolvedDestination(const fs::path& destination) {
    std::error_code error;
    if (fs::exists(destination, error)) {
        return fs::canonical(destination);
    }
    return destination;
}

void flushToDisk(const fs::path& path, int flags) {
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor < 0) {
        fail("Cannot open to flush", path, errno);
    }
    const int result = ::fsync(descriptor);
    const int error = errno;
    ::close(descriptor);
    if (result != 0) {
        fail("Cannot flush", path, error);
    }
}

// The longest file name the folder's file system takes, in bytes.
std::size_t nameMax(const fs::path& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : kDefaultNameMax;
}

// The pattern of the staged file's name: hidden, after the destination's name, and short enough
// that it and SQLite's companion files beside it fit the folder's name limit. A long name keeps
// as much of its start as fits, cut between two characters; the random part keeps names apart.
std::string stagedNamePattern(const std::string& destinationName, std::size_t limit) {
    const std::size_t fixed = kStagedPrefix.size() + kStagedSuffix.size() + kCompanionSuffix;
    std::size_t kept = limit > fixed ? std::min(destinationName.size(), limit - fixed) : 0;
    while (kept > 0 && kept < destinationName.size() &&
           (static_cast<unsigned char>(destinationName[kept]) & 0xC0U) == 0x80U) {
        --kept;
    }
    // Built by appending, as g++ 12 misreports "." + name.
    std::string pattern(kStagedPrefix);
    pattern.append(destinationName, 0, kept);
    pattern += kStagedSuffix;
    return pattern;
}

} // namespace

StagedFile::StagedFile(const fs::path& destination) : m_destination(resolvedDestination(destination)) {
    if (!m_destination.has_filename()) {
        fail("No file name to stage", destination, EINVAL);
    }
    const fs::path folder = m_destination.has_parent_path() ? m_destination.parent_path() : fs::path(".");
    const std::string pattern = stagedNamePattern(m_destination.filename().string(), nameMax(folder));

    struct stat existing {};
    const bool keepMode = ::stat(m_destination.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const fs::path candidate = makeTemporaryPath(pattern, folder);
        const int descriptor =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            fail("Cannot create a file to save into", candidate, errno);
        }
        if (keepMode) {
            // Best effort: a file we may not give the old permissions keeps the default ones.
            [[maybe_unused]] const int ignored = ::fchmod(descriptor, existing.st_mode & 07777);
        }
        ::close(descriptor);
        m_path = candidate;
        return;
    }
    fail("Cannot find a free name to save into", folder, EEXIST);
}

StagedFile::~StagedFile() {
    if (m_placed || m_path.empty()) {
        return;
    }
    std::error_code ignored;
    fs::remove(m_path, ignored);
    fs::remove(fs::path(m_path.string() + "-journal"), ignored);
}

void StagedFile::flush() const {
    flushToDisk(m_path, O_RDONLY);
}

void StagedFile::replaceDestination() {
    flushToDisk(m_path, O_RDONLY);
    fs::rename(m_path, m_destination);
    m_placed = true;
    // The new file is in place from here on; a folder that cannot be flushed only makes the
    // rename less certain to survive a power cut, so it is not a failure of the save.
    try {
        flushToDisk(m_destination.has_parent_path() ? m_destination.parent_path() : fs::path("."),
                    O_RDONLY | O_DIRECTORY);
    } catch (const fs::filesystem_error& error) {
        QUORIN_LOG(std::string("Saved, but the folder could not be flushed: ") + error.what());
    }
}

} // namespace quorin::dawn
