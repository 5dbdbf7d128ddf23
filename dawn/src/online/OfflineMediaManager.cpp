/*
 * Ignores its constructor arguments; each tick adds one to the counter and returns what polling
 * the list reports.
 */
#include "online/OfflineMediaManager.h"

namespace quorin::dawn {

OfflineMediaManager::OfflineMediaManager(System& /*system*/, QuorinIdManager& /*idManager*/,
                                         const std::filesystem::path& /*rootPath*/) {}

bool OfflineMediaManager::pendingRequestCount() {
    ++m_ticks;
    return m_requests.update(0.0);
}

} // namespace quorin::dawn
