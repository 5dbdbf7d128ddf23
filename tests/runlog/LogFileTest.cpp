/*
 * Runs LogFile against real temporary folders and reads back what it leaves on disk. The
 * constructor makes the run's folder, writes the start line and the system report and prunes older
 * runs; write() appends an entry or merges it into the last line; the destructor adds the closing
 * line. Tests of the closing line therefore end the object's life before they read, and pruning
 * tests fill the folder through OldLogs before they build the LogFile. The start time is fixed by
 * julyStart(), which makes the names predictable.
 */
#include "log/LogFile.h"

#include "log/JournalEntry.h"
#include "system/SystemInfo.h"

#include "runlog/support/FakeSystemInfo.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The name that julyStart() leads to, used for the run's folder and, with ".log" added, for the
// file inside it. Later runs of the same second add "-2", "-3" and so on.
constexpr const char* runOf24July = "SolvaneNox_log_2023-07-24-153012";

// 24 July 2023, 15:30:12 local time.
std::time_t julyStart() {
    std::tm local{};
    // Years count from 1900 and months from 0, so the 6 below is July.
    local.tm_year = 2023 - 1900;
    local.tm_mon = 6;
    local.tm_mday = 24;
    local.tm_hour = 15;
    local.tm_min = 30;
    local.tm_sec = 12;
    // With -1, mktime works out itself whether summer time applies. A 0 would claim standard time
    // and could move the hour in the run's name.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// Reads in binary, so that line ends are compared byte for byte. A file that cannot be opened
// gives an empty string, which then fails the caller's comparison.
std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A final line break adds no empty last element, but empty lines in between are kept, so a stray
// blank line between entries would show up in a comparison.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

// Takes only the clock time, since the date is always that of julyStart(). The count stays at the
// 1 set by the constructor, and any higher count in a file comes from merging.
JournalEntry entryAt(const std::string& clock, LogLevel level, const std::string& message,
                     const std::string& name = "dawn") {
    JournalEntry entry(0, level, name, "importer", message);
    entry.time = "24/07/2023 " + clock;
    return entry;
}

// Each test gets its own root folder and machine. The LogFile is left to the test, because its
// lifetime decides when the closing line is written.
class LogFileTest : public ::testing::Test {
protected:
    fs::path root() const { return m_dir.path(); }
    fs::path logs() const { return m_dir.path() / "logs"; }

    // The entry lines of a file: everything after the report and its two empty lines.
    std::vector<std::string> entryLines(const LogFile& log) {
        // The log is still open here, so this also relies on each written entry being visible to
        // another reader as soon as write() returns.
        const std::string text = readFile(log.filePath());
        // The report is built anew from the same machine, so a test must not change the machine
        // between making the LogFile and calling this.
        const std::string head =
            "Starting Solvane Nox application --->\n" + logSystemInformation(machine) + "\n\n";
        EXPECT_TRUE(text.starts_with(head));
        // EXPECT_TRUE does not stop the function, and substr throws when the start lies past the
        // end. The min turns a file that is too short into an empty list.
        return lines(text.substr(std::min(head.size(), text.size())));
    }

    // The report is written while the LogFile is constructed, so a test has to set these fields
    // before that.
    test::FakeSystemInfo machine;

private:
    test::TempDir m_dir;
};

TEST_F(LogFileTest, FirstRunWritesStartLineReportAndClosingLineInItsOwnFolder) {
    machine.processor = "Test CPU";
    // Declared outside the block because the path is needed again once the log has been destroyed.
    fs::path file;
    {
        const LogFile log(root(), julyStart(), machine);
        file = log.filePath();
        EXPECT_EQ(file, logs() / runOf24July / (std::string(runOf24July) + ".log"));
        EXPECT_EQ(readFile(file),
                  "Starting Solvane Nox application --->\n" + logSystemInformation(machine) + "\n\n");
    }
    // The report is followed by two line breaks and the closing line brings one of its own, which
    // makes three in a row when there are no entries. Nothing follows the closing text, not even a
    // line break.
    EXPECT_EQ(readFile(file), "Starting Solvane Nox application --->\n" + logSystemInformation(machine) +
                                  "\n\n\n---> Ending Solvane Nox application");
}

TEST_F(LogFileTest, EntriesFollowTheReportAndTheClosingLineFollowsThem) {
    fs::path file;
    {
        LogFile log(root(), julyStart(), machine);
        log.write(entryAt("15:30:12", LogLevel::Error, "chair.skp : Texture missing"));
        file = log.filePath();
    }
    const std::string text = readFile(file);
    EXPECT_TRUE(
        text.ends_with("\n\n24/07/2023 15:30:12 ERROR [dawn] [importer] 1x chair.skp : Texture missing\n"
                       "\n---> Ending Solvane Nox application"))
        << text;
}

// One call of write(): the source is the same for each entry, so only the time, level and message
// can decide about merging.
struct Written {
    const char* clock;
    LogLevel level;
    const char* message;
};

// The entries are written in order to a fresh log; the lines are all that may stand after the
// report.
struct MergeCase {
    const char* what;
    std::vector<Written> entries;
    std::vector<std::string> lines;
};

// An entry merges when the last line has the same level and message and is at most five seconds
// old: 15:30:12 and 15:30:17 merge, 15:30:18 does not. The merged line takes the newer entry's
// time. A clock set back from 15:30:12 to 15:29:00 gives a negative distance, which merges too.
TEST_F(LogFileTest, QuickRepeatsRaiseTheCountOfTheLastLine) {
    const auto W = LogLevel::Warning;
    const auto I = LogLevel::Info;
    const std::string prefix = "24/07/2023 ";
    const MergeCase cases[] = {
        {"three times within one second",
         {{"15:30:12", W, "slow"}, {"15:30:12", W, "slow"}, {"15:30:13", W, "slow"}},
         {prefix + "15:30:13 WARNING [dawn] [importer] 3x slow"}},
        {"exactly five seconds later",
         {{"15:30:12", W, "slow"}, {"15:30:17", W, "slow"}},
         {prefix + "15:30:17 WARNING [dawn] [importer] 2x slow"}},
        {"six seconds later",
         {{"15:30:12", W, "slow"}, {"15:30:18", W, "slow"}},
         {prefix + "15:30:12 WARNING [dawn] [importer] 1x slow",
          prefix + "15:30:18 WARNING [dawn] [importer] 1x slow"}},
        {"another message one second later",
         {{"15:30:12", W, "slow"}, {"15:30:13", W, "fast"}},
         {prefix + "15:30:12 WARNING [dawn] [importer] 1x slow",
          prefix + "15:30:13 WARNING [dawn] [importer] 1x fast"}},
        {"another level",
         {{"15:30:12", W, "slow"}, {"15:30:12", I, "slow"}},
         {prefix + "15:30:12 WARNING [dawn] [importer] 1x slow",
          prefix + "15:30:12 INFO [dawn] [importer] 1x slow"}},
        {"only the last line merges",
         {{"15:30:12", W, "slow"}, {"15:30:12", W, "fast"}, {"15:30:13", W, "slow"}},
         {prefix + "15:30:12 WARNING [dawn] [importer] 1x slow",
          prefix + "15:30:12 WARNING [dawn] [importer] 1x fast",
          prefix + "15:30:13 WARNING [dawn] [importer] 1x slow"}},
        {"a clock that went back",
         {{"15:30:12", W, "slow"}, {"15:29:00", W, "slow"}},
         {prefix + "15:29:00 WARNING [dawn] [importer] 2x slow"}},
    };
    for (const MergeCase& c : cases) {
        // A folder for each case: in a shared one the fixed start time would give the second case
        // a run name ending in "-2".
        const test::TempDir dir;
        LogFile log(dir.path(), julyStart(), machine);
        for (const Written& w : c.entries) {
            log.write(entryAt(w.clock, w.level, w.message));
        }
        EXPECT_EQ(entryLines(log), c.lines) << c.what;
    }
}

TEST_F(LogFileTest, LongerMergedLineAndLaterEntriesStayWhole) {
    LogFile log(root(), julyStart(), machine);
    // The tenth repeat turns "9x" into "10x", so the line grows by one character when it is
    // rewritten. The entries after it show that the next line still starts in the right place.
    for (int i = 0; i < 10; ++i) {
        log.write(entryAt("15:30:12", LogLevel::Info, "tick"));
    }
    log.write(entryAt("15:30:12", LogLevel::Info, "tock"));
    log.write(entryAt("15:30:13", LogLevel::Info, "tock"));
    const std::vector<std::string> expected = {"24/07/2023 15:30:12 INFO [dawn] [importer] 10x tick",
                                               "24/07/2023 15:30:13 INFO [dawn] [importer] 2x tock"};
    EXPECT_EQ(entryLines(log), expected);
}

TEST_F(LogFileTest, LastLineThatDoesNotParseBackGetsTheRepeatOnALineOfItsOwn) {
    LogFile log(root(), julyStart(), machine);
    // The space in "my source" makes the line unreadable for parseJournalLine(). The repeat can
    // then not be recognised as one and is appended with a count of its own, without an error
    // reaching the caller.
    log.write(entryAt("15:30:12", LogLevel::Info, "opened", "my source"));
    log.write(entryAt("15:30:12", LogLevel::Info, "opened", "my source"));
    log.write(entryAt("15:30:13", LogLevel::Info, "next"));
    const std::vector<std::string> expected = {"24/07/2023 15:30:12 INFO [my source] [importer] 1x opened",
                                               "24/07/2023 15:30:12 INFO [my source] [importer] 1x opened",
                                               "24/07/2023 15:30:13 INFO [dawn] [importer] 1x next"};
    EXPECT_EQ(entryLines(log), expected);
}

TEST_F(LogFileTest, LastLineChangedByAnotherProgramIsNeverLeftHalfOverwritten) {
    LogFile log(root(), julyStart(), machine);
    log.write(entryAt("15:30:12", LogLevel::Info, "slow"));
    {
        // Another program writes the count with leading zeros: the merged line would be shorter.
        std::string text = readFile(log.filePath());
        // Searches from the end, since the entry stands after the report.
        const std::string::size_type count = text.rfind("1x slow");
        ASSERT_NE(count, std::string::npos);
        text.replace(count, 1, "0001");
        // The temporary stream is closed at the end of this statement, so the changed text is on
        // disk before the next write().
        std::ofstream(log.filePath(), std::ios::binary) << text;
    }
    // Merging would turn "0001x" into "2x", three characters less, and leave a remainder of the
    // old line. The entry gets its own line instead, and the next repeat merges into that one.
    log.write(entryAt("15:30:13", LogLevel::Info, "slow"));
    log.write(entryAt("15:30:14", LogLevel::Info, "slow"));
    const std::vector<std::string> expected = {"24/07/2023 15:30:12 INFO [dawn] [importer] 0001x slow",
                                               "24/07/2023 15:30:14 INFO [dawn] [importer] 2x slow"};
    EXPECT_EQ(entryLines(log), expected);
}

TEST_F(LogFileTest, SecondRunOfTheSameSecondKeepsTheFirstRunsFile) {
    // The optional lets the test end the first run at a chosen point: reset() destroys the log,
    // which writes the closing line before the text is kept for comparison.
    std::optional<LogFile> first(std::in_place, root(), julyStart(), machine);
    first->write(entryAt("15:30:12", LogLevel::Info, "first run"));
    const fs::path firstFile = first->filePath();
    first.reset();
    const std::string firstText = readFile(firstFile);

    const LogFile second(root(), julyStart(), machine);
    const std::string secondRun = std::string(runOf24July) + "-2";
    EXPECT_EQ(second.filePath(), logs() / secondRun / (secondRun + ".log"));
    EXPECT_EQ(readFile(firstFile), firstText);
    EXPECT_TRUE(firstText.ends_with("1x first run\n\n---> Ending Solvane Nox application"));

    // The second run is still open and holds "-2", so the search for a free name has to go on to
    // "-3".
    const LogFile third(root(), julyStart(), machine);
    EXPECT_EQ(third.filePath().parent_path().filename(), std::string(runOf24July) + "-3");
}

TEST_F(LogFileTest, LogFolderThatCannotBeMadeFailsTheStart) {
    // A plain file stands where a folder is needed, so no folder can be created below it.
    const fs::path blocked = root() / "blocked";
    std::ofstream(blocked) << "a file where the data directory should be";
    try {
        const LogFile log(blocked, julyStart(), machine);
        FAIL() << "the log file opened below a file";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("create_directories"), std::string::npos) << error.what();
        // The trailing slash matters: paths are compared element by element, and "logs/" has an
        // empty last element that "logs" lacks.
        EXPECT_EQ(error.path1(), blocked / "logs/");
    }
}

