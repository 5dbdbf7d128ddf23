#pragma once

#include "foundation/task/Task.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace quorin::foundation {

// Shared tasks polled together from a tick. The mutex is recursive because work running inside
// a poll (a deferred run, a SyncTask's function) may add tasks to the list that polls it.
class TaskList {
public:
    TaskList() = default;
    ~TaskList();
    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    template <typename Function>
    std::shared_ptr<SyncTask> add(const Task::Policy& policy, Function&& function,
                                  SyncTask::Dependencies dependencies = {}) {
        auto task = std::make_shared<SyncTask>(policy, SyncTask::Function(std::forward<Function>(function)),
                                               std::move(dependencies));
        append(task);
        return task;
    }

    // Appends a task of any kind, under the list's mutex.
    void append(std::shared_ptr<Task> task);

    // Polls every unfinished task once, releases ended ones and drops the leading run of ended
    // entries. Returns whether the list held anything on entry.
    bool update(double seconds);

    // How long cancelAll waits for a task to end once it has asked it to.
    static constexpr std::chrono::seconds kCancelBound{5};

    // Cancels every started, unfinished task and polls each until it ends. Never-polled tasks
    // are left alone. A task that has not ended within `bound` of its cancellation (on the steady
    // clock, foundation/time/SteadyClock) is given up on and its entry emptied: an asynchronous
    // run that does not return (one that waits to open a FIFO) must not keep the program from
    // ending. Between polls it waits on the pending run instead of spinning.
    void cancelAll(std::chrono::nanoseconds bound = kCancelBound);

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const { return size() == 0; }

private:
    std::vector<std::shared_ptr<Task>> m_tasks;
    mutable std::recursive_mutex m_mutex;
};

} // namespace quorin::foundation
