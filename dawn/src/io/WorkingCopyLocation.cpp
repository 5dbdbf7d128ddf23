#include "io/WorkingCopyLocation.h"

#include "io/TemporaryPath.h"

#include "foundation/diagnostics/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quorin::dawn {

namespace fs = std::filesystem;

bool WorkingCopyLocation::isPrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) {
        return true;
    }
    if (errno != EEXIST) {
        QUORIN_LOG("Cannot make the folder '" + folder.string() +
                   "': " + std::generic_category().message(errno));
        return false;
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        return false;
    }
    const bool ours = S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
    if (!ours) {
        QUORIN_LOG("The folder '" + folder.string() + "' is not a private folder of this user; not used");
    }
    return ours;
}

fs::path WorkingCopyLocation::sharedFolder(const fs::path& temporaryFolder) {
    return temporaryFolder / ("slvnox-user-" + std::to_string(::geteuid()));
}

namespace {

constexpr std::string_view kOwnFolderPrefix = "slvnox-run-";

fs::path lockFileIn(const fs::path& folder) {
    fs::path lock = folder / WorkingCopyLocation::fileName;
    lock += ".lock";
    return lock;
}

// The lock on the folder's lock file, taken without waiting; -1 when the file cannot be opened or
// another process holds the lock.
int takeLock(const fs::path& folder, int flags) {
    const fs::path lockFile = lockFileIn(folder);
    const int descriptor = ::open(lockFile.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return -1;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

WorkingCopyLocation::Leftover::Leftover(fs::path folder, int lock) : m_folder(std::move(folder)), m_lock(lock) {}

WorkingCopyLocation::Leftover::~Leftover() {
    ::close(m_lock);
}

fs::path WorkingCopyLocation::Leftover::filePath() const {
    return m_folder / std::string(fileName);
}

void WorkingCopyLocation::Leftover::remove() {
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

std::unique_ptr<WorkingCopyLocation::Leftover> WorkingCopyLocation::takeLeftover(const fs::path& temporaryFolder) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(temporaryFolder, error)) {
        const fs::path& folder = entry.path();
        struct stat status {};
        // Only a real folder of this user's own: the lock file of another's is not opened.
        if (!folder.filename().string().starts_with(kOwnFolderPrefix) || ::lstat(folder.c_str(), &status) != 0 ||
            !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0) {
            continue;
        }
        // A folder without a lock file is one being made, or one of an instance that locked none.
        const int lock = takeLock(folder, O_RDWR);
        if (lock < 0) {
            continue;
        }
        auto leftover = std::make_unique<Leftover>(folder, lock);
        if (fs::exists(leftover->filePath(), error)) {
            return leftover;
        }
        leftover->remove();
    }
    return nullptr;
}

WorkingCopyLocation::WorkingCopyLocation(const fs::path& temporaryFolder) {
    const fs::path shared = sharedFolder(temporaryFolder);
    if (claimFolder(shared)) {
        m_folder = shared;
    } else {
        makePrivateFolder(temporaryFolder);
    }
    m_file = makeTemporaryPath(fileName, m_folder);
}

WorkingCopyLocation::~WorkingCopyLocation() {
    if (m_lock >= 0) {
        // Closing releases the lock; the lock file stays, so that no other process can be left
        // holding a lock on a file that is no longer the one others lock.
        ::close(m_lock);
    }
    if (m_private) {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
}

bool WorkingCopyLocation::claimFolder(const fs::path& folder) {
    if (!isPrivateFolder(folder)) {
        return false;
    }
    const int descriptor = takeLock(folder, O_RDWR | O_CREAT);
    if (descriptor < 0) {
        QUORIN_LOG("The working copy in '" + folder.string() +
                   "' belongs to another running instance; this one works in a folder of its own");
        return false;
    }
    m_lock = descriptor;
    return true;
}

void WorkingCopyLocation::makePrivateFolder(const fs::path& temporaryFolder) {
    const std::string pattern = (temporaryFolder / (std::string(kOwnFolderPrefix) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw fs::filesystem_error("Cannot make a folder for the working copy", temporaryFolder,
                                   std::error_code(errno, std::generic_category()));
    }
    m_folder = fs::path(name.data());
    m_private = true;
    // Held for the process's life: a later start takes the folder for a leftover only once it is
    // free. The lock file gets its name only once locked, so that no start can find it unlocked.
    const fs::path unnamed = m_folder / "lock";
    const int descriptor = ::open(unnamed.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        ::rename(unnamed.c_str(), lockFileIn(m_folder).c_str()) == 0) {
        m_lock = descriptor;
        return;
    }
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    QUORIN_LOG("Cannot lock the folder '" + m_folder.string() + "'; its working copy is not offered after a crash");
}

} // namespace quorin::dawn
