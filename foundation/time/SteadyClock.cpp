#include "foundation/time/SteadyClock.h"

#include <atomic>
#include <chrono>
#include <utility>

namespace quorin::foundation {

namespace {

// The installed override, if any. Atomic so that reading the clock on a worker thread never
// races with a test installing or removing its override between runs.
std::atomic<const ScopedClockOverride::Source*> installedSource{nullptr};

} // namespace

std::int64_t steadyNanoseconds() {
    const auto* source = installedSource.load(std::memory_order_acquire);
    if (source && *source) {
        return (*source)();
    }
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch).count();
}

ScopedClockOverride::ScopedClockOverride(Source source)
    : m_source(std::move(source)), m_previous(installedSource.exchange(&m_source)) {}

ScopedClockOverride::~ScopedClockOverride() {
    installedSource.store(m_previous, std::memory_order_release);
}

} // namespace quorin::foundation
