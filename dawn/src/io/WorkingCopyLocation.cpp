#include "io/WorkingCopyLocation.h"

#include "io/TemporaryPath.h"

#include "foundation/diagnostics/Log.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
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

WorkingCopyLocation::WorkingCopyLocation(const fs::path& temporaryFolder) {
    const fs::path shared = sharedFolder(temporaryFolder);
    if (claimSharedFolder(shared)) {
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

bool WorkingCopyLocation::claimSharedFolder(const fs::path& folder) {
    if (!isPrivateFolder(folder)) {
        return false;
    }
    const fs::path lockFile = folder / (std::string(fileName) + ".lock");
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        QUORIN_LOG("Cannot open the lock file '" + lockFile.string() + "'");
        return false;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        QUORIN_LOG("The working copy in '" + folder.string() +
                   "' belongs to another running instance; this one works in a folder of its own");
        ::close(descriptor);
        return false;
    }
    m_lock = descriptor;
    return true;
}

void WorkingCopyLocation::makePrivateFolder(const fs::path& temporaryFolder) {
    const std::string pattern = (temporaryFolder / "slvnox-run-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) {
        throw fs::filesystem_error("Cannot make a folder for the working copy", temporaryFolder,
                                   std::error_code(errno, std::generic_category()));
    }
    m_folder = fs::path(name.data());
    m_private = true;
}

} // namespace quorin::dawn
