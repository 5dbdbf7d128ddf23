// The main of the widget test programs: isolates the user's folders like every test main, then
// creates the QApplication that widgets, fonts and pixmaps need before the first case runs.
#include "TestHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
        std::optional<QApplication> app;
        // Qt's offscreen platform plugin never frees the screen and cursor it creates with the
        // application: those allocations are left out of the leak check, all later ones count.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        app.emplace(argc, argv);
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
        result = RUN_ALL_TESTS();
    }
    quorin::test::removeTestRoot();
    return result;
}
