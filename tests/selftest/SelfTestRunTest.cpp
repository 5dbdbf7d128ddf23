// Runs the built program's self-test ("-g") as CI starts it: on an X server of the test's own,
// with --home on a temporary folder and HOME and the XDG folders pointing there too. The chain
// lasts about 70 seconds, so each run is a suite of its own and the two run side by side.
#include "storage/support/DocumentSystem.h"
#include "support/ProgramDriver.h"
#include "support/TempDir.h"

#include "api/Archetype.h"
#include "document/DocumentImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    [[nodiscard]] fs::path home() const { return m_driver.home(); }
    [[nodiscard]] fs::path workFolder() const { return m_sandbox.path() / "work"; }
    [[nodiscard]] fs::path testFolder() const { return home() / "Desktop" / "Nox-TEST"; }

    void SetUp() override {
        fs::create_directories(workFolder());
        ASSERT_TRUE(m_driver.serverRunning()) << "Xvfb could not be started";
    }

    // Runs the program's self-test; with `watchTitles`, follows the main window's title through
    // the steps meanwhile.
    RunResult run(bool watchTitles = false) {
        const auto started = Clock::now();
        RunResult result;
        if (!m_driver.start({"-g"}, {}, workFolder())) {
            return result;
        }
        if (watchTitles) {
            result.titlesSeen = followTitles(started + runDeadline);
        }
        result.exitCode = m_driver.waitForExit(std::max(
            std::chrono::duration_cast<std::chrono::milliseconds>(started + runDeadline - Clock::now()),
            std::chrono::milliseconds(0)));
        result.seconds = Clock::now() - started;
        result.output = readWholeFile(m_driver.outputFile());
        result.errors = readWholeFile(m_driver.errorFile());
        return result;
    }

    // The names the main window's title showed ("<name> - Solvane Nox", with a star while there
    // are unsaved changes), in order, repeats dropped, until the program ends.
    std::vector<std::string> followTitles(Clock::time_point deadline) {
        const std::optional<Window> window = m_driver.waitForWindow(
            " - Solvane Nox$",
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
        if (!window) {
            return {};
        }
        std::vector<std::string> names;
        for (std::string name : m_driver.followTitles(*window, deadline)) {
            if (!name.ends_with(kMainTitleSuffix)) {
                continue;
            }
            name.resize(name.size() - kMainTitleSuffix.size());
            if (name.ends_with('*')) {
                name.pop_back();
            }
            if (names.empty() || names.back() != name) {
                names.push_back(name);
            }
        }
        return names;
    }

    // The run's log file.
    [[nodiscard]] std::string logText() const { return readWholeFile(m_driver.logFile()); }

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
    ProgramDriver m_driver{SOLVANE_PROGRAM_PATH, m_sandbox.path()};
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
