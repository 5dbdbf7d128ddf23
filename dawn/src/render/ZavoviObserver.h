#pragma once

#include "foundation/observer/SubjectObserver.h"

namespace quorin::dawn {

class ZavoviManager;

// Told when the real-time world starts on the kit window or is about to stop, and asked to draw
// a frame now. The render engine is the one observer in the program.
class ZavoviObserver : public foundation::SubjectObserver<ZavoviManager, ZavoviObserver> {
public:
    using SubjectObserver::SubjectObserver;

    // The world has just started: render targets attach to the window.
    virtual void worldStarted() {}
    // The world is about to stop: render targets detach from the window.
    virtual void worldStopping() {}
    // Draw one frame now (forced when `force`).
    virtual void refresh(bool /*force*/) {}

protected:
    ~ZavoviObserver() = default;
};

} // namespace quorin::dawn
