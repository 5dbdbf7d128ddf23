#include "foundation/system/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace quorin::foundation {

namespace {
std::mutex overrideMutex;
std::filesystem::path& homeOverride() {
    static std::filesystem::path path;
    return path;
}
} // namespace

std::filesystem::path homeDirectory() {
    {
        std::lock_guard lock(overrideMutex);
        if (!homeOverride().empty()) {
            return homeOverride();
        }
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
        result->pw_dir == nullptr) {
        return {};
    }
    return result->pw_dir;
}

void setHomeOverride(const std::filesystem::path& home) {
    std::lock_guard lock(overrideMutex);
    homeOverride() = home;
}

std::string localAppDataPath() { throw std::runtime_error("LocalAppData could not be found"); }

std::string desktopPath() { throw std::runtime_error("Failed to find Desktop folder"); }

} // namespace quorin::foundation
