#pragma once

#include "foundation/task/Task.h"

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

    // Cancels every started, unfinished task and polls each until it ends. Never-polled tasks
    // are left alone.
    void cancelAll();

    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] bool empty() const { return size() == 0; }

private:
    std::vector<std::shared_ptr<Task>> m_tasks;
    mutable std::recursive_mutex m_mutex;
};

} // namespace quorin::foundation
