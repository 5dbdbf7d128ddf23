#pragma once

#include "foundation/observer/Subject.h"

#include <cstdint>
#include <vector>

namespace quorin::dawn {

class RenderEngineObserver;

// The owner of everything that is drawn: the hidden window whose OpenGL context the rendering
// kit draws into, the kit window made from it and the real-time world on it. It starts render
// and baking tasks and reports their progress to its observers.
class RenderEngine : public foundation::Subject<RenderEngineObserver> {
public:
    // What the engine is doing, as `state` reports it.
    enum State : std::uint32_t {
        Idle = 0,
        Rendering = 1,
        Baking = 2,
        RenderingSecondKind = 3,
    };

    virtual ~RenderEngine() = default;

    // Starts the window system, makes the hidden window and the kit window, and starts the
    // real-time world. Raises std::runtime_error("Failed to create RED window") when the kit
    // window cannot be made.
    [[nodiscard]] virtual bool initialize() = 0;
    // Stops the real-time world and destroys the hidden window; safe to call again.
    virtual void release() = 0;
    // Queues a render (kind 1 or 3) or a bake (kind 2) of the entities while idle; kind 0
    // cancels the running task. False when nothing was queued.
    virtual bool startTask(std::int32_t kind, const std::vector<std::uint32_t>& entities) = 0;
    [[nodiscard]] virtual std::uint32_t state() const = 0;

protected:
    RenderEngine() = default;
};

} // namespace quorin::dawn
