#pragma once

#include "online/MediaManager.h"

#include "foundation/task/TaskList.h"

#include <filesystem>

namespace quorin::dawn {

class QuorinIdManager;
class System;

// The media manager of a System without a media store: every tick polls an empty request list.
// It stands in for the media-store client until that is built.
class OfflineMediaManager final : public MediaManager {
public:
    OfflineMediaManager(System& system, QuorinIdManager& idManager, const std::filesystem::path& rootPath);

    bool pendingRequestCount() override;

    [[nodiscard]] int ticks() const { return m_ticks; }
    [[nodiscard]] foundation::TaskList& requests() { return m_requests; }

private:
    foundation::TaskList m_requests;
    int m_ticks = 0;
};

} // namespace quorin::dawn
