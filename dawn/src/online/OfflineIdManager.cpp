/*
 * Counts configuration requests and ticks without contacting a server; each tick also polls the
 * list with a zero time budget.
 */
#include "online/OfflineIdManager.h"

#include "foundation/diagnostics/Log.h"

namespace quorin::dawn {

OfflineIdManager::OfflineIdManager(System& /*system*/, const std::filesystem::path& /*rootPath*/) {}

void OfflineIdManager::requestConfig() {
    ++m_configRequests;
    QUORIN_LOG("Config required");
}

void OfflineIdManager::refreshToken() {
    ++m_ticks;
    m_requests.update(0.0);
}

} // namespace quorin::dawn
