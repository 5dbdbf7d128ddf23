#include "foundation/task/Task.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <utility>

namespace quorin::foundation {

namespace {

// The tasks given up on with their runs pending. The list is never destroyed: destroying a task
// waits for its run, which is what giving up on it avoids.
std::vector<std::shared_ptr<Task>>& abandonedTasks() {
    static auto* tasks = new std::vector<std::shared_ptr<Task>>();
    return *tasks;
}

std::mutex& abandonedTasksMutex() {
    static auto* mutex = new std::mutex();
    return *mutex;
}

} // namespace

void abandonTask(std::shared_ptr<Task> task) {
    if (task == nullptr || !task->hasPendingRun()) {
        return;
    }
    const std::lock_guard lock(abandonedTasksMutex());
    abandonedTasks().push_back(std::move(task));
}

bool isEndCode(Task::Code code) {
    return code == Task::Code::Finished || code == Task::Code::Failed || code == Task::Code::Cancelled;
}

Task::Task(const Policy& policy) : m_policy(policy) {}

// Owners avoid waiting here by cancelling and polling until the task has ended.
Task::~Task() {
    waitForPendingRun();
}

void Task::waitForPendingRun() {
    if (m_pending && !m_pendingIsDeferred) {
        m_pending->wait();
    }
    m_pending.reset();
}

bool Task::awaitPendingRun(std::chrono::nanoseconds timeout) {
    if (!hasPendingRun()) {
        return true;
    }
    return m_pending->wait_for(timeout) == std::future_status::ready;
}

Task::Code Task::poll(double seconds) {
    if (!m_pending && !isEndCode(m_state)) {
        const bool async = m_policy == Policy::Async;
        m_pending = std::async(async ? std::launch::async : std::launch::deferred,
                               [this, seconds] { return run(seconds); });
        m_pendingIsDeferred = !async;
    }
    if (!m_pending) {
        return m_state;
    }
    if (!m_pendingIsDeferred && m_pending->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        m_state = m_state == Code::CancelRequested ? Code::CancelRequested : Code::Running;
        return m_state;
    }
    std::future<Code> result = std::move(*m_pending);
    m_pending.reset();
    try {
        m_state = result.get();
    } catch (const std::exception&) {
        // The next poll starts `run` again, which is expected to see the request and end.
        m_state = Code::CancelRequested;
    }
    return m_state;
}

void Task::cancel() {
    m_state = Code::CancelRequested;
}

bool Task::isFinished() const {
    return isEndCode(m_state);
}

bool Task::isIdle() const {
    return m_state == Code::Idle;
}

bool Task::isCancelled() const {
    return m_state == Code::CancelRequested || m_state == Code::Cancelled;
}

SyncTask::SyncTask(const Policy& policy, Function function, Dependencies dependencies)
    : Task(policy), m_function(std::move(function)), m_dependencies(std::move(dependencies)) {}

// A worker may still be inside `run`, reading the function and the dependencies.
SyncTask::~SyncTask() {
    waitForPendingRun();
}

Task::Code SyncTask::run(double /*seconds*/) {
    if (state() == Code::CancelRequested) {
        return Code::Cancelled;
    }
    if (!m_function) {
        return Code::Running;
    }
    for (const auto& dependency : m_dependencies) {
        if (!dependency.expired()) {
            return Code::Running;
        }
    }
    try {
        return m_function();
    } catch (...) {
        return Code::Failed;
    }
}

} // namespace quorin::foundation
