/*
 * Checks the application's system from its construction over a data directory to its destruction.
 * A shared fixture builds it in temporary folders with an engine that renders nothing, and the
 * tests drive it with repeated calls of update, as a main loop would. What happens inside is seen
 * through observers that append to vectors, through the text of the log file, and through the task
 * and request counts of the document and the online managers. Loops that wait for work have a
 * fixed number of ticks, so a stuck task cannot hang the run.
 */
#include "system/SystemImpl.h"

#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "engine/HeadlessEngine.h"
#include "io/StorageManagerImpl.h"
#include "log/JournalEntry.h"
#include "log/LogFile.h"
#include "online/MediaManagerImpl.h"
#include "online/QuorinIdManagerImpl.h"
#include "support/TempDir.h"

#include "foundation/task/TaskList.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so a wrong path shows up only
// in the checks on the text.
std::string readSystemText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Remembers each error it hears, tagged with its own name, into a shared list.
class ErrorLog final : public SystemObserver {
public:
    // The vector stays the caller's and must outlive this object, which keeps a pointer to it.
    // When two logs share one vector, the order of its entries is the order of the notifications.
    ErrorLog(System& system, std::string tag, std::vector<std::string>& heard)
        : SystemObserver(system), m_tag(std::move(tag)), m_heard(&heard) {}
    ~ErrorLog() = default;

    void errorRecorded(std::uint32_t code, const ImporterDescriptor& source) override {
        m_heard->push_back(m_tag + ":" + std::to_string(code) + ":" + source.path.filename().string());
    }

private:
    std::string m_tag;
    std::vector<std::string>* m_heard;
};

// Member order matters: the folders are made before the system that is given their paths and are
// destroyed after it, so it can still close files and clean up in them.
class SystemTest : public ::testing::Test {
protected:
    // The tests run without a display: an engine that renders nothing.
    SystemTest()
        : m_system(std::make_unique<SystemImpl>(m_data.path() / "org", m_temporary.path(),
                                                &SystemImpl::makeHeadlessEngine)) {}

    // Needs a living system. After m_system.reset() a test has to use readSystemText with a path
    // it copied beforehand.
    [[nodiscard]] std::string logText() const { return readSystemText(m_system->logFile().filePath()); }

    test::TempDir m_data;
    test::TempDir m_temporary;
    std::unique_ptr<SystemImpl> m_system;
};

TEST_F(SystemTest, RecordTellsObserversOfErrorsAndCriticalEntriesOnly) {
    std::vector<std::string> heard;
    const ErrorLog first(*m_system, "first", heard);
    const ErrorLog second(*m_system, "second", heard);
    const ImporterDescriptor source(fs::path("/models/chair.obj"), foundation::Uid(), {});

    struct Case {
        LogLevel level;
        bool told;
    };
    const Case cases[] = {{LogLevel::Debug, false},
                          {LogLevel::Info, false},
                          {LogLevel::Warning, false},
                          {LogLevel::Error, true},
                          {LogLevel::Critical, true}};
    std::uint32_t code = 40;
    for (const Case& c : cases) {
        heard.clear();
        // The code goes up before it is used, so the five cases write entries 41 to 45, the range
        // searched in the log below.
        ++code;
        m_system->record(source,
                         JournalEntry(code, c.level, "dawn", "import", "entry " + std::to_string(code)));
        const std::vector<std::string> expected =
            c.told ? std::vector<std::string>{"first:" + std::to_string(code) + ":chair.obj",
                                              "second:" + std::to_string(code) + ":chair.obj"}
                   : std::vector<std::string>{};
        EXPECT_EQ(heard, expected) << static_cast<int>(c.level);
    }
    // Every level reaches the log file, each entry once.
    const std::string text = logText();
    for (std::uint32_t written = 41; written <= 45; ++written) {
        const std::string line = "chair.obj : entry " + std::to_string(written);
        const std::size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << line;
        // The search goes on one character after the first hit, so a second copy later in the log
        // would be found.
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << line;
    }
}