// The whole name has to fit: the prefix at the very start, date and time with the right digits and
// dashes, then either the end or a dash followed by digits only. A name ending in ".log" is
// refused, since a run is its folder.
TEST(LogFileNames, RunNamesAreRecognised) {
    const struct {
        const char* name;
        bool isRun;
    } cases[] = {
        {"SolvaneNox_log_2023-07-24-153012", true},    {"SolvaneNox_log_2023-07-24-153012-2", true},
        {"SolvaneNox_log_2023-07-24-153012-17", true}, {"SolvaneNox_log_2023-07-24-153012.log", false},
        {"SolvaneNox_log_2023-07-24-153012-", false},  {"SolvaneNox_log_2023-07-24-153012-2a", false},
        {"SolvaneNox_log_2023-07-24-15301", false},    {"SolvaneNox_log_2023_07_24_153012", false},
        {"SolvaneNox_log_notes.txt", false},           {"SolvaneNox_log_", false},
        {"x_SolvaneNox_log_2023-07-24-153012", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LogFile::isRunName(c.name), c.isRun) << c.name;
    }
}

// A data directory whose log folder holds older runs and other files, each with a last write
// time set by the test.
class OldLogs {
public:
    OldLogs() { fs::create_directories(logs()); }

    fs::path root() const { return m_dir.path() / "data"; }
    fs::path logs() const { return root() / "logs"; }

