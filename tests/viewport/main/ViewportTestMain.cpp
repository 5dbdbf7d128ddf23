// The main of the viewport's test programs: isolates the user's folders, starts an X server of
// the program's own (so that input sent with xdotool lands in this program's windows only), then
// creates the QApplication on it with the xcb platform: a foreign render window cannot live on
// the offscreen platform.
#include "support/ProgramDriver.h"
#include "support/TestHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    quorin::test::isolateUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        const quorin::test::XServer server;
        if (server.display().empty()) {
            std::fprintf(stderr, "Xvfb could not be started: %s\n", server.failure().c_str());
            return 1;
        }
        setenv("DISPLAY", server.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    quorin::test::removeTestRoot();
    return result;
}