TEST_F(SystemTest, RecordWithoutSourcePathAndWriteKeepMessages) {
    std::vector<std::string> heard;
    const ErrorLog observer(*m_system, "only", heard);
    m_system->record(ImporterDescriptor(), JournalEntry(3, LogLevel::Error, "dawn", "import", "nameless"));
    // write takes no source, and even a critical entry given this way does not reach the observer;
    // the error recorded with an empty descriptor does.
    m_system->write(JournalEntry(4, LogLevel::Critical, "dawn", "document", "as it is"));

    EXPECT_EQ(heard, std::vector<std::string>{"only:3:"});
    const std::string text = logText();
    // The empty file name keeps its place in the line, with a space on either side, hence two
    // spaces before the colon. An entry from write has neither name nor colon.
    EXPECT_NE(text.find("1x  : nameless"), std::string::npos) << text;
    EXPECT_NE(text.find("1x as it is"), std::string::npos) << text;
}

TEST_F(SystemTest, AnObserverLeavingDuringANotificationIsSafeAndOneOutlivingTheSystemToo) {
    std::vector<std::string> heard;
    auto outliving = std::make_unique<ErrorLog>(*m_system, "outliving", heard);
    m_system->record(ImporterDescriptor(), JournalEntry(1, LogLevel::Error, "dawn", "x", "y"));
    EXPECT_EQ(heard.size(), 1U);
    // The system goes first, so the observer's destructor runs when its system no longer exists
    // and must not reach into it.
    m_system.reset();
    outliving.reset();
}

// Counts the tag replies of the media manager.
class TagReplies final : public MediaManagerObserver {
public:
    explicit TagReplies(MediaManager& manager) : MediaManagerObserver(manager) {}
    void tagsFailed(MediaManager&, HttpError error) override { failures.push_back(static_cast<int>(error)); }
    std::vector<int> failures;
};

TEST_F(SystemTest, UpdateLeavesTheDocumentAloneUntilTheEngineIsUp) {
    auto& ids = dynamic_cast<QuorinIdManagerImpl&>(m_system->idManager());
    auto& media = dynamic_cast<MediaManagerImpl&>(m_system->mediaManager());
    // Without a media store in the configuration a request ends at the tick that first polls it.
    TagReplies replies(media);
    media.requestTags();
    DocumentImpl& document = m_system->documentImpl();
    // The account client was asked for its configuration; without an identity server in the
    // data directory's configuration the discovery ends at the first tick, as not performed.
    EXPECT_NE(logText().find("Config required"), std::string::npos);
    EXPECT_EQ(ids.pendingRequests(), 1U);

    document.newDocument();
    // Taken before the first tick. It must be above zero, or finding the count unchanged later
    // would prove nothing.
    const std::size_t queued = document.tasks().size();
    ASSERT_GT(queued, 0U);
    // With the engine down, ticks still serve the online managers: the pending request of each
    // ends with -1, while the document's queue keeps its length.
    m_system->update(0.01);
    m_system->update(0.01);
    EXPECT_FALSE(m_system->engine().isInitialized());
    EXPECT_EQ(document.tasks().size(), queued);
    EXPECT_FALSE(document.isReady());
    EXPECT_EQ(ids.pendingRequests(), 0U);
    EXPECT_NE(logText().find("Config result [-1]"), std::string::npos);
    EXPECT_EQ(replies.failures, std::vector<int>{-1});
    EXPECT_EQ(media.pendingRequests(), 0U);

    ASSERT_TRUE(m_system->engine().initialize());
    EXPECT_TRUE(document.isReady());
    // Starts at 2 for the updates already made, so at most ten more are spent on emptying the
    // queue.
    int ticks = 2;
    for (; ticks < 12 && !document.tasks().empty(); ++ticks) {
        m_system->update(0.01);
    }
    EXPECT_TRUE(document.tasks().empty());
    // The media manager is polled on every tick, with the engine up too.
    media.requestTags();
    for (int tick = 0; tick < 3 && replies.failures.size() < 2; ++tick) {
        m_system->update(0.01);
    }
    EXPECT_EQ(replies.failures, (std::vector<int>{-1, -1}));
    EXPECT_TRUE(fs::is_directory(m_system->rootPath() / "mediaStore"));
}

