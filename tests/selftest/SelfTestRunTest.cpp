// Runs the built program's self-test ("-g") as CI starts it: on an X server of the test's own,
// with --home on a temporary folder and HOME and the XDG folders pointing there too. The chain
// lasts about 70 seconds, so each run is a suite of its own and the two run side by side.
#include "storage/support/DocumentSystem.h"
#include "support/TempDir.h"

#include "api/Archetype.h"
#include "document/DocumentImpl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Waits for a child to end, at most until the deadline; its exit status, or -1 when it was
// killed, ended by a signal or outlived the deadline (it is then killed).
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

    RunResult run() {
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
        fs::create_directories(home() / "runtime");
        fs::permissions(home() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        fs::create_directories(home() / "tmp");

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
        std::vector<std::string> words = {SOLVANE_PROGRAM_PATH, "--home", home().string(), "-g"};
        const fs::path outputFile = m_sandbox.path() / "stdout.txt";
        const fs::path errorFile = m_sandbox.path() / "stderr.txt";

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
        posix_spawn_file_actions_addchdir_np(&actions, workFolder().c_str());
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const auto started = std::chrono::steady_clock::now();
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        RunResult result;
        if (spawned == 0) {
            result.exitCode = waitForExit(child, runDeadline);
        }
        result.seconds = std::chrono::steady_clock::now() - started;
        result.output = readFile(outputFile);
        result.errors = readFile(errorFile);
        return result;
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
    const RunResult result = run();

    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.output, expectedOutput) << result.errors;
    EXPECT_TRUE(logText().ends_with("\n---> Ending Solvane Nox application")) << logText();
    EXPECT_TRUE(filesBelow(workFolder()).empty());

    const fs::path project = testFolder() / "TEST.db";
    ASSERT_TRUE(fs::is_regular_file(project)) << result.errors;
    DocumentSystem reader;
    reader.start();
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    EXPECT_EQ(reader.document().path(), project);
    const std::map<std::uint64_t, std::size_t> saved = countsByKind(reader.document());

    if (result.errors.find("has no window yet") != std::string::npos) {
        // Without a main window the engine never starts: the document gets no default content,
        // stays "not ready" (so Undo and Redo stay disabled), and the created entities are the
        // only ones of their kinds that the project saves.
        for (const auto& [kind, count] : saved) {
            EXPECT_GE(count, 1u) << "kind 0x" << std::hex << kind;
        }
        return;
    }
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
