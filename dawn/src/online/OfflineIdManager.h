#pragma once

#include "online/QuorinIdManager.h"

#include "foundation/task/TaskList.h"

#include <filesystem>

namespace quorin::dawn {

class System;

// The account client of a System that never signs in: it has no identity server, so asking for
// the configuration only notes the request and every tick polls an empty request list. It
// stands in for the online account client until that is built.
class OfflineIdManager final : public QuorinIdManager {
public:
    OfflineIdManager(System& system, const std::filesystem::path& rootPath);

    void requestConfig() override;
    void refreshToken() override;

    [[nodiscard]] int configRequests() const { return m_configRequests; }
    [[nodiscard]] int ticks() const { return m_ticks; }
    [[nodiscard]] foundation::TaskList& requests() { return m_requests; }

private:
    foundation::TaskList m_requests;
    int m_configRequests = 0;
    int m_ticks = 0;
};

} // namespace quorin::dawn