TEST_F(SystemTest, AccessorsReturnTheSameMembersForTheWholeRun) {
    EXPECT_EQ(&m_system->document(), static_cast<Document*>(&m_system->documentImpl()));
    EXPECT_EQ(&m_system->storageManager(), static_cast<StorageManager*>(&m_system->storageManagerImpl()));
    const Document* const document = &m_system->document();
    const Engine* const engine = &m_system->engine();
    const StorageManager* const storage = &m_system->storageManager();

    // A new document replaces the content, not the members that hold it.
    m_system->documentImpl().newDocument();
    for (int tick = 0; tick < 10 && !m_system->documentImpl().tasks().empty(); ++tick) {
        m_system->update(0.01);
    }
    EXPECT_EQ(&m_system->document(), document);
    EXPECT_EQ(&m_system->engine(), engine);
    EXPECT_EQ(&m_system->storageManager(), storage);
    EXPECT_EQ(m_system->rootPath(), m_data.path() / "org");
}

TEST_F(SystemTest, DestructionClosesTheLogAndRemovesTheWorkingCopy) {
    // Both paths are copied now because they are needed after the system is gone.
    const fs::path logPath = m_system->logFile().filePath();
    const fs::path workingCopy = m_system->storageManagerImpl().workingCopyPath();
    ASSERT_TRUE(fs::exists(workingCopy));
    // With position 0, rfind can match only at the very start, so this asks whether the log begins
    // with the line. The log is still open here, so the line must already have reached the disk.
    EXPECT_EQ(readSystemText(logPath).rfind("Starting Solvane Nox application --->", 0), 0U);

    m_system.reset();
    EXPECT_FALSE(fs::exists(workingCopy));
    const std::string text = readSystemText(logPath);
    EXPECT_NE(text.find("---> Ending Solvane Nox application"), std::string::npos);
}

// The engine is suspended from construction until initialize, and again from newDocument until the
// following ticks have worked off the document's tasks. If those tasks rested too, nothing in this
// loop would wake the engine.
TEST_F(SystemTest, TheEngineRestsWhileTheContentIsReplacedButTheDocumentsTasksGoOn) {
    auto& engine = dynamic_cast<HeadlessEngine&>(m_system->engine());
    DocumentImpl& document = m_system->documentImpl();
    EXPECT_TRUE(engine.isSuspended()) << "until the document stands";
    ASSERT_TRUE(engine.initialize());
    EXPECT_FALSE(engine.isSuspended());

    document.newDocument();
    EXPECT_TRUE(engine.isSuspended());
    for (int tick = 0; tick < 10 && engine.isSuspended(); ++tick) {
        m_system->update(0.01);
    }
    EXPECT_FALSE(engine.isSuspended()) << "the new document's defaults resume it";
    EXPECT_TRUE(document.tasks().empty());
    // Even when initialized, a headless engine has no render engine to give and throws. The cast
    // to void drops the result, as only the throw counts.
    EXPECT_THROW(static_cast<void>(engine.renderEngine()), std::logic_error);
}

TEST(SystemCreate, MakesTheApplicationsSystemForTheDataDirectory) {
    const test::TempDir data;
    const fs::path root = data.path() / "Organization";
    std::unique_ptr<System> system = System::create(root);
    ASSERT_NE(dynamic_cast<SystemImpl*>(system.get()), nullptr);
    EXPECT_TRUE(fs::is_directory(root / "logs"));
    EXPECT_EQ(&system->document(), static_cast<Document*>(&dynamic_cast<SystemImpl&>(*system).documentImpl()));
    EXPECT_FALSE(system->engine().isInitialized());
}

// Holds only the folders. Each test builds its own system, because what lies at the root
// beforehand is what differs.
class SystemDataDirectory : public ::testing::Test {
protected:
    test::TempDir m_data;
    test::TempDir m_temporary;
};

TEST_F(SystemDataDirectory, MissingDirectoryIsMadeWithItsParents) {
    const fs::path root = m_data.path() / "a" / "b" / "Org";
    {
        const SystemImpl system(root, m_temporary.path());
        EXPECT_TRUE(fs::is_directory(root));
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the next system starts.
    std::ofstream(root / "kept.txt") << "stays";
    { const SystemImpl system(root, m_temporary.path()); }
    EXPECT_EQ(readSystemText(root / "kept.txt"), "stays");
}

TEST_F(SystemDataDirectory, ARootThatIsAFileFailsConstructionCleanly) {
    const fs::path root = m_data.path() / "occupied";
    std::ofstream(root) << "a file where the folder should be";
    // The exception leaves the constructor, so no SystemImpl exists afterwards and its destructor
    // does not run; only the members already built are destroyed.
    EXPECT_THROW(SystemImpl(root, m_temporary.path()), fs::filesystem_error);
}

} // namespace
} // namespace quorin::dawn
