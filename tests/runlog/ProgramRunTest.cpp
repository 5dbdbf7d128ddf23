// Runs the built program the way a user starts it and looks at the log file it leaves behind.
#include "log/LogFile.h"

#include "support/ProgramDriver.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;

// Runs the program with `arguments`, its output going to `output`; returns its exit status, or
// -1 when it could not be started or did not exit normally. The program needs no display to
// start and quit.
int runProgram(const std::vector<std::string>& arguments, const fs::path& output) {
    return test::runProgram(SOLVANE_PROGRAM_PATH, arguments, {{"QT_QPA_PLATFORM", "offscreen"}}, output)
        .exitCode;
}

std::string readRunFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A run as a user makes it: the program starts on an X server of the test's own, shows its
// welcome window, and ends when that window is closed as a window manager closes it.
TEST(ProgramRun, LeavesADatedLogFileWithReportAndClosingLine) {
    const test::TempDir dir;
    test::ProgramDriver driver(SOLVANE_PROGRAM_PATH, dir.path(), "home dir");
    ASSERT_TRUE(driver.serverRunning());
    ASSERT_TRUE(driver.start());
    const std::optional<test::Window> welcome = driver.waitForNewWindow({}, std::chrono::seconds(120));
    ASSERT_TRUE(welcome) << readRunFile(driver.errorFile());
    ASSERT_TRUE(driver.requestClose(*welcome));
    ASSERT_EQ(driver.waitForExit(std::chrono::seconds(120)), 0) << readRunFile(driver.errorFile());

    const fs::path data = driver.dataFolder();
    std::vector<fs::path> runs;
    for (const fs::directory_entry& entry : fs::directory_iterator(data / "logs")) {
        runs.push_back(entry.path());
    }
    ASSERT_EQ(runs.size(), 1u);
    const std::string runName = runs.front().filename().string();
    EXPECT_TRUE(LogFile::isRunName(runName)) << runName;

    const fs::path file = runs.front() / (runName + ".log");
    const std::string text = readRunFile(file);
    EXPECT_TRUE(text.starts_with("Starting Solvane Nox application --->\n"
                                 "\n------------------ System information ------------------\n\n"))
        << text;
    EXPECT_NE(text.find("\n------------------ Network card information ------------------\n"),
              std::string::npos);
    // The System's own lines come between the report and the closing line.
    EXPECT_TRUE(text.ends_with("\n---> Ending Solvane Nox application")) << text;
}

TEST(ProgramRun, HomeOptionWithoutAFolderStopsTheRun) {
    const test::TempDir dir;
    EXPECT_EQ(runProgram({"--home"}, dir.path() / "output.txt"), 2);
    EXPECT_NE(readRunFile(dir.path() / "output.txt").find("--home needs a folder"), std::string::npos);
}

TEST(ProgramRun, DataDirectoryThatCannotBeMadeFailsTheRun) {
    const test::TempDir dir;
    const fs::path home = dir.path() / "home";
    fs::create_directories(home / ".local/share");
    std::ofstream(home / ".local/share/Tessary") << "in the way";
    EXPECT_EQ(runProgram({"--home", home.string()}, dir.path() / "output.txt"), 1);
    EXPECT_NE(readRunFile(dir.path() / "output.txt").find("could not start"), std::string::npos)
        << readRunFile(dir.path() / "output.txt");
}

} // namespace
} // namespace quorin::dawn
