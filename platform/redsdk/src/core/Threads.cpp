/*
 * Chooses the worker count: a valid RED_THREADS wins, otherwise the processors in the affinity
 * mask count, and both are capped at 64.
 */
#include "core/Threads.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>

namespace RED::detail {

namespace {

unsigned configuredThreads() {
    const char* value = std::getenv("RED_THREADS");
    if (value == nullptr) {
        return 0;
    }
    char* end = nullptr;
    const long count = std::strtol(value, &end, 10);
    // The whole text must be a number: "8x" gives 0, meaning not configured, while "200" gives 64.
    return (end != value && *end == '\0' && count > 0) ? unsigned(std::min(count, 64L)) : 0;
}

// The hardware count ignores the process's affinity mask (taskset, a container's CPU set).
unsigned allowedProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return unsigned(CPU_COUNT(&set));
    }
    return std::thread::hardware_concurrency();
}

} // namespace

unsigned workerThreads() {
    if (const unsigned configured = configuredThreads(); configured > 0) {
        return configured;
    }
    // hardware_concurrency may return 0, so the lower bound guarantees one worker.
    return std::clamp(allowedProcessors(), 1u, 64u);
}

} // namespace RED::detail