    // Runs named in the order opposite to their age: the run named last is the oldest, so that
    // sorting by name would pick the wrong ones. `ageStep` is how much older each run is than the
    // one before it (a negative age lies in the future).
    void addRuns(int count, std::chrono::hours ageStep = 1h) {
        for (int i = 0; i < count; ++i) {
            // The day in the name rises with the index while the time stamp moves further back:
            // index 0 is day 01 and one step old, index 13 is day 14 and 14 steps old.
            const std::string name = "SolvaneNox_log_2022-01-" + twoDigits(i + 1) + "-120000";
            fs::create_directories(logs() / name);
            std::ofstream(logs() / name / (name + ".log")) << "old run " << i;
            // Set last, because creating the log file inside the folder updates the folder's own
            // write time.
            fs::last_write_time(logs() / name, fs::file_time_type::clock::now() - (i + 1) * ageStep);
            m_runs.push_back(name);
        }
    }

    void addFile(const std::string& name, std::chrono::hours age) {
        // The temporary stream is closed before the time is set, so that its output cannot renew
        // the time stamp afterwards.
        std::ofstream(logs() / name) << "not a run";
        fs::last_write_time(logs() / name, fs::file_time_type::clock::now() - age);
    }

    // The added runs still present, in the order they were added.
    std::vector<std::string> remainingRuns() const {
        std::vector<std::string> remaining;
        for (const std::string& name : m_runs) {
            if (fs::exists(logs() / name)) {
                remaining.push_back(name);
            }
        }
        return remaining;
    }

