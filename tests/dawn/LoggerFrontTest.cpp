/*
 * Checks the front that filters log messages by level, formats them and hands them to a Logger. A
 * plain call reaches the logger's write, while a call that names a file reaches record together
 * with a descriptor of that file. RecordingLogger keeps the two apart for the tests of the front
 * alone, and Journal stands at the receiving end where the final text and order matter. The front
 * also remembers the worst level it has let through. Tables of callables let one test body run
 * over several level functions.
 */
#include "log/LoggerFront.h"

#include "document/ImporterDescriptor.h"
#include "log/Journal.h"
#include "log/JournalEntry.h"
#include "log/Logger.h"
#include "support/TempDir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;

// Keeps what reaches each of the two operations apart, so that a test sees which one was used.
struct RecordingLogger final : Logger {
    // Source and entry are stored by value, since the references passed to record need not outlive
    // the call.
    struct Recorded {
        ImporterDescriptor source;
        JournalEntry entry;
    };

    void record(const ImporterDescriptor& source, const JournalEntry& entry) override {
        recorded.push_back({source, entry});
    }
    void write(const JournalEntry& entry) override { written.push_back(entry); }

    std::vector<Recorded> recorded;
    std::vector<JournalEntry> written;
};

// An argument that counts how often it is formatted.
struct Counted {
    // A pointer, so that copies of the argument made on the way to the formatter still raise the
    // test's one counter.
    int* formatted;
};

} // namespace
} // namespace quorin::dawn

// A specialization of fmt::formatter must stand in a namespace that encloses fmt's template, hence
// the closed and reopened namespaces around it. Parsing of the format specification is inherited
// from the int formatter.
template <> struct fmt::formatter<quorin::dawn::Counted> : fmt::formatter<int> {
    auto format(const quorin::dawn::Counted& counted, format_context& context) const {
        // The counter is raised first and then printed, so the first formatting yields "1" and a
        // second one would yield "2".
        ++*counted.formatted;
        return fmt::formatter<int>::format(*counted.formatted, context);
    }
};

