#pragma once

// How many worker threads the kit's own parallel work (the tracer's passes, the baker's scene
// build) may use.

namespace RED::detail {

// The processors this process may run on, or the RED_THREADS environment variable when it holds
// a positive number (test runs set it so that tests side by side never fight over the cores).
[[nodiscard]] unsigned workerThreads();

} // namespace RED::detail
