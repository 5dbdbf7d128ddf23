/*
 * Keeps one path behind a mutex that both the setter and the getter take.
 */
#include "foundation/net/TlsTrust.h"

#include <mutex>
#include <utility>

namespace quorin::foundation {
namespace {

struct CaBundleSetting {
    std::mutex mutex;
    std::string path = kDefaultCaBundlePath;
};

CaBundleSetting& caBundleSetting() {
    // Built on first use, so even calls during static initialisation find it ready.
    static CaBundleSetting setting;
    return setting;
}

} // namespace

void setCaBundlePath(std::string path) {
    CaBundleSetting& setting = caBundleSetting();
    std::lock_guard lock(setting.mutex);
    setting.path = std::move(path);
}

std::string caBundlePath() {
    CaBundleSetting& setting = caBundleSetting();
    std::lock_guard lock(setting.mutex);
    // Copied while the lock is still held.
    return setting.path;
}

} // namespace quorin::foundation