namespace quorin::dawn {
namespace {

// Every level function in its plain form, as the level it writes.
const std::vector<std::pair<LogLevel, std::function<void(LoggerFront&)>>>& plainForms() {
    // Critical takes a code before the format, here 9, while the other three take the format
    // first. All of them produce the text "m 1", so one check fits the whole table.
    static const std::vector<std::pair<LogLevel, std::function<void(LoggerFront&)>>> forms = {
        {LogLevel::Debug,
         [](LoggerFront& front) {
             front.debug("m {}", 1);
         }},
        {LogLevel::Info,
         [](LoggerFront& front) {
             front.info("m {}", 1);
         }},
        {LogLevel::Warning,
         [](LoggerFront& front) {
             front.warning("m {}", 1);
         }},
        {LogLevel::Critical,
         [](LoggerFront& front) {
             front.critical(9, "m {}", 1);
         }},
    };
    return forms;
}

// Every level function in its path form.
const std::vector<std::pair<LogLevel, std::function<void(LoggerFront&)>>>& pathForms() {
    // These calls share the path, the code 9 and the text "m 1", so the test can expect the same
    // descriptor and entry and vary just the level.
    static const std::vector<std::pair<LogLevel, std::function<void(LoggerFront&)>>> forms = {
        {LogLevel::Info,
         [](LoggerFront& front) {
             front.info(fs::path("a/chair.skp"), 9, "m {}", 1);
         }},
        {LogLevel::Error,
         [](LoggerFront& front) {
             front.error(fs::path("a/chair.skp"), 9, "m {}", 1);
         }},
        {LogLevel::Critical,
         [](LoggerFront& front) {
             front.critical(fs::path("a/chair.skp"), 9, "m {}", 1);
         }},
    };
    return forms;
}

TEST(LoggerFront, DeliversOnlyLevelsFromItsThresholdOn) {
    // The range runs one past Critical, which is 4, so at threshold 5 even critical messages are
    // dropped.
    for (int threshold = 0; threshold <= 5; ++threshold) {
        for (const auto& [level, log] : plainForms()) {
            SCOPED_TRACE(testing::Message()
                         << "threshold " << threshold << ", level " << static_cast<int>(level));
            RecordingLogger logger;
            LoggerFront front(logger, "dawn", "document", static_cast<LogLevel>(threshold));
            log(front);
            // A level equal to the threshold passes. With threshold 2, Warning (2) is written and
            // Info (1) is not.
            const bool admitted = static_cast<int>(level) >= threshold;
            ASSERT_EQ(logger.written.size(), admitted ? 1u : 0u);
            // A dropped message must not touch the worst level, which stays at its starting value
            // of 0.
            EXPECT_EQ(front.worstLevel(), admitted ? static_cast<int>(level) : 0);
            if (admitted) {
                EXPECT_EQ(logger.written[0].level, level);
                EXPECT_EQ(logger.written[0].message, "m 1");
            }
        }
    }
}

TEST(LoggerFront, WarningRaisesTheWorstLevelAndDebugIsDroppedAtInfo) {
    RecordingLogger logger;
    LoggerFront front(logger, "dawn", "document", LogLevel::Info);
    // The threshold and the worst level are read as numbers: Info is 1, Warning 2 and Critical 4.
    EXPECT_EQ(front.threshold(), 1);
    EXPECT_EQ(front.worstLevel(), 0);

    front.warning("low disk: {} MB", 12);
    EXPECT_EQ(front.worstLevel(), 2);
    front.debug("detail {}", 1);
    EXPECT_EQ(front.worstLevel(), 2);

    ASSERT_EQ(logger.written.size(), 1u);
    EXPECT_EQ(logger.written[0].message, "low disk: 12 MB");
    // A plain warning has no code argument, so its entry carries code 0.
    EXPECT_EQ(logger.written[0].code, 0u);
    EXPECT_TRUE(logger.recorded.empty());
}

TEST(LoggerFront, WorstLevelNeverFalls) {
    RecordingLogger logger;
    LoggerFront front(logger, "dawn", "importer", LogLevel::Debug);
    front.critical(4, "failed");
    // Both later messages pass the Debug threshold and are written, yet the worst level stays at
    // the 4 set by critical.
    front.info("then {}", "fine");
    front.debug("and {}", "more");
    EXPECT_EQ(front.worstLevel(), 4);
    EXPECT_EQ(logger.written.size(), 3u);
}

TEST(LoggerFront, MessagesBelowTheThresholdAreNotFormatted) {
    RecordingLogger logger;
    LoggerFront front(logger, "dawn", "assetLibrary", LogLevel::Warning);
    int formatted = 0;
    // The three calls below lie under the Warning threshold, the path form included. The level has
    // to be tested before formatting, or the counter would rise.
    front.debug("{}", Counted{&formatted});
    front.info("{}", Counted{&formatted});
    front.info(fs::path("chair.skp"), 3, "{}", Counted{&formatted});
    EXPECT_EQ(formatted, 0);

    front.warning("{}", Counted{&formatted});
    // Exactly 1 also shows that an admitted message is formatted once and not again on its way to
    // the logger.
    EXPECT_EQ(formatted, 1);
    ASSERT_EQ(logger.written.size(), 1u);
    EXPECT_EQ(logger.written[0].message, "1");
}

TEST(LoggerFront, CriticalCarriesItsCodeAndTheFrontsSource) {
    RecordingLogger logger;
    LoggerFront front(logger, "dawn", "document", LogLevel::Info);
    front.critical(15, "save() : {}", "disk full");

    ASSERT_EQ(logger.written.size(), 1u);
    const JournalEntry& entry = logger.written[0];
    EXPECT_EQ(entry.message, "save() : disk full");
    EXPECT_EQ(entry.level, LogLevel::Critical);
    EXPECT_EQ(entry.code, 15u);
    // Name and category come from the front's constructor and not from the call, so entries of one
    // front share them.
    EXPECT_EQ(entry.name, "dawn");
    EXPECT_EQ(entry.category, "document");
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(front.worstLevel(), 4);
}

TEST(LoggerFront, FormatsFillThePlaceholdersInOrder) {
    RecordingLogger logger;
    LoggerFront front(logger, "dawn", "importer", LogLevel::Debug);
    front.info("step {} of {}: {}", 3, 5, std::string("Materials"));
    front.debug("no placeholders");
    // Braces in an argument are text, not a format.
    front.info("file {}", "odd{name}.obj");
    ASSERT_EQ(logger.written.size(), 3u);
    EXPECT_EQ(logger.written[0].message, "step 3 of 5: Materials");
    EXPECT_EQ(logger.written[1].message, "no placeholders");
    EXPECT_EQ(logger.written[2].message, "file odd{name}.obj");
}

TEST(LoggerFront, PathFormsGoToRecordWithADescriptorOfTheFile) {
    // A fresh logger and front in each round keep the worst level of one case from hiding that of
    // the next.
    for (const auto& [level, log] : pathForms()) {
        SCOPED_TRACE(static_cast<int>(level));
        RecordingLogger logger;
        LoggerFront front(logger, "dawn", "assetLibrary", LogLevel::Info);
        log(front);

        EXPECT_TRUE(logger.written.empty());
        ASSERT_EQ(logger.recorded.size(), 1u);
        const ImporterDescriptor& source = logger.recorded[0].source;
        // The name is the last part of the path, while the path itself is kept whole. The type
        // follows from the .skp ending.
        EXPECT_EQ(source.name, "chair.skp");
        EXPECT_EQ(source.path, fs::path("a/chair.skp"));
        EXPECT_EQ(source.type, ImporterDescriptor::Type::SketchUp);
        // Beyond name, path and type, the descriptor keeps empty values: a null id, no options and
        // a write time of 0.
        EXPECT_TRUE(source.id.isNull());
        EXPECT_TRUE(source.options.empty());
        EXPECT_EQ(source.lastWriteTime, 0);
        const JournalEntry& entry = logger.recorded[0].entry;
        // Naming the file is the receiver's business.
        EXPECT_EQ(entry.message, "m 1");
        EXPECT_EQ(entry.code, 9u);
        EXPECT_EQ(entry.level, level);
        EXPECT_EQ(front.worstLevel(), static_cast<int>(level));
    }
}

TEST(LoggerFront, ThePlainRecordNamesTheFileInFrontOfTheMessage) {
    // Journal receives the path forms through record and puts the file name and " : " in front of
    // the message. The plain info call goes through write and stays unchanged.
    Journal<ImporterDescriptor> journal;
    LoggerFront front(journal, "dawn", "importer", LogLevel::Debug);
    front.error(fs::path("/models/chair.skp"), 6, "Texture missing: {}", "wood.jpg");
    front.info("Import begin : {}", "chair");
    front.critical(fs::path("models") / "table.obj", 4, "cannot read");

    const std::vector<JournalEntry>& entries = journal.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "chair.skp : Texture missing: wood.jpg");
    EXPECT_EQ(entries[0].level, LogLevel::Error);
    EXPECT_EQ(entries[0].code, 6u);
    EXPECT_EQ(entries[1].message, "Import begin : chair");
    EXPECT_EQ(entries[2].message, "table.obj : cannot read");
    EXPECT_EQ(entries[2].category, "importer");
}

TEST(LoggerFront, ReportsAboutAFileWhoseStatusCannotBeRead) {
    const test::TempDir dir;
    const fs::path loop = dir.path() / "loop.slna";
    // The two links point at each other, so following either one never reaches a file and asking
    // for its status fails.
    fs::create_symlink(dir.path() / "other.slna", loop);
    fs::create_symlink(loop, dir.path() / "other.slna");
    // Confirms the setup: the descriptor's ordinary constructor throws for this path, so the front
    // has to build its descriptor another way.
    ASSERT_THROW((void)ImporterDescriptor(loop, {}, {}), fs::filesystem_error);

    RecordingLogger logger;
    LoggerFront front(logger, "dawn", "document", LogLevel::Info);
    front.critical(loop, 15, "saveAs() : {}", "Too many levels of symbolic links");

    ASSERT_EQ(logger.recorded.size(), 1u);
    EXPECT_EQ(logger.recorded[0].source.name, "loop.slna");
    // The type is still found, because it can be told from the name's ending without touching the
    // file.
    EXPECT_EQ(logger.recorded[0].source.type, ImporterDescriptor::Type::SolvaneArchive);
    EXPECT_EQ(logger.recorded[0].source.path, loop);
    EXPECT_EQ(logger.recorded[0].entry.message, "saveAs() : Too many levels of symbolic links");
    EXPECT_EQ(front.worstLevel(), 4);
}

TEST(Journal, KeepsEveryEntryInOrder) {
    Journal<ImporterDescriptor> journal;
    LoggerFront importer(journal, "dawn", "importer", LogLevel::Debug);
    for (int i = 0; i < 5; ++i) {
        importer.debug("entry {}", i);
    }
    // A second front on the same journal, as the asset library logs on an import's behalf.
    LoggerFront library = importer;
    // The front was copied, so both write to the same journal, but each keeps its own worst level:
    // the importer's stays 0 after this critical entry.
    library.critical(10, "has been catched during the import process");
    EXPECT_EQ(importer.worstLevel(), 0);

    const std::vector<JournalEntry>& entries = journal.entries();
    // Five debug entries and the one critical entry of the copy, which comes last at index 5.
    ASSERT_EQ(entries.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entries[static_cast<std::size_t>(i)].message, "entry " + std::to_string(i));
    }
    EXPECT_EQ(entries[5].code, 10u);
    EXPECT_EQ(entries[5].level, LogLevel::Critical);
}

} // namespace
} // namespace quorin::dawn
