#pragma once

#include "RED/Matrix.h"

#include <cstdint>

namespace RED {
class IWindow;
}

namespace quorin::dawn {

// The life of the kit's real-time world on the render engine's kit window: its start, stop and
// restart with the document, the origin where the scene stands, and the frame budget that
// decides whether a tick draws. The world is drawn only while something changed: every change
// adds frames and every step uses one.
class RealTimeWorld {
public:
    RealTimeWorld() = default;
    ~RealTimeWorld();
    RealTimeWorld(const RealTimeWorld&) = delete;
    RealTimeWorld& operator=(const RealTimeWorld&) = delete;

    // The first start on the kit window: the earth system, the origin, the world's ground (an
    // empty atlas unless the earth already has ground or an environment) and the start.
    bool startWorld(RED::IWindow* window);
    // Shuts the world down when it runs; the earth keeps its ground.
    void stopWorld();
    // The document is about to be replaced: the world is stopped, its ground dropped, and it
    // starts again (empty) unless it had no ground.
    void restart(RED::IWindow* window);
    // The replacing document stands: a world without ground gets its ground (an empty atlas)
    // and restarts.
    void documentReady(RED::IWindow* window);
    // Starts the world when stopped; on success adds 10 frames.
    bool startWorldAndRebuild(RED::IWindow* window);

    // One step of the world: drawn when forced (2 frames added) or while frames are budgeted.
    void update(bool force);
    void addFrames(std::uint32_t frames) { m_frameBudget += frames; }
    [[nodiscard]] bool needsUpdate() const { return m_frameBudget != 0; }
    [[nodiscard]] std::uint32_t frameBudget() const { return m_frameBudget; }

    [[nodiscard]] const RED::Matrix& origin() const { return m_origin; }
    [[nodiscard]] bool isStarted() const;

private:
    RED::Matrix m_origin;
    std::uint32_t m_frameBudget = 0;
};

} // namespace quorin::dawn
