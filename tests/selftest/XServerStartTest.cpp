// The X server the program drivers and the viewport's tests start for themselves, on a loaded
// machine: stand-in servers (shell scripts given Xvfb's arguments) that answer late, fail their
// first start, hang, or are interrupted by signals while the test waits for them.
#include "support/ProgramDriver.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A stand-in server in `folder`: every start appends its process id to "starts.txt", then runs
// `body` with the display fd in $2 (Xvfb's arguments are "-displayfd <fd> ..."). Bash, whose
// redirections take a descriptor of two digits.
fs::path writeStandInServer(const fs::path& folder, const std::string& body) {
    const fs::path script = folder / "server.sh";
    std::ofstream out(script);
    out << "#!/bin/bash\n"
        << "starts=\"" << (folder / "starts.txt").string() << "\"\n"
        << "echo $$ >> \"$starts\"\n"
        << "start=$(wc -l < \"$starts\")\n"
        << body;
    out.close();
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// The process ids of the stand-in's starts, in order.
std::vector<pid_t> standInStarts(const fs::path& folder) {
    std::ifstream in(folder / "starts.txt");
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;) {
        pids.push_back(pid);
    }
    return pids;
}

TEST(XServerStart, WaitsForASlowServerAndTriesAFailedOrHungStartOnceMore) {
    struct Case {
        const char* name;
        const char* body;
        milliseconds deadline;
        const char* display;
        std::size_t starts;
    };
    const std::vector<Case> cases = {
        // The number comes late and in two writes.
        {"slow", "sleep 1\nprintf 4 >&$2\nsleep 0.3\nprintf '2\\n' >&$2\nexec sleep 600\n",
         milliseconds(20000), ":42", 1},
        // The first start ends without a number (another server took its display, say).
        {"first start fails", "[ \"$start\" = 1 ] && exit 1\necho 43 >&$2\nexec sleep 600\n",
         milliseconds(20000), ":43", 2},
        // The first start hangs past its deadline; it is ended and started again.
        {"first start hangs", "[ \"$start\" = 1 ] && exec sleep 600\necho 44 >&$2\nexec sleep 600\n",
         milliseconds(1500), ":44", 2},
        // Never a number: no display after the second start, and no third.
        {"never starts", "exit 1\n", milliseconds(20000), "", 2},
    };
    for (const Case& c : cases) {
        TempDir folder;
        const fs::path script = writeStandInServer(folder.path(), c.body);
        std::string failure;
        {
            const XServer server(script.string(), c.deadline);
            EXPECT_EQ(server.display(), c.display) << c.name;
            failure = server.failure();
        }
        const std::vector<pid_t> starts = standInStarts(folder.path());
        EXPECT_EQ(starts.size(), c.starts) << c.name;
        EXPECT_EQ(failure.empty(), std::string(c.display) != "") << c.name << ": " << failure;
        // Every start, given up or not, has been ended and reaped with the server.
        for (const pid_t pid : starts) {
            EXPECT_NE(kill(pid, 0), 0) << c.name << ": start " << pid << " still runs";
        }
    }
}

// A signal handler installed without SA_RESTART interrupts the wait for the number; the wait
// goes on.
TEST(XServerStart, SignalsWhileWaitingDoNotEndTheWait) {
    TempDir folder;
    const fs::path script = writeStandInServer(folder.path(), "sleep 0.5\necho 45 >&$2\nexec sleep 600\n");
    struct sigaction tick {};
    tick.sa_handler = [](int) {
    };
    sigemptyset(&tick.sa_mask);
    tick.sa_flags = 0;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGALRM, &tick, &previous), 0);
    itimerval every20ms{{0, 20000}, {0, 20000}};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every20ms, nullptr), 0);
    std::string display;
    {
        const XServer server(script.string(), milliseconds(20000));
        display = server.display();
        const itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
    }
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(display, ":45");
    EXPECT_EQ(standInStarts(folder.path()).size(), 1U);
}

} // namespace
} // namespace quorin::test
