#include "io/ProjectClaim.h"

#include "asset/AssetKey.h"
#include "io/WorkingCopyLocation.h"

#include "foundation/diagnostics/Log.h"

#include <cstdio>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace quorin::dawn {

namespace fs = std::filesystem;

namespace {

// The project's path as every instance spells it: absolute, without links, "." or "..".
std::string fullPathOf(const fs::path& project) {
    std::error_code error;
    const fs::path absolute = fs::absolute(project, error);
    if (error) {
        return project.string();
    }
    const fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal().string() : resolved.string();
}

// A whole-file record lock of `type` as fcntl takes it.
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// Whether a process other than this one holds a lock on the file open as `descriptor`. Record
// locks belong to processes: this process's own never stand in the way of its question.
bool lockedByAnother(int descriptor) {
    struct flock lock = wholeFile(F_WRLCK);
    return ::fcntl(descriptor, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

} // namespace

ProjectClaim::ProjectClaim(const fs::path& temporaryFolder)
    : m_folder(WorkingCopyLocation::sharedFolder(temporaryFolder)) {}

ProjectClaim::~ProjectClaim() {
    release();
}

void ProjectClaim::claim(const fs::path& project) {
    const fs::path lockFile = lockFileOf(project);
    if (m_descriptor >= 0 && lockFile == m_held) {
        return;
    }
    release();
    if (!WorkingCopyLocation::isPrivateFolder(m_folder)) {
        return;
    }
    const int descriptor = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct flock lock = wholeFile(F_RDLCK);
    if (descriptor < 0 || ::fcntl(descriptor, F_SETLK, &lock) != 0) {
        QUORIN_LOG("Other instances cannot be told that '" + project.string() +
                   "' is open here: " + std::generic_category().message(errno));
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return;
    }
    m_descriptor = descriptor;
    m_held = lockFile;
}

void ProjectClaim::release() {
    // The lock file stays: removing it could leave another instance locking a file that is no
    // longer the one the others look at.
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
    m_descriptor = -1;
    m_held.clear();
}

bool ProjectClaim::isClaimedElsewhere(const fs::path& project) const {
    const fs::path lockFile = lockFileOf(project);
    // Asked through the descriptor that holds this process's claim: closing another descriptor of
    // the same file would let go of that claim.
    if (m_descriptor >= 0 && lockFile == m_held) {
        return lockedByAnother(m_descriptor);
    }
    const int descriptor = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    const bool locked = lockedByAnother(descriptor);
    ::close(descriptor);
    return locked;
}

fs::path ProjectClaim::lockFileOf(const fs::path& project) const {
    char name[40];
    std::snprintf(name, sizeof(name), "open-%016llx.lock",
                  static_cast<unsigned long long>(fnv1a64(fullPathOf(project))));
    return m_folder / name;
}

} // namespace quorin::dawn
