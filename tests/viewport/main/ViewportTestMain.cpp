// The main of the viewport's test programs: isolates the user's folders, starts an X server of
// the program's own (so that input sent with xdotool lands in this program's windows only), then
// creates the QApplication on it with the xcb platform: a foreign render window cannot live on
// the offscreen platform.
#include "support/TestHome.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t g_server = 0;

// Starts Xvfb on a free display it picks itself and returns that display's name ("" on failure).
std::string startServer() {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    g_server = fork();
    if (g_server == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // The server writes its display number once it accepts connections.
    while (poll(&wait, 1, 20000) > 0) {
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number.push_back(c);
    }
    close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

void stopServer() {
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    quorin::test::isolateUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    const std::string display = startServer();
    if (display.empty()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        stopServer();
        return 1;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    stopServer();
    quorin::test::removeTestRoot();
    return result;
}
