/*
 * Checks the text form of a log entry in both directions: what the constructor stamps, what
 * toString() prints, and what parseJournalLine() and parseTime() read back. Where whole lines are
 * compared with literals, entryAt() supplies a fixed time and count. The round trip feeds
 * toString() straight into parseJournalLine(), and the later cases show which lines are refused
 * and what a refused line leaves behind.
 */
#include "log/JournalEntry.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace quorin::dawn {
namespace {

// Formats with JournalEntry::timeFormat itself, so the comparison follows the format of the class.
// The return value of strftime, the number of characters written, becomes the length of the
// string.
std::string localTimeText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    std::array<char, 80> buffer{};
    return std::string(buffer.data(),
                       std::strftime(buffer.data(), buffer.size(), JournalEntry::timeFormat, &local));
}

// The constructor sets the time and the count itself, so both are overwritten afterwards. The
// fixed source is what appears as "[dawn] [importer]" in the expected lines.
JournalEntry entryAt(const std::string& time, LogLevel level, const std::string& message,
                     std::int32_t count) {
    JournalEntry entry(0, level, "dawn", "importer", message);
    entry.time = time;
    entry.count = count;
    return entry;
}

TEST(JournalEntry, NewEntryIsStampedWithTheLocalTimeAndCountsOnce) {
    // The clock is read before and after construction because a second may tick over in between:
    // with 15:30:12 before and 15:30:13 after, either stamp is right.
    const std::string before = localTimeText(std::time(nullptr));
    const JournalEntry entry(15, LogLevel::Critical, "dawn", "document", "save() : disk full");
    const std::string after = localTimeText(std::time(nullptr));

    EXPECT_TRUE(entry.time == before || entry.time == after) << entry.time;
    // Ten characters of date, one space and eight of clock time make 19.
    EXPECT_EQ(entry.time.size(), 19u);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(entry.code, 15u);
    EXPECT_EQ(entry.level, LogLevel::Critical);
}

TEST(JournalEntry, LineBreaksOfTheMessageBecomeSpaces) {
    EXPECT_EQ(JournalEntry(0, LogLevel::Info, "dawn", "id", "a\nb").message, "a b");
    // Each break character is replaced on its own, so a "\r\n" pair leaves two spaces, not one.
    EXPECT_EQ(JournalEntry(0, LogLevel::Info, "dawn", "id", "a\r\nb").message, "a  b");
    EXPECT_EQ(JournalEntry(0, LogLevel::Info, "dawn", "id", "\n\r").message, "  ");
}

