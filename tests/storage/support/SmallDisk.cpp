#include "storage/support/SmallDisk.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <vector>

namespace quorin::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFillerName = ".filler";

// Enters a mount namespace of the calling thread's own, once; mounts made there stay there.
std::string enterOwnMountNamespace() {
    static const std::string failure = []() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0) {
            return std::string("unshare: ") + std::strerror(errno);
        }
        // Mounts under a shared root would otherwise reach the namespace the test came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            return std::string("making / private: ") + std::strerror(errno);
        }
        return {};
    }();
    return failure;
}

} // namespace

SmallDisk::SmallDisk(fs::path folder, std::size_t bytes) : m_folder(std::move(folder)) {
    m_failure = enterOwnMountNamespace();
    if (!m_failure.empty()) {
        return;
    }
    fs::create_directories(m_folder);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_failure = std::string("mounting a tmpfs on '") + m_folder.string() + "': " + std::strerror(errno);
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk() {
    if (m_mounted) {
        ::umount2(m_folder.c_str(), MNT_DETACH);
    }
}

bool SmallDisk::fill() {
    const fs::path filler = m_folder / kFillerName;
    const int descriptor = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    const std::vector<char> block(4096, 'x');
    bool full = false;
    while (!full) {
        const ssize_t written = ::write(descriptor, block.data(), block.size());
        if (written < 0) {
            full = errno == ENOSPC;
            break;
        }
        if (written < static_cast<ssize_t>(block.size())) {
            // The last block that fitted in part: the next write finds no room.
            continue;
        }
    }
    ::close(descriptor);
    return full;
}

void SmallDisk::makeRoom() {
    std::error_code ignored;
    fs::remove(m_folder / kFillerName, ignored);
}

} // namespace quorin::test
