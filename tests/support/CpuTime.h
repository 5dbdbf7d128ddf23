#pragma once

// What a piece of work costs in processor time, however slowly the machine runs it: wall time
// stretches while other programs take the cores, processor time does not. Tests that compare the
// cost of work (linear or quadratic, at once or not) measure it here rather than on a clock.

#include <ctime>

namespace quorin::test {

inline double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Seconds of processor time the calling thread has used: the work it did itself, not what other
// threads of the program did meanwhile.
inline double threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// Seconds of processor time every thread of the program has used.
inline double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

} // namespace quorin::test