TEST(JournalEntry, TextLineShowsTimeLevelSourceCountAndMessage) {
    // The value 7 matches no level and prints as INFO. An empty message still leaves the space
    // after the count, and a negative count is printed as it is.
    const struct {
        LogLevel level;
        std::int32_t count;
        const char* message;
        const char* line;
    } cases[] = {
        {LogLevel::Error, 3, "chair.skp : Texture missing",
         "24/07/2023 15:30:12 ERROR [dawn] [importer] 3x chair.skp : Texture missing"},
        {LogLevel::Debug, 1, "m", "24/07/2023 15:30:12 DEBUG [dawn] [importer] 1x m"},
        {LogLevel::Warning, 1, "m", "24/07/2023 15:30:12 WARNING [dawn] [importer] 1x m"},
        {LogLevel::Critical, 1, "m", "24/07/2023 15:30:12 CRITICAL [dawn] [importer] 1x m"},
        {static_cast<LogLevel>(7), 1, "m", "24/07/2023 15:30:12 INFO [dawn] [importer] 1x m"},
        {LogLevel::Info, 12, "", "24/07/2023 15:30:12 INFO [dawn] [importer] 12x "},
        {LogLevel::Info, -2, "m", "24/07/2023 15:30:12 INFO [dawn] [importer] -2x m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entryAt("24/07/2023 15:30:12", c.level, c.message, c.count).toString(), c.line);
    }
}

TEST(JournalEntry, LevelNamesWithInfoForUnknownLevels) {
    const struct {
        int level;
        const char* name;
    } cases[] = {{0, "DEBUG"},    {1, "INFO"}, {2, "WARNING"}, {3, "ERROR"},
                 {4, "CRITICAL"}, {5, "INFO"}, {-1, "INFO"}};
    // The values 5 and -1 lie just outside the known range of 0 to 4, one on each side.
    for (const auto& c : cases) {
        EXPECT_EQ(JournalEntry::logLevelName(c.level), c.name) << c.level;
    }
}

TEST(JournalEntry, TextLineParsesBackToTheSameEntry) {
    // The cases aim at what could confuse a parser: brackets and "2x" inside a message, an empty
    // source, an empty message, outer blanks that must survive, and the largest 32-bit count.
    const struct {
        LogLevel level;
        const char* name;
        const char* category;
        const char* message;
        std::int32_t count;
    } cases[] = {
        {LogLevel::Error, "dawn", "importer", "chair.skp : Texture missing", 3},
        {LogLevel::Critical, "dawn", "document", "save() : [x] 2x fails", 1},
        {LogLevel::Debug, "dawn", "assetLibrary", "", 12},
        {LogLevel::Warning, "", "", "  two leading spaces and a tab\t", 2147483647},
        {LogLevel::Info, "dawn", "id", "negative", -5},
    };
    for (const auto& c : cases) {
        // The lambda is called at once, so that the original can be const although its count is
        // set after construction.
        const JournalEntry original = [&] {
            JournalEntry entry(9, c.level, c.name, c.category, c.message);
            entry.count = c.count;
            return entry;
        }();
        // Starts with the code 42 while the original has 9, so the check below can tell an
        // untouched code from a copied one.
        JournalEntry parsed(42, LogLevel::Info, "", "", "");
        JournalEntry::parseJournalLine(parsed, original.toString());
        EXPECT_EQ(parsed.code, 42u) << "the code is not part of the line";
        EXPECT_EQ(parsed.level, original.level) << c.message;
        EXPECT_EQ(parsed.name, original.name) << c.message;
        EXPECT_EQ(parsed.category, original.category) << c.message;
        EXPECT_EQ(parsed.message, original.message) << c.message;
        EXPECT_EQ(parsed.time, original.time) << c.message;
        EXPECT_EQ(parsed.count, original.count) << c.message;
    }
}

TEST(JournalEntry, LevelWordsMustMatchExactlyElseReadAsInfo) {
    const struct {
        const char* word;
        LogLevel level;
    } cases[] = {{"ERROR", LogLevel::Error},
                 {"error", LogLevel::Info},
                 {"FATAL", LogLevel::Info},
                 {"DEBUG", LogLevel::Debug}};
    for (const auto& c : cases) {
        // Starts at Critical, a level that no case expects, so a parser that left the level alone
        // would fail each case.
        JournalEntry entry(0, LogLevel::Critical, "", "", "");
        JournalEntry::parseJournalLine(entry, std::string("01/01/2023 00:00:00 ") + c.word + " [a] [b] 1x m");
        EXPECT_EQ(entry.level, c.level) << c.word;
    }
}

TEST(JournalEntry, LinesThatNoEntryMakesThrowAndLeaveTheEntryAlone) {
    // A line that ends too early and a count too large for 32 bits give out_of_range. A count that
    // is no number gives invalid_argument, and so does a source name with a space in it.
    const struct {
        const char* line;
        bool outOfRange; // else invalid_argument
    } cases[] = {
        {"", true},
        {"01/01/2023 00:00:00 INFO [a] [b]", true},
        {"01/01/2023 00:00:00 INFO [a] [b] 1x", true},
        {"01/01/2023 00:00:00 INFO [a] [b] countx message", false},
        {"01/01/2023 00:00:00 INFO [a] [b] x message", false},
        {"01/01/2023 00:00:00 INFO [a] [b] 99999999999x message", true},
        {"01/01/2023 00:00:00 INFO [my source] [b] 1x message", false},
    };
    for (const auto& c : cases) {
        JournalEntry entry = entryAt("24/07/2023 15:30:12", LogLevel::Error, "kept", 3);
        if (c.outOfRange) {
            EXPECT_THROW(JournalEntry::parseJournalLine(entry, c.line), std::out_of_range) << c.line;
        } else {
            EXPECT_THROW(JournalEntry::parseJournalLine(entry, c.line), std::invalid_argument) << c.line;
        }
        // The printed line holds the time, level, source, count and message, so this one
        // comparison shows that no half-read value reached them.
        EXPECT_EQ(entry.toString(), "24/07/2023 15:30:12 ERROR [dawn] [importer] 3x kept") << c.line;
    }
}

TEST(JournalEntry, ParsedTimesSubtractInSeconds) {
    const auto timeOf = [](const char* text) {
        return entryAt(text, LogLevel::Info, "", 1).parseTime();
    };
    // Only differences are compared, since the absolute values depend on the time zone of the
    // machine.
    EXPECT_EQ(timeOf("01/01/2023 00:00:00") - timeOf("31/12/2022 23:59:59"), 1);
    EXPECT_EQ(timeOf("24/07/2023 15:30:17") - timeOf("24/07/2023 15:30:12"), 5);
    EXPECT_EQ(timeOf("01/03/2024 00:00:00") - timeOf("28/02/2024 00:00:00"), 2 * 86400) << "leap day";
}

TEST(JournalEntry, TimeTextThatIsNoDateParsesAsMinusOne) {
    // The whole text has to match: a date without a clock time is refused, and so is a complete
    // time with words after it.
    for (const char* text : {"not a date", "", "24/07/2023", "24/07/2023 15:30:12 and more"}) {
        EXPECT_EQ(entryAt(text, LogLevel::Info, "", 1).parseTime(), -1) << text;
    }
}

} // namespace
} // namespace quorin::dawn