    // With a positive age step these are the youngest runs, the ones that pruning should keep. The
    // count must not exceed the number of added runs.
    std::vector<std::string> firstRuns(std::size_t count) const {
        return {m_runs.begin(), m_runs.begin() + static_cast<std::ptrdiff_t>(count)};
    }

    // Counts what lies directly in the log folder, plain files as well as runs, including the
    // folder of a new run.
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(logs()), fs::directory_iterator()));
    }

private:
    static std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

    test::TempDir m_dir;
    std::vector<std::string> m_runs;
};

TEST(LogPruning, KeepsTenEntriesByRemovingTheOldestRuns) {
    const struct {
        int olderRuns;
        std::size_t runsLeft;
    } cases[] = {{0, 0}, {5, 5}, {9, 9}, {10, 9}, {14, 9}};
    test::FakeSystemInfo machine;
    for (const auto& c : cases) {
        OldLogs old;
        old.addRuns(c.olderRuns);
        const LogFile log(old.root(), julyStart(), machine);
        EXPECT_EQ(old.remainingRuns(), old.firstRuns(c.runsLeft)) << c.olderRuns << " older runs";
        EXPECT_EQ(old.entryCount(), c.runsLeft + 1) << c.olderRuns << " older runs";
        EXPECT_TRUE(fs::exists(log.filePath()));
    }
}

