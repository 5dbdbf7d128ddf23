// The main of every test program: isolates the user's folders, then runs the cases.
#include "TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    quorin::test::isolateUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    quorin::test::removeTestRoot();
    return result;
}
