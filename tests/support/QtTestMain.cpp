// The main of the widget test programs: isolates the user's folders like every test main, then
// creates the QApplication that widgets, fonts and pixmaps need before the first case runs.
#include "TestHome.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    quorin::test::isolateUserFolders();
    // CTest sets the platform for each widget test; a program started by hand (or listed by
    // test discovery) must not need a display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    quorin::test::removeTestRoot();
    return result;
}
