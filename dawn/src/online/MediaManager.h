#pragma once

#include <filesystem>
#include <optional>

namespace quorin::dawn {

// The client of the media store, as the System drives it.
class MediaManager {
public:
    virtual ~MediaManager() = default;

    // The per-tick operation: runs the callbacks of finished requests; true when requests were
    // pending at the start.
    virtual bool pendingRequestCount() = 0;

    // The file of the local store that keeps the downloaded media packages; none while the
    // manager has no store open.
    [[nodiscard]] virtual std::optional<std::filesystem::path> localStorePath() const { return std::nullopt; }

protected:
    MediaManager() = default;
    MediaManager(const MediaManager&) = default;
    MediaManager& operator=(const MediaManager&) = default;
};

} // namespace quorin::dawn
