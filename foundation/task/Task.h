#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace quorin::foundation {

// A polled unit of work. Nothing runs a task by itself: its owner keeps it in a TaskList and
// polls the list from the program's tick. A deferred task runs one slice of its work per poll on
// the polling thread; an asynchronous one runs each call of `run` on a worker thread while the
// polls only look, without waiting, whether it has returned.
//
// Destroying a task whose asynchronous run is still pending waits for that run. The wait must
// happen while the subclass's members still exist, so a subclass that may run asynchronously
// calls `waitForPendingRun` first thing in its destructor.
class Task {
public:
    enum class Code : std::uint32_t {
        Idle = 0,
        Finished = 1,
        Failed = 2,
        Running = 3,
        CancelRequested = 4,
        Cancelled = 5,
    };

    enum class Policy : std::uint32_t {
        Deferred = 0,
        Async = 1,
    };

    explicit Task(const Policy& policy);
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    // Starts `run` when no run is pending and the task has not ended, takes the result of a
    // pending run when it is ready (a deferred run executes here), and never blocks.
    Code poll(double seconds);

    // Asks the task to stop: its next `run` sees CancelRequested. Also applies to an ended task.
    void cancel();

    [[nodiscard]] bool isFinished() const;
    [[nodiscard]] bool isIdle() const;
    [[nodiscard]] bool isCancelled() const;
    [[nodiscard]] Code state() const { return m_state; }
    [[nodiscard]] Policy policy() const { return m_policy; }
    // Whether an asynchronous run has been started and its result not yet taken by a poll.
    [[nodiscard]] bool hasPendingRun() const { return m_pending.has_value() && !m_pendingIsDeferred; }
    // Waits at most `timeout` for a pending asynchronous run to return; true when none is pending
    // or it has returned. Never runs anything itself.
    bool awaitPendingRun(std::chrono::nanoseconds timeout);

protected:
    // The work itself, called only from `poll`. `seconds` is whatever the poll received.
    virtual Code run(double seconds) = 0;

    // Blocks until a pending asynchronous run has returned and drops its result.
    void waitForPendingRun();

private:
    const Policy m_policy;
    // Atomic because an asynchronous `run` reads it on its worker while polls write it.
    std::atomic<Code> m_state{Code::Idle};
    std::optional<std::future<Code>> m_pending;
    bool m_pendingIsDeferred = false;
};

[[nodiscard]] bool isEndCode(Task::Code code);

// Gives up on a task whose owner can wait no longer (the program is ending) while its
// asynchronous run has not returned, and may never (a run that waits to open a FIFO): the task
// is kept for the rest of the process, so that the run still returns into a live task whenever
// it does, and nothing waits for it. A task without a pending run is simply released.
void abandonTask(std::shared_ptr<Task> task);

// A task that runs a function once every task it depends on is gone (no shared pointer to it
// remains). Until then it reports Running. Any exception from the function ends it Failed.
class SyncTask : public Task {
public:
    using Function = std::function<Code()>;
    using Dependencies = std::vector<std::weak_ptr<Task>>;

    SyncTask(const Policy& policy, Function function, Dependencies dependencies);
    ~SyncTask() override;

protected:
    Code run(double seconds) override;

private:
    Function m_function;
    Dependencies m_dependencies;
};

} // namespace quorin::foundation
