// Runs the built program's self-test ("-g") as CI starts it: on an X server of the test's own,
// with --home on a temporary folder and HOME and the XDG folders pointing there too. The chain
// lasts about 70 seconds, so each run is a suite of its own and the two run side by side.
#include "storage/support/DocumentSystem.h"
#include "support/TempDir.h"

#include "api/Archetype.h"
#include "document/DocumentImpl.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using dawn::Archetype;

const std::vector<std::string> stepNames = {
    "Import TEST", "Create Entities TEST", "Undo TEST",         "Redo TEST",
    "Save TEST",   "New project TEST",     "Open project TEST", "Crash Time TEST"};

// The step lines, exactly and in order.
const std::string expectedOutput = "Import TEST\n"
                                   "Create Entities TEST\n"
                                   "Undo TEST\n"
                                   "Redo TEST\n"
                                   "Save TEST\n"
                                   "New project TEST\n"
                                   "Open project TEST\n"
                                   "Crash Time TEST\n";

// The chain's own delays add up to 69 s; the sanitizers slow the start and each step.
constexpr std::chrono::seconds runDeadline{150};

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Waits for a child to end, at most until the deadline; its exit status, or -1 when it ended by
// a signal or outlived the deadline (it is then killed).
int waitForExit(pid_t child, std::chrono::milliseconds deadline) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (handle >= 0) {
        pollfd ended{handle, POLLIN, 0};
        const int ready = poll(&ended, 1, static_cast<int>(deadline.count()));
        close(handle);
        if (ready <= 0) {
            kill(child, SIGKILL);
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// An Xvfb of the test's own on a display it picks itself (-displayfd), so that no window of
// another test shares the screen.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd readable{fds[0], POLLIN, 0};
        // The server writes its display number once it accepts connections.
        while (poll(&readable, 1, 20000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number.push_back(c);
        }
        close(fds[0]);
        if (!number.empty()) {
            m_display = ":" + number;
        }
    }
    ~XServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    [[nodiscard]] const std::string& display() const { return m_display; }

private:
    pid_t m_pid = 0;
    std::string m_display;
};

struct RunResult {
    int exitCode = -1;
    // The names the main window's title showed, in order, repeats dropped.
    std::vector<std::string> titlesSeen;
    std::chrono::duration<double> seconds{};
    std::string output;
    std::string errors;
};

// One self-test run of the built program in a sandbox: the program's home, and a working folder
// of its own, which must stay empty.
class SelfTestRun : public ::testing::Test {
protected:
    [[nodiscard]] const fs::path& sandbox() const { return m_sandbox.path(); }
    [[nodiscard]] fs::path home() const { return m_sandbox.path() / "home folder"; }
    [[nodiscard]] fs::path workFolder() const { return m_sandbox.path() / "work"; }
    [[nodiscard]] fs::path testFolder() const { return home() / "Desktop" / "Nox-TEST"; }

    void SetUp() override {
        fs::create_directories(home() / "Desktop");
        fs::create_directories(workFolder());
        ASSERT_FALSE(m_server.display().empty()) << "Xvfb could not be started";
    }

    // Runs the program's self-test; with `watchTitles`, follows the main window's title through
    // the steps meanwhile.
    RunResult run(bool watchTitles = false) {
        fs::create_directories(home() / "runtime");
        fs::permissions(home() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(home() / "tmp");
        const fs::path outputFile = m_sandbox.path() / "stdout.txt";
        const fs::path errorFile = m_sandbox.path() / "stderr.txt";
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = spawn({SOLVANE_PROGRAM_PATH, "--home", home().string(), "-g"}, workFolder(),
                                  outputFile, errorFile);
        RunResult result;
        if (child <= 0) {
            return result;
        }
        if (watchTitles) {
            result.titlesSeen = followTitles(child, started + runDeadline);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            started + runDeadline - std::chrono::steady_clock::now());
        result.exitCode = waitForExit(child, std::max(left, std::chrono::milliseconds(0)));
        result.seconds = std::chrono::steady_clock::now() - started;
        result.output = readFile(outputFile);
        result.errors = readFile(errorFile);
        return result;
    }

    // The names the main window's title showed ("<name> - Solvane Nox", with a star while there
    // are unsaved changes), in order, repeats dropped: read from the X server's notifications of
    // the window's _NET_WM_NAME (the name xdotool getwindowname reads) until the program ends.
    std::vector<std::string> followTitles(pid_t program, std::chrono::steady_clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
        const fs::path found = m_sandbox.path() / "main-window.txt";
        const pid_t search = spawn({"timeout", std::to_string(left.count()), "xdotool", "search", "--sync",
                                    "--onlyvisible", "--name", " - Solvane Nox$"},
                                   workFolder(), found, m_sandbox.path() / "xdotool.txt");
        if (search <= 0 || waitForExit(search, left) != 0) {
            return {};
        }
        const unsigned long window = std::stoul(readFile(found));
        Display* x = XOpenDisplay(m_server.display().c_str());
        if (x == nullptr) {
            return {};
        }
        // The window goes away with the program: a late read must not end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        const Atom titleAtom = XInternAtom(x, "_NET_WM_NAME", False);
        const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
        XSelectInput(x, window, PropertyChangeMask);
        std::vector<std::string> names;
        const auto record = [&] {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x, window, titleAtom, 0, 1024, False, utf8, &type, &format, &count, &after,
                                   &data) != Success ||
                data == nullptr) {
                return;
            }
            std::string name(reinterpret_cast<const char*>(data), count);
            XFree(data);
            const std::string suffix = " - Solvane Nox";
            if (!name.ends_with(suffix)) {
                return;
            }
            name.resize(name.size() - suffix.size());
            if (name.ends_with('*')) {
                name.pop_back();
            }
            if (names.empty() || names.back() != name) {
                names.push_back(name);
            }
        };
        // Selected first, then read: no change between the two is lost.
        record();
        const int ended = static_cast<int>(syscall(SYS_pidfd_open, program, 0));
        for (;;) {
            while (XPending(x) > 0) {
                XEvent event;
                XNextEvent(x, &event);
                if (event.type == PropertyNotify && event.xproperty.atom == titleAtom) {
                    record();
                }
            }
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (wait.count() <= 0 || ended < 0) {
                break;
            }
            pollfd sources[2] = {{ConnectionNumber(x), POLLIN, 0}, {ended, POLLIN, 0}};
            if (poll(sources, 2, static_cast<int>(wait.count())) <= 0 || (sources[1].revents & POLLIN) != 0) {
                break;
            }
        }
        if (ended >= 0) {
            close(ended);
        }
        XCloseDisplay(x);
        return names;
    }

    // Starts a program with the sandbox's environment: HOME, the XDG folders and the temporary
    // folder below the program's home, and the test's own X server.
    pid_t spawn(std::vector<std::string> words, const fs::path& folder, const fs::path& output,
                const fs::path& errors) const {
        const std::map<std::string, std::string> overrides = {
            {"HOME", home().string()},
            {"XDG_CONFIG_HOME", (home() / ".config").string()},
            {"XDG_DATA_HOME", (home() / ".local/share").string()},
            {"XDG_CACHE_HOME", (home() / ".cache").string()},
            {"XDG_STATE_HOME", (home() / ".local/state").string()},
            {"XDG_RUNTIME_DIR", (home() / "runtime").string()},
            {"TMPDIR", (home() / "tmp").string()},
            {"DISPLAY", m_server.display()},
            {"QT_QPA_PLATFORM", "xcb"},
        };
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (!overrides.contains(text.substr(0, text.find('=')))) {
                environment.push_back(text);
            }
        }
        for (const auto& [name, value] : overrides) {
            environment.push_back(name + "=" + value);
        }
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        pid_t child = 0;
        const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? child : -1;
    }

    // The run's log file: the only run folder below the data folder's logs.
    [[nodiscard]] std::string logText() const {
        const fs::path logs = home() / ".local/share/Tessary/logs";
        std::vector<fs::path> runs;
        for (const fs::directory_entry& entry : fs::directory_iterator(logs)) {
            runs.push_back(entry.path());
        }
        if (runs.size() != 1) {
            return {};
        }
        return readFile(runs.front() / (runs.front().filename().string() + ".log"));
    }

    // Every regular file below `folder`, relative to it.
    static std::vector<std::string> filesBelow(const fs::path& folder) {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                found.push_back(fs::relative(entry.path(), folder).string());
            }
        }
        return found;
    }

