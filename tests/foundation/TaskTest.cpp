/*
 * Checks the life of a single task through repeated polls: a deferred task does its run inside the
 * poll, while an asynchronous one runs on another thread and a later poll takes its code. The
 * helper tasks record what their runs saw, return scripted codes, throw, or hold a run open until
 * the test releases it. The SyncTask tests cover a function that waits for its dependencies to be
 * destroyed, the outcome of different functions, and destruction while a run is pending.
 */
#include "foundation/task/Task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorin::foundation {
namespace {

using Code = Task::Code;

// A task whose runs return the given codes in turn (the last one repeats) and record the state
// and the seconds each run saw.
class ScriptedTask : public Task {
public:
    // `codes` must hold at least one entry: run() computes size() - 1, which wraps around for an
    // empty vector.
    ScriptedTask(Policy policy, std::vector<Code> codes) : Task(policy), m_codes(std::move(codes)) {}

    std::vector<Code> seenStates;
    std::vector<double> seenSeconds;
    std::vector<std::thread::id> seenThreads;

protected:
    Code run(double seconds) override {
        seenStates.push_back(state());
        seenSeconds.push_back(seconds);
        seenThreads.push_back(std::this_thread::get_id());
        // The state was pushed above, so the size is already one more than this call's index. With
        // two codes the calls take index 0, then 1, and min() holds later calls at 1.
        const std::size_t call = seenStates.size() - 1;
        return m_codes[std::min(call, m_codes.size() - 1)];
    }

private:
    std::vector<Code> m_codes;
};

// A task whose first run throws `exception`, and whose later runs end it as a cancelled task
// should.
template <typename Exception> class ThrowingTask : public Task {
public:
    ThrowingTask(Policy policy, Exception exception) : Task(policy), m_exception(std::move(exception)) {}

    std::vector<Code> seenStates;

protected:
    Code run(double /*seconds*/) override {
        seenStates.push_back(state());
        if (seenStates.size() == 1) {
            throw m_exception;
        }
        // Cancelled comes back only if a cancel request is in place, so the second run's code
        // tells whether the exception was turned into one.
        return state() == Code::CancelRequested ? Code::Cancelled : Code::Finished;
    }

private:
    Exception m_exception;
};

// Polls an asynchronous task until its pending run has returned and its code was taken.
Code pollUntil(Task& task, Code awaited) {
    // The awaited code must be one the task is sure to reach: the loop has no time limit and polls
    // on through other codes, which may start further runs.
    Code code = task.poll(0.0);
    while (code != awaited) {
        std::this_thread::yield();
        code = task.poll(0.0);
    }
    return code;
}

// Each run gets the seconds of its own poll. The first sees Idle, because a deferred task's state
// changes to Running only with the code that run returns.
TEST(Task, DeferredTaskRunsOneSlicePerPollOnThePollingThread) {
    ScriptedTask task(Task::Policy::Deferred, {Code::Running, Code::Running, Code::Running, Code::Finished});

    EXPECT_EQ(task.poll(0.25), Code::Running);
    EXPECT_EQ(task.poll(0.5), Code::Running);
    EXPECT_EQ(task.poll(0.0), Code::Running);
    EXPECT_EQ(task.poll(1.0), Code::Finished);

    EXPECT_EQ(task.seenSeconds, (std::vector<double>{0.25, 0.5, 0.0, 1.0}));
    EXPECT_EQ(task.seenStates, (std::vector<Code>{Code::Idle, Code::Running, Code::Running, Code::Running}));
    for (const auto thread : task.seenThreads) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
}

TEST(Task, AnyPolicyOtherThanAsyncRunsDeferred) {
    ScriptedTask task(static_cast<Task::Policy>(7), {Code::Finished});
    EXPECT_EQ(task.poll(0.0), Code::Finished);
    ASSERT_EQ(task.seenThreads.size(), 1u);
    EXPECT_EQ(task.seenThreads[0], std::this_thread::get_id());
}

// What a run's code does to the task: which predicates hold and whether a later poll runs again.
struct RunResultCase {
    Code code;
    bool finished;
    bool idle;
    bool cancelled;
    bool runsAgain;
};

void PrintTo(const RunResultCase& example, std::ostream* out) {
    *out << static_cast<int>(example.code);
}

class TaskRunResult : public testing::TestWithParam<RunResultCase> {};

TEST_P(TaskRunResult, BecomesTheStateAndDecidesWhetherTheTaskRunsAgain) {
    const RunResultCase& expected = GetParam();
    // A single code repeats, so both polls expect the same answer; only the number of recorded
    // runs shows whether the second poll ran the task or just returned its state.
    ScriptedTask task(Task::Policy::Deferred, {expected.code});

    EXPECT_EQ(task.poll(0.0), expected.code);
    EXPECT_EQ(task.state(), expected.code);
    EXPECT_EQ(task.isFinished(), expected.finished);
    EXPECT_EQ(task.isIdle(), expected.idle);
    EXPECT_EQ(task.isCancelled(), expected.cancelled);

    EXPECT_EQ(task.poll(0.0), expected.code);
    EXPECT_EQ(task.seenStates.size(), expected.runsAgain ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryCode, TaskRunResult,
                         testing::Values(RunResultCase{Code::Idle, false, true, false, true},
                                         RunResultCase{Code::Finished, true, false, false, false},
                                         RunResultCase{Code::Failed, true, false, false, false},
                                         RunResultCase{Code::Running, false, false, false, true},
                                         RunResultCase{Code::CancelRequested, false, false, true, true},
                                         RunResultCase{Code::Cancelled, true, false, true, false}));

TEST(Task, CancelOnAnEndedTaskMakesTheNextPollRunItAgain) {
    // The second code is reached only because cancel() reopens the ended task; without it another
    // poll would return Finished and run nothing.
    ScriptedTask task(Task::Policy::Deferred, {Code::Finished, Code::Cancelled});
    ASSERT_EQ(task.poll(0.0), Code::Finished);

    task.cancel();
    EXPECT_EQ(task.state(), Code::CancelRequested);
    EXPECT_FALSE(task.isFinished());
    EXPECT_TRUE(task.isCancelled());

    EXPECT_EQ(task.poll(0.0), Code::Cancelled);
    EXPECT_EQ(task.seenStates, (std::vector<Code>{Code::Idle, Code::CancelRequested}));
}

TEST(Task, StandardExceptionFromRunRequestsCancellation) {
    // The exception stays inside poll(): the first poll reports the request as its result, and the
    // second runs the task again so that it can end itself.
    ThrowingTask task(Task::Policy::Deferred, std::runtime_error("broken"));

    EXPECT_EQ(task.poll(0.0), Code::CancelRequested);
    EXPECT_EQ(task.poll(0.0), Code::Cancelled);
    EXPECT_EQ(task.seenStates, (std::vector<Code>{Code::Idle, Code::CancelRequested}));
}

TEST(Task, StandardExceptionFromAnAsynchronousRunRequestsCancellation) {
    ThrowingTask task(Task::Policy::Async, std::logic_error("broken"));

    // The polling passes through CancelRequested on the way, and a poll in that state starts the
    // second run, which returns Cancelled.
    pollUntil(task, Code::Cancelled);
    // The first run may already see the Running that the starting poll recorded.
    ASSERT_EQ(task.seenStates.size(), 2u);
    EXPECT_EQ(task.seenStates[1], Code::CancelRequested);
}

TEST(Task, OtherExceptionFromRunEscapesThePollAndLeavesNothingPending) {
    ThrowingTask task(Task::Policy::Deferred, 42);

    EXPECT_THROW(task.poll(0.0), int);
    // The throwing run returned no code, so the state is still the one from before the poll.
    EXPECT_EQ(task.state(), Code::Idle);
    // The failed run is not pending any more: the next poll starts a new one.
    EXPECT_EQ(task.poll(0.0), Code::Finished);
    EXPECT_EQ(task.seenStates.size(), 2u);
}

// An asynchronous task whose run waits until the test releases it.
class HeldTask : public Task {
public:
    explicit HeldTask(Code result) : Task(Policy::Async), m_result(result) {}
    // Lets a run still held go, so that a failed expectation cannot leave the test waiting.
    ~HeldTask() override {
        // The order matters: waiting first would block forever on a run that is still held. The
        // wait belongs in this destructor because the run uses members of this class, which are
        // gone by the time the base destructor starts.
        release();
        waitForPendingRun();
    }

    void release() {
        // A promise takes its value once and throws on a second set_value(). The exchange lets
        // only the first caller through, so the destructor can call this after a test has done so.
        if (!m_releasedOnce.exchange(true)) {
            m_release.set_value();
        }
    }
    void waitUntilStarted() { m_started.wait(); }

    std::atomic<int> runs{0};
    std::atomic<bool> ranOnPollingThread{false};
    std::thread::id pollingThread = std::this_thread::get_id();

protected:
    Code run(double /*seconds*/) override {
        ranOnPollingThread = std::this_thread::get_id() == pollingThread;
        // Only the first run counts down: the latch starts at 1, and taking it below zero is
        // undefined.
        if (++runs == 1) {
            m_started.count_down();
        }
        m_released.wait();
        return m_result;
    }

private:
    Code m_result;
    std::atomic<bool> m_releasedOnce{false};
    std::latch m_started{1};
    std::promise<void> m_release;
    // Must stay below m_release: members are initialised in declaration order, and this one takes
    // its future from that promise.
    std::shared_future<void> m_released = m_release.get_future().share();
};

TEST(Task, AsynchronousRunDoesNotBlockThePolls) {
    HeldTask task(Code::Finished);

    EXPECT_EQ(task.poll(0.0), Code::Running);
    // Without this wait the checks on `runs` and on the thread could come before the worker has
    // entered run().
    task.waitUntilStarted();
    EXPECT_EQ(task.poll(0.0), Code::Running);
    EXPECT_EQ(task.poll(0.0), Code::Running);
    EXPECT_EQ(task.runs, 1);
    EXPECT_FALSE(task.ranOnPollingThread);

    task.release();
    EXPECT_EQ(pollUntil(task, Code::Finished), Code::Finished);
    EXPECT_EQ(task.runs, 1);
}

TEST(Task, PendingAsynchronousRunKeepsACancelRequest) {
    HeldTask task(Code::Cancelled);
    ASSERT_EQ(task.poll(0.0), Code::Running);
    task.waitUntilStarted();

    task.cancel();
    // While the run is held, the polls report the request rather than Running, and neither ends
    // the task. The count of 1 at the end shows that no second run was started to carry out the
    // cancellation.
    EXPECT_EQ(task.poll(0.0), Code::CancelRequested);
    EXPECT_EQ(task.poll(0.0), Code::CancelRequested);

    task.release();
    EXPECT_EQ(pollUntil(task, Code::Cancelled), Code::Cancelled);
    EXPECT_EQ(task.runs, 1);
}

TEST(SyncTask, RunsOnlyOnceEveryDependencyIsGone) {
    auto first = std::make_shared<ScriptedTask>(Task::Policy::Deferred, std::vector<Code>{Code::Finished});
    auto second = std::make_shared<ScriptedTask>(Task::Policy::Deferred, std::vector<Code>{Code::Finished});
    int calls = 0;
    // The task does not keep its dependencies alive; if it did, the resets below could not unblock
    // it.
    SyncTask task(Task::Policy::Deferred,
                  [&] {
                      ++calls;
                      return Code::Finished;
                  },
                  {first, second});

    first->poll(0.0);
    ASSERT_TRUE(first->isFinished());
    // A finished dependency still blocks while anything holds it.
    EXPECT_EQ(task.poll(0.0), Code::Running);
    first.reset();
    EXPECT_EQ(task.poll(0.0), Code::Running);
    EXPECT_EQ(calls, 0);

    // `second` was never polled, so it goes without having finished: what counts is that nobody
    // holds it any more.
    second.reset();
    EXPECT_EQ(task.poll(0.0), Code::Finished);
    EXPECT_EQ(calls, 1);
}

// How a SyncTask ends for a given function when nothing blocks it.
struct SyncOutcomeCase {
    const char* name;
    SyncTask::Function function;
    bool cancelFirst;
    Code expected;
};

void PrintTo(const SyncOutcomeCase& example, std::ostream* out) {
    *out << example.name;
}

class SyncTaskOutcome : public testing::TestWithParam<SyncOutcomeCase> {};

TEST_P(SyncTaskOutcome, EndsAsItsFunctionDecides) {
    const SyncOutcomeCase& example = GetParam();
    SyncTask task(Task::Policy::Deferred, example.function, {});
    if (example.cancelFirst) {
        task.cancel();
    }
    EXPECT_EQ(task.poll(0.0), example.expected);
    // Whatever the first poll left, a second one agrees with it.
    EXPECT_EQ(task.poll(0.0), example.expected);
}

// A throwing function ends a SyncTask as Failed, unlike the plain tasks above, where a standard
// exception requests cancellation and an int escapes the poll. An empty function leaves the task
// Running until it is cancelled. The case cancelled before its first poll has a throwing function,
// so calling it would show as Failed instead of Cancelled.
INSTANTIATE_TEST_SUITE_P(
    Functions, SyncTaskOutcome,
    testing::Values(SyncOutcomeCase{"ReturnsFailed", [] { return Code::Failed; }, false, Code::Failed},
                    SyncOutcomeCase{"ThrowsAnInt", []() -> Code { throw 7; }, false, Code::Failed},
                    SyncOutcomeCase{"ThrowsAStandardException",
                                    []() -> Code { throw std::runtime_error("no"); }, false, Code::Failed},
                    SyncOutcomeCase{"IsEmpty", nullptr, false, Code::Running},
                    SyncOutcomeCase{"IsCancelledBeforeItsFirstPoll",
                                    []() -> Code { throw std::logic_error("must not be called"); }, true,
                                    Code::Cancelled},
                    SyncOutcomeCase{"IsEmptyAndCancelled", nullptr, true, Code::Cancelled}),
    [](const testing::TestParamInfo<SyncOutcomeCase>& info) { return std::string(info.param.name); });

TEST(SyncTask, AsynchronousFunctionRunsOnAWorker) {
    const auto pollingThread = std::this_thread::get_id();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The function captures these locals by reference, so they are declared before the task and
    // outlive it.
    std::atomic<bool> onWorker{false};
    SyncTask task(Task::Policy::Async,
                  [&] {
                      onWorker = std::this_thread::get_id() != pollingThread;
                      released.wait();
                      return Code::Finished;
                  },
                  {});

    EXPECT_EQ(task.poll(0.0), Code::Running);
    EXPECT_EQ(task.poll(0.0), Code::Running);
    release.set_value();
    EXPECT_EQ(pollUntil(task, Code::Finished), Code::Finished);
    EXPECT_TRUE(onWorker);
}

TEST(SyncTask, DestroyingItWaitsForItsPendingAsynchronousRun) {
    std::latch started(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // Turns true only after the reset has returned. If the destructor did not wait, the run could
    // read it as true.
    std::atomic<bool> destroyed{false};
    std::atomic<bool> ranPastItsOwnerDestruction{false};
    // The function's captured text lives on the heap and dies with the task: reading it after
    // the task is gone is caught by the address sanitizer.
    const std::string label(64, 'x');
    auto task = std::make_shared<SyncTask>(
        Task::Policy::Async,
        [&, label] {
            started.count_down();
            released.wait();
            ranPastItsOwnerDestruction = destroyed.load();
            return label.size() == 64 ? Code::Finished : Code::Failed;
        },
        SyncTask::Dependencies{});
    ASSERT_EQ(task->poll(0.0), Code::Running);
    started.wait();

    std::latch destroying(1);
    // The reset needs a thread of its own: it blocks until the run returns, and the run returns
    // only after this thread calls set_value().
    std::thread owner([&] {
        destroying.count_down();
        task.reset();
        destroyed = true;
    });
    destroying.wait();
    // The latch is counted down just before the reset, so the release may come shortly before the
    // destruction or during it. The flag must stay false in both orders.
    release.set_value();
    owner.join();

    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(ranPastItsOwnerDestruction);
}

} // namespace
} // namespace quorin::foundation
