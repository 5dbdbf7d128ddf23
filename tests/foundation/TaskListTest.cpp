#include "foundation/task/TaskList.h"
#include "foundation/time/SteadyClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <latch>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quorin::foundation {
namespace {

using Code = Task::Code;

// A deferred task that returns whatever code the test has set (`Cancelled` once cancellation is
// requested), and writes its name and whether it saw the request into a journal shared by the
// tasks of a test.
class SteeredTask : public Task {
public:
    SteeredTask(std::string name, std::vector<std::string>& journal, Code code = Code::Running)
        : Task(Policy::Deferred), code(code), m_name(std::move(name)), m_journal(journal) {}

    Code code;
    int runs = 0;

protected:
    Code run(double /*seconds*/) override {
        ++runs;
        if (state() == Code::CancelRequested) {
            m_journal.push_back(m_name + " cancelled");
            return Code::Cancelled;
        }
        m_journal.push_back(m_name + " ran");
        return code;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

class TaskListTest : public testing::Test {
protected:
    std::shared_ptr<SteeredTask> append(const std::string& name, Code code = Code::Running) {
        auto task = std::make_shared<SteeredTask>(name, journal, code);
        list.append(task);
        return task;
    }

    std::vector<std::string> journal;
    TaskList list;
};

TEST(TaskList, EmptyListUpdatesNothing) {
    TaskList list;
    EXPECT_FALSE(list.update(0.0));
}

TEST(TaskList, FinishedTaskIsRemovedInTheSameUpdate) {
    TaskList list;
    int calls = 0;
    auto task = list.add(Task::Policy::Deferred, [&] {
        ++calls;
        return Task::Code::Finished;
    });
    EXPECT_TRUE(list.update(0.0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(task->state(), Task::Code::Finished);
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(TaskListTest, PollsEachDeferredTaskOncePerUpdate) {
    auto task = append("A");
    for (int update = 1; update <= 3; ++update) {
        EXPECT_TRUE(list.update(0.0));
        EXPECT_EQ(task->runs, update);
    }
    task->code = Code::Finished;
    EXPECT_TRUE(list.update(0.0));
    EXPECT_EQ(task->runs, 4);
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.update(0.0));
    EXPECT_EQ(task->runs, 4);
}

TEST(TaskList, PassesItsSecondsToEveryRun) {
    std::vector<double> seen;
    struct SecondsTask : Task {
        explicit SecondsTask(std::vector<double>& seen) : Task(Policy::Deferred), seen(seen) {}
        Code run(double seconds) override {
            seen.push_back(seconds);
            return state() == Code::CancelRequested ? Code::Cancelled : Code::Running;
        }
        std::vector<double>& seen;
    };
    TaskList list;
    list.append(std::make_shared<SecondsTask>(seen));
    list.append(std::make_shared<SecondsTask>(seen));

    list.update(0.016);
    list.update(0.5);
    EXPECT_EQ(seen, (std::vector<double>{0.016, 0.016, 0.5, 0.5}));
}

TEST_F(TaskListTest, TaskAddedByAFunctionIsPolledInTheSameUpdate) {
    std::shared_ptr<SyncTask> added;
    int addedCalls = 0;
    list.add(Task::Policy::Deferred, [&] {
        added = list.add(Task::Policy::Deferred, [&] {
            ++addedCalls;
            return Code::Finished;
        });
        return Code::Finished;
    });

    EXPECT_TRUE(list.update(0.0));
    EXPECT_EQ(addedCalls, 1);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->state(), Code::Finished);
    EXPECT_TRUE(list.empty());
}

TEST_F(TaskListTest, KeepsEndedEntriesBehindALiveTaskUntilItEnds) {
    auto running = append("A");
    std::weak_ptr<Task> finished = append("B", Code::Finished);

    list.update(0.0);
    EXPECT_TRUE(finished.lock()->isFinished());
    EXPECT_EQ(list.size(), 2u);

    // The next update releases the finished task, but its empty entry waits behind the live one.
    list.update(0.0);
    EXPECT_TRUE(finished.expired());
    EXPECT_EQ(list.size(), 2u);

    running->code = Code::Finished;
    list.update(0.0);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(journal, (std::vector<std::string>{"A ran", "B ran", "A ran", "A ran"}));
}

TEST_F(TaskListTest, NeverPollsAnEndedTaskAgain) {
    auto first = append("A");
    auto ended = append("B", Code::Failed);
    list.update(0.0);
    list.update(0.0);
    list.update(0.0);
    EXPECT_EQ(first->runs, 3);
    EXPECT_EQ(ended->runs, 1);
}

// A SyncTask runs once the list has released its dependency: in the update after the one in which
// the dependency ended when the dependency stands in front of it, one update later otherwise.
struct DependencyOrderCase {
    bool dependencyFirst;
    int updateThatRunsTheFunction;
};

void PrintTo(const DependencyOrderCase& example, std::ostream* out) {
    *out << (example.dependencyFirst ? "dependency first" : "dependency second");
}

class TaskListDependency : public testing::TestWithParam<DependencyOrderCase> {};

TEST_P(TaskListDependency, FunctionRunsOnceTheListReleasedTheDependency) {
    const DependencyOrderCase& example = GetParam();
    std::vector<std::string> journal;
    TaskList list;
    int functionRanInUpdate = 0;
    int update = 0;

    auto dependency = std::make_shared<SteeredTask>("A", journal, Code::Finished);
    const std::weak_ptr<Task> weakDependency = dependency;
    auto addDependent = [&] {
        list.add(Task::Policy::Deferred,
                 [&] {
                     functionRanInUpdate = update;
                     return Code::Finished;
                 },
                 {weakDependency});
    };
    if (example.dependencyFirst) {
        list.append(std::move(dependency));
        addDependent();
    } else {
        addDependent();
        list.append(std::move(dependency));
    }

    while (!list.empty() && update < 5) {
        ++update;
        list.update(0.0);
    }
    EXPECT_EQ(functionRanInUpdate, example.updateThatRunsTheFunction);
    EXPECT_TRUE(list.empty());
}

INSTANTIATE_TEST_SUITE_P(ListOrder, TaskListDependency,
                         testing::Values(DependencyOrderCase{true, 2}, DependencyOrderCase{false, 3}));

TEST_F(TaskListTest, SyncTaskWaitsWhileTheCallerHoldsItsDependency) {
    auto held = append("A", Code::Finished);
    int calls = 0;
    auto waiting = list.add(Task::Policy::Deferred,
                            [&] {
                                ++calls;
                                return Code::Finished;
                            },
                            {held});

    for (int update = 0; update < 3; ++update) {
        list.update(0.0);
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(waiting->state(), Code::Running);

    held.reset();
    list.update(0.0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(list.empty());
}

TEST_F(TaskListTest, CancelBeforeTheFirstUpdateEndsASyncTaskWithoutItsFunction) {
    int calls = 0;
    auto task = list.add(Task::Policy::Deferred, [&] {
        ++calls;
        return Code::Finished;
    });
    task->cancel();
    list.update(0.0);
    EXPECT_EQ(task->state(), Code::Cancelled);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(TaskListTest, CancelAllLeavesNeverPolledTasksAlone) {
    auto started = append("A");
    list.update(0.0);
    auto neverPolled = append("B", Code::Finished);

    list.cancelAll();

    EXPECT_EQ(started->state(), Code::Cancelled);
    EXPECT_EQ(neverPolled->state(), Code::Idle);
    EXPECT_EQ(neverPolled->runs, 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"A ran", "A cancelled"}));
}

TEST_F(TaskListTest, CancelAllRepeatsOnAnEntryUntilItsTaskEnds) {
    // A's runs ignore the request twice before giving in; B gives in at once.
    class Stubborn : public Task {
    public:
        explicit Stubborn(std::vector<std::string>& journal) : Task(Policy::Deferred), m_journal(journal) {}

    protected:
        Code run(double /*seconds*/) override {
            if (state() != Code::CancelRequested) {
                m_journal.push_back("A ran");
                return Code::Running;
            }
            m_journal.push_back("A cancelled");
            return ++m_refusals <= 2 ? Code::Running : Code::Cancelled;
        }

    private:
        std::vector<std::string>& m_journal;
        int m_refusals = 0;
    };
    auto stubborn = std::make_shared<Stubborn>(journal);
    list.append(stubborn);
    auto obliging = append("B");
    list.update(0.0);

    list.cancelAll();

    EXPECT_EQ(stubborn->state(), Code::Cancelled);
    EXPECT_EQ(obliging->state(), Code::Cancelled);
    EXPECT_EQ(journal, (std::vector<std::string>{"A ran", "B ran", "A cancelled", "A cancelled",
                                                 "A cancelled", "B cancelled"}));
}

TEST(TaskList, CancelAllWaitsForAnAsynchronousRunAndEndsTheTask) {
    TaskList list;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> calls{0};
    std::latch started(1);
    auto task = list.add(Task::Policy::Async, [&] {
        ++calls;
        started.count_down();
        released.wait();
        // Ignores the request: only the cancelling run after this one ends the task.
        return Code::Running;
    });
    list.update(0.0);
    ASSERT_EQ(task->state(), Code::Running);
    // Cancelling before the worker is inside the function would end the task without it.
    started.wait();

    std::thread canceller([&] { list.cancelAll(); });
    release.set_value();
    canceller.join();

    EXPECT_EQ(task->state(), Code::Cancelled);
    EXPECT_EQ(calls, 1);
}

// A run that does not return after its cancellation (one that waits to open a FIFO) is given up
// on once the bound has passed on the steady clock: the list ends, and the task lives on for the
// run to return into.
TEST(TaskList, CancelAllGivesUpOnARunThatOutlastsTheBound) {
    auto list = std::make_unique<TaskList>();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto started = std::make_shared<std::latch>(1);
    auto returned = std::make_shared<std::latch>(1);
    std::weak_ptr<Task> task = list->add(Task::Policy::Async, [released, started, returned] {
        started->count_down();
        released.wait();
        returned->count_down();
        return Code::Running;
    });
    list->update(0.0);
    started->wait();

    bool waitedForTheRun = false;
    {
        // Every reading of the clock is a second after the one before.
        const ScopedClockOverride clock([now = std::int64_t{0}]() mutable { return now += 1'000'000'000; });
        std::future<void> cancelled = std::async(std::launch::async, [&] { list->cancelAll(); });
        if (cancelled.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            // Let the run return, so that the test ends with its failure instead of hanging.
            waitedForTheRun = true;
            release.set_value();
        }
        cancelled.get();
    }
    EXPECT_FALSE(waitedForTheRun) << "cancelAll waited for a run that did not return";
    ASSERT_FALSE(task.expired());
    EXPECT_EQ(task.lock()->state(), Code::CancelRequested);
    // Destroying the list does not wait for the run either.
    list.reset();
    EXPECT_FALSE(task.expired());

    if (!waitedForTheRun) {
        release.set_value();
    }
    returned->wait();
}

TEST_F(TaskListTest, DestructionCancelsStartedTasks) {
    auto list = std::make_unique<TaskList>();
    auto task = std::make_shared<SteeredTask>("A", journal);
    list->append(task);
    list->update(0.0);

    list.reset();

    EXPECT_EQ(task->state(), Code::Cancelled);
    EXPECT_EQ(journal, (std::vector<std::string>{"A ran", "A cancelled"}));
}

TEST_F(TaskListTest, OtherExceptionEscapesTheUpdateAndReleasesTheList) {
    struct Throwing : Task {
        Throwing() : Task(Policy::Deferred) {}
        Code run(double /*seconds*/) override { throw 3; }
    };
    list.append(std::make_shared<Throwing>());
    EXPECT_THROW(list.update(0.0), int);

    // Another thread can take the list's mutex again.
    std::size_t seenFromAnotherThread = 0;
    std::thread reader([&] { seenFromAnotherThread = list.size(); });
    reader.join();
    EXPECT_EQ(seenFromAnotherThread, 1u);
}

} // namespace
} // namespace quorin::foundation
