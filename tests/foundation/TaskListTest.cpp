#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

namespace quorin::foundation {
namespace {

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

} // namespace
} // namespace quorin::foundation
