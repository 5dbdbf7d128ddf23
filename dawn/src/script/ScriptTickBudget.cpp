/*
 * Rations script time among tasks: admit lets a task run or notes it as waiting, charge adds up
 * the time used, and endTick turns the oldest last run among the waiting into the next tick's bar.
 */
#include "script/ScriptTickBudget.h"

#include <algorithm>

namespace quorin::dawn {

ScriptTickBudget::ScriptTickBudget() : ScriptTickBudget(Limits{}) {}

ScriptTickBudget::ScriptTickBudget(const Limits& limits) : m_limits(limits) {}

bool ScriptTickBudget::admit(std::uint64_t& lastRun, const std::string& name) {
    // With the bar at tick 3, a task last run in tick 4 waits, while one with 3 or 0 may run.
    const bool notItsTurn = m_turnsHeld && lastRun > m_turnBefore;
    const bool spent = m_spent >= m_limits.nanosecondsPerTick || m_memoryInUse >= m_limits.memoryBytes;
    if (!notItsTurn && !spent) {
        lastRun = m_tick;
        return true;
    }
    m_longestWaiting = m_anyWaiting ? std::min(m_longestWaiting, lastRun) : lastRun;
    m_anyWaiting = true;
    if (std::find(m_waiting.begin(), m_waiting.end(), name) == m_waiting.end()) {
        m_waiting.push_back(name);
    }
    return false;
}

void ScriptTickBudget::charge(std::int64_t nanoseconds) {
    m_spent += std::max<std::int64_t>(nanoseconds, 0);
}

std::vector<std::string> ScriptTickBudget::endTick() {
    m_turnsHeld = m_anyWaiting;
    m_turnBefore = m_longestWaiting;
    m_anyWaiting = false;
    m_longestWaiting = 0;
    m_spent = 0;
    ++m_tick;
    std::vector<std::string> waited;
    waited.swap(m_waiting);
    return waited;
}

} // namespace quorin::dawn
