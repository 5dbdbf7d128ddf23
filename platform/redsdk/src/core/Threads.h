#pragma once

// How many worker threads the kit's own parallel work (the tracer's passes, the baker's scene
// build) may use, and how such a thread is started.

#include "core/FrameGate.h"

#include <thread>
#include <utility>

namespace RED::detail {

// The processors this process may run on, or the RED_THREADS environment variable when it holds
// a positive number (test runs set it so that tests side by side never fight over the cores).
[[nodiscard]] unsigned workerThreads();

// Starts a thread that runs `work` as part of the calling thread's call of the kit: it passes the
// frame gate wherever the caller passes it, so that the workers of a frame drawn on the kit's
// thread read the kit's objects as that thread does, instead of waiting for the frame's end,
// which waits for them. The caller joins it before its call returns.
template <class Work> [[nodiscard]] std::jthread startWorker(Work work) {
    return std::jthread([caller = std::this_thread::get_id(), work = std::move(work)]() mutable {
        const FrameGate::WorkFor scope(caller);
        work();
    });
}

} // namespace RED::detail