private:
    TempDir m_sandbox;
    XServer m_server;
};

// The kinds the chain creates, undoes and brings back.
constexpr Archetype::Type createdKinds[] = {Archetype::Type::Environment, Archetype::Type::GroupInstance,
                                            Archetype::Type::LightDefinition, Archetype::Type::Material,
                                            Archetype::Type::VisibilityConfig};

std::map<std::uint64_t, std::size_t> countsByKind(const dawn::Document& document) {
    std::map<std::uint64_t, std::size_t> counts;
    for (const Archetype::Type kind : createdKinds) {
        counts[static_cast<std::uint64_t>(kind)] = document.entitiesOfType(kind).size();
    }
    return counts;
}

TEST_F(SelfTestRun, SavesAndReopensTheProjectAndQuitsCleanly) {
    fs::create_directories(testFolder());
    const RunResult result = run(true);

    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, expectedOutput) << result.errors;
    // The title follows the steps; the names the document takes besides (its first name, the
    // saved file's name while the project loads) may come between.
    std::vector<std::string> stepTitles;
    for (const std::string& name : result.titlesSeen) {
        if (std::find(stepNames.begin(), stepNames.end(), name) != stepNames.end() &&
            (stepTitles.empty() || stepTitles.back() != name)) {
            stepTitles.push_back(name);
        }
    }
    EXPECT_EQ(stepTitles, stepNames) << ::testing::PrintToString(result.titlesSeen);
    EXPECT_TRUE(logText().starts_with("Starting Solvane Nox application --->\n")) << logText();
    EXPECT_TRUE(logText().ends_with("\n---> Ending Solvane Nox application")) << logText();
    EXPECT_NE(result.errors.find("The welcome window is shown."), std::string::npos) << result.errors;
    EXPECT_TRUE(fs::exists(home() / ".config/Tessary/Solvane Nox.conf"));
    EXPECT_TRUE(filesBelow(workFolder()).empty());

    const fs::path project = testFolder() / "TEST.db";
    ASSERT_TRUE(fs::is_regular_file(project)) << result.errors;
    DocumentSystem reader;
    reader.start();
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    EXPECT_EQ(reader.document().path(), project);
    const std::map<std::uint64_t, std::size_t> saved = countsByKind(reader.document());

    // The redo brought the five entities back before the save: the project holds one more of
    // each kind than a new document.
    DocumentSystem fresh;
    fresh.start();
    ASSERT_TRUE(fresh.settle());
    std::map<std::uint64_t, std::size_t> expected = countsByKind(fresh.document());
    for (auto& [kind, count] : expected) {
        ++count;
    }
    EXPECT_EQ(saved, expected);
}

// Without the test folder the save and the open fail; the New in between asks about the unsaved
// changes in a box that stays open.
class SelfTestRunWithoutFolder : public SelfTestRun {};

TEST_F(SelfTestRunWithoutFolder, ReachesQuitAndWritesNothingOutsideItsHome) {
    const RunResult result = run();

    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_LT(result.seconds, runDeadline);
    // The failed save and open do not stop the chain.
    EXPECT_EQ(result.output, expectedOutput) << result.errors;
    EXPECT_FALSE(fs::exists(testFolder()));
    for (const std::string& file : filesBelow(sandbox())) {
        EXPECT_TRUE(file.starts_with("home folder/") || file == "stdout.txt" || file == "stderr.txt") << file;
    }
    EXPECT_TRUE(logText().ends_with("\n---> Ending Solvane Nox application")) << logText();
}

} // namespace
} // namespace quorin::test
