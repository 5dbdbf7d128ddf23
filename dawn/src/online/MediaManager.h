#pragma once

namespace quorin::dawn {

// The client of the media store, as the System drives it.
class MediaManager {
public:
    virtual ~MediaManager() = default;

    // The per-tick operation: runs the callbacks of finished requests; true when requests were
    // pending at the start.
    virtual bool pendingRequestCount() = 0;

protected:
    MediaManager() = default;
    MediaManager(const MediaManager&) = default;
    MediaManager& operator=(const MediaManager&) = default;
};

} // namespace quorin::dawn
