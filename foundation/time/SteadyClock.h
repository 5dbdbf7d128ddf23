#pragma once

#include <cstdint>
#include <functional>

namespace quorin::foundation {

// Nanoseconds of the steady clock: monotonic, unrelated to the calendar, only differences mean
// something. Time stamps that decide behaviour (the merging of commands) are taken here, so that
// tests can drive them through a ScopedClockOverride.
[[nodiscard]] std::int64_t steadyNanoseconds();

// Replaces the source of `steadyNanoseconds` for the whole process while it lives and puts the
// previous source back when destroyed; an empty source reads the real clock. Meant for tests;
// overrides nest, innermost wins, and are removed in reverse order of installation. Install
// and remove it while no other thread reads the clock.
class ScopedClockOverride {
public:
    using Source = std::function<std::int64_t()>;

    explicit ScopedClockOverride(Source source);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

private:
    Source m_source;
    const Source* m_previous;
};

} // namespace quorin::foundation
