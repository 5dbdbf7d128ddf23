#include "foundation/task/TaskList.h"

#include "foundation/time/SteadyClock.h"

#include <algorithm>
#include <optional>

namespace quorin::foundation {

TaskList::~TaskList() {
    cancelAll();
}

void TaskList::append(std::shared_ptr<Task> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

bool TaskList::update(double seconds) {
    std::lock_guard lock(m_mutex);
    if (m_tasks.empty()) {
        return false;
    }
    // The size is re-read on every step: a task appended by work running inside a poll is
    // polled in this same update.
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (!m_tasks[i]) {
            continue;
        }
        if (m_tasks[i]->isFinished()) {
            m_tasks[i].reset();
            continue;
        }
        // Keep the task alive through its poll even if its work clears this entry.
        const std::shared_ptr<Task> task = m_tasks[i];
        task->poll(seconds);
    }
    const auto firstLive = std::find_if(m_tasks.begin(), m_tasks.end(),
                                        [](const auto& task) { return task && !task->isFinished(); });
    m_tasks.erase(m_tasks.begin(), firstLive);
    return true;
}

void TaskList::cancelAll(std::chrono::nanoseconds bound) {
    // The longest wait on a pending run between two polls.
    constexpr std::chrono::milliseconds kSlice{10};
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        std::optional<std::int64_t> deadline;
        while (m_tasks[i] && !m_tasks[i]->isFinished() && !m_tasks[i]->isIdle()) {
            m_tasks[i]->cancel();
            m_tasks[i]->poll(0.0);
            if (m_tasks[i]->isFinished()) {
                break;
            }
            const std::int64_t now = steadyNanoseconds();
            if (!deadline) {
                deadline = now + bound.count();
            } else if (now >= *deadline) {
                // The entry is left empty; update skips it and drops it.
                abandonTask(std::move(m_tasks[i]));
                break;
            }
            m_tasks[i]->awaitPendingRun(kSlice);
        }
    }
}

std::size_t TaskList::size() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

} // namespace quorin::foundation
