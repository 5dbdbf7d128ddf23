#include "io/StagedFile.h"

#include "io/TemporaryPath.h"

#include "foundation/diagnostics/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

constexpr int kAttempts = 16;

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

} // namespace

StagedFile::StagedFile(const fs::path& destination) : m_destination(resolvedDestination(destination)) {
    if (!m_destination.has_filename()) {
        fail("No file name to stage", destination, EINVAL);
    }
    const fs::path folder = m_destination.has_parent_path() ? m_destination.parent_path() : fs::path(".");
    // Hidden beside the destination; built by appending, as g++ 12 misreports "." + name.
    std::string pattern(".");
    pattern += m_destination.filename().string();
    pattern += ".$$$$$$$$.saving";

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
