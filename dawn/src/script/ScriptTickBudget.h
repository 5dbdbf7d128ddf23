#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorin::dawn {

// One engine tick's allowance of script time, and the memory, shared by every entity script task
// of an engine. Each task's own budget (instructions, memory, time per call) bounds one script;
// this bounds them all together, so that many scripts just under their own limits cannot stretch
// the tick. A task asks `admit` before it runs and reports the time it took; once the tick's time
// is spent, or the states together hold the memory allowance, the tasks still to run wait for the
// next tick, and their names are kept for the journal. The script that has waited longest goes
// first on the next tick: while tasks are waiting, a task that ran more recently than the longest
// waiting one waits too, so every script gets its turn under a lasting overload (at the cost of
// some of the allowance, as the tasks are polled in a fixed order).
//
// The tick's script time stays below nanosecondsPerTick + nanosecondsPerRun (a run that starts
// with time left may take its whole limit), 45 ms with the defaults. Time is read on the steady
// clock (foundation::steadyNanoseconds), which tests drive. GUI thread only.
class ScriptTickBudget {
public:
    struct Limits {
        // Script time the tasks of one tick may start runs within.
        std::int64_t nanosecondsPerTick = 20'000'000;
        // Time one run of one script (its step of the tick: top level, `main` and the read of its
        // result) may take; a longer run is stopped as failed.
        std::int64_t nanosecondsPerRun = 25'000'000;
        // Bytes all the tasks' states may hold together before the tasks still to run wait. A
        // run admitted below it may add at most its own state's cap.
        std::size_t memoryBytes = std::size_t{256} << 20U;
    };

    ScriptTickBudget();
    explicit ScriptTickBudget(const Limits& limits);

    [[nodiscard]] const Limits& limits() const { return m_limits; }
    // The count of bytes that the tasks' states add to (LuaEngineImpl::Confinement::groupBytes).
    [[nodiscard]] std::size_t* memoryCount() { return &m_memoryInUse; }
    [[nodiscard]] std::size_t memoryInUse() const { return m_memoryInUse; }

    // Whether a task may run now. `lastRun` is the task's own record of the tick it last ran in
    // (0 before its first run), set here when it is admitted. A task that is refused waits, and
    // `name` is kept for the journal.
    [[nodiscard]] bool admit(std::uint64_t& lastRun, const std::string& name);
    // Adds the time an admitted run took to the tick's.
    void charge(std::int64_t nanoseconds);
    // Ends the tick: the names of the tasks that waited during it (each once, in the order they
    // were refused), and a fresh allowance.
    [[nodiscard]] std::vector<std::string> endTick();

private:
    Limits m_limits;
    std::size_t m_memoryInUse = 0;
    // Ticks are numbered from 1; a task that never ran has 0.
    std::uint64_t m_tick = 1;
    std::int64_t m_spent = 0;
    // While tasks are waiting, only tasks that last ran at or before this tick run.
    bool m_turnsHeld = false;
    std::uint64_t m_turnBefore = 0;
    // Of the tick under way: the oldest last run of a waiting task, and the names.
    bool m_anyWaiting = false;
    std::uint64_t m_longestWaiting = 0;
    std::vector<std::string> m_waiting;
};

} // namespace quorin::dawn