TEST(LogPruning, OtherFilesCountButAreNeverRemoved) {
    test::FakeSystemInfo machine;
    OldLogs old;
    old.addRuns(9);
    old.addFile("notes.txt", 100h);
    old.addFile("SolvaneNox_log_notes.txt", 100h);
    const LogFile log(old.root(), julyStart(), machine);
    // Nine runs, two files and the new run make twelve entries, so two have to go. The files are
    // older than any run, yet the two oldest runs are taken in their place.
    EXPECT_EQ(old.remainingRuns(), old.firstRuns(7));
    EXPECT_TRUE(fs::exists(old.logs() / "notes.txt"));
    EXPECT_TRUE(fs::exists(old.logs() / "SolvaneNox_log_notes.txt"));
    EXPECT_EQ(old.entryCount(), 10u);
}

TEST(LogPruning, PrefixInTheDataDirectorysPathMarksNothingAsARun) {
    test::FakeSystemInfo machine;
    const test::TempDir dir;
    // The parent folder bears a valid run name. If pruning searched the full path for the prefix,
    // each plain file below it would pass for a run.
    const fs::path root = dir.path() / "SolvaneNox_log_2022-01-01-120000" / "data";
    fs::create_directories(root / "logs");
    for (int i = 0; i < 11; ++i) {
        std::ofstream(root / "logs" / ("file" + std::to_string(i))) << "kept";
        fs::last_write_time(root / "logs" / ("file" + std::to_string(i)),
                            fs::file_time_type::clock::now() - 1h);
    }
    const LogFile log(root, julyStart(), machine);
    // Eleven files and the new run stay above the limit of ten, because nothing here may be
    // removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "logs"), fs::directory_iterator()), 12);
    EXPECT_TRUE(fs::exists(log.filePath()));
}

TEST(LogPruning, NewRunIsKeptEvenWhenOlderRunsLookNewer) {
    test::FakeSystemInfo machine;
    OldLogs old;
    // Run i is dated i + 1 hours ahead, so the first is the oldest of them, and yet newer than the
    // run about to start. Going by age alone, pruning would pick the new run's own folder.
    old.addRuns(10, -1h); // written "in the future": each run looks newer than the new one
    const LogFile log(old.root(), julyStart(), machine);
    EXPECT_TRUE(fs::exists(log.filePath()));
    const std::vector<std::string> remaining = old.remainingRuns();
    const std::vector<std::string> all = old.firstRuns(10);
    EXPECT_EQ(remaining, std::vector<std::string>(all.begin() + 1, all.end()))
        << "the first added is the oldest";
    EXPECT_EQ(old.entryCount(), 10u);
}

} // namespace
} // namespace quorin::dawn
