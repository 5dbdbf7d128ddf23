// A project that others write too, with the real program on X servers of the test's own: a second
// running instance of the program on the same home, and the file written from outside between an
// open and a save. Nothing any of them saved is written over unasked, and every question has a
// Cancel after which nothing was written. Pictures and the program's records go to
// test-output/ui/shared-project.
#include "e2e/support/E2ESession.h"
#include "storage/support/DocumentSystem.h"
#include "storage/support/RawDatabase.h"

#include "api/Archetype.h"
#include "asset/AssetLibrary.h"
#include "asset/ImporterDatabase.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "io/SqlStorage.h"
#include "io/WorkingCopyLocation.h"
#include "support/ObjFixtures.h"

#include <csignal>
#include <fstream>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

const std::string sharedTitle = "Shared" + kMainTitleSuffix;
const std::string sharedModifiedTitle = "Shared*" + kMainTitleSuffix;

// The lights and materials of a project file, read back headless.
struct SharedProjectCounts {
    std::size_t lights = 0;
    std::size_t materials = 0;
    bool operator==(const SharedProjectCounts&) const = default;
};

SharedProjectCounts countsInSharedProject(const fs::path& project) {
    DocumentSystem reader;
    reader.start();
    EXPECT_TRUE(reader.document().open(project));
    EXPECT_TRUE(reader.settle());
    return {reader.document().entitiesOfType(Type::LightInstance).size(),
            reader.document().entitiesOfType(Type::Material).size()};
}

class SharedProjectE2E : public E2ESession {
protected:
    SharedProjectE2E() : E2ESession("shared-project") {}

    // Waits until the window's title is `expected`; false, with the failure recorded, otherwise.
    static bool waitForTitleOf(ProgramDriver& x, Window window, const std::string& expected) {
        const std::string last = x.waitForTitle(
            window, [&](const std::string& t) { return t == expected; }, windowDeadline);
        EXPECT_EQ(last, expected);
        return last == expected;
    }

    // Makes a change in the project, saves it with Ctrl+S and sees it saved without a question.
    void changeAndSaveUnasked(ProgramDriver& x, Window main, const std::string& command) {
        runFromPalette(x, main, command);
        ASSERT_TRUE(waitForTitleOf(x, main, sharedModifiedTitle))
            << command << " leaves the project unmodified";
        ASSERT_TRUE(keysTo(x, main, "ctrl+s"));
        ASSERT_TRUE(waitForTitleOf(x, main, sharedTitle)) << "Ctrl+S does not save";
        EXPECT_EQ(x.visibleWindows(), std::vector<Window>{main}) << "Ctrl+S asked something";
    }

    // The working copies of the instances that work in a folder of their own (a second one on a
    // home), in the program's temporary folder.
    static std::vector<fs::path> ownFolderWorkingCopies(const fs::path& temporaryFolder) {
        std::vector<fs::path> copies;
        std::error_code missing;
        for (const fs::directory_entry& entry : fs::directory_iterator(temporaryFolder, missing)) {
            const fs::path copy = entry.path() / std::string(dawn::WorkingCopyLocation::fileName);
            if (entry.path().filename().string().starts_with("slvnox-run-") && fs::exists(copy)) {
                copies.push_back(copy);
            }
        }
        return copies;
    }

    // Whether a copy of the working copy holds a list of imports other than `opened`: the open
    // copied the project's own, and only an auto-save writes the document's. The copy is read,
    // not the file, which the program may be writing.
    bool holdsAnotherImportList(const fs::path& workingCopy, const foundation::DataBuffer& opened) {
        const fs::path copy = files() / "working copy";
        std::error_code error;
        fs::copy_file(workingCopy, copy, fs::copy_options::overwrite_existing, error);
        if (error) {
            return false;
        }
        try {
            const dawn::SqlStorage storage(copy, dawn::SqlStorage::Mode::ReadOnly, false);
            const std::optional<foundation::DataBuffer> list =
                storage.loadChunk(dawn::ImporterDatabase::chunkName, dawn::Storage::defaultTable);
            return list && *list != opened;
        } catch (const std::exception&) {
            return false;
        }
    }

    // Opens the project with Ctrl+O from `from` and waits for the question that another instance
    // has it open.
    std::optional<Window> openAndWaitForQuestion(ProgramDriver& x, Window from, const fs::path& project) {
        EXPECT_TRUE(keysTo(x, from, "ctrl+o"));
        chooseFile(x, {from}, project);
        const std::optional<Window> question = x.waitForNewWindow({from}, windowDeadline);
        EXPECT_TRUE(question) << "the open says nothing of the other instance";
        if (question) {
            EXPECT_EQ(x.title(*question), "Solvane Nox");
            EXPECT_TRUE(x.waitForPainted(*question));
        }
        return question;
    }
};

// Two instances on one home open one project. The second is told that the first has it open:
// Cancel leaves it on its welcome window, Open Anyway opens it. The second saves a light; the
// first, saving a material after it, is asked first: Cancel keeps the second's file as it is,
// Overwrite writes the first's project. A touch from outside is no change and asks nothing. Once
// the first has crashed, the project opens in the second without a question.
TEST_F(SharedProjectE2E, TwoInstancesOnOneProjectAreToldAndNeitherSaveWritesOverTheOtherUnasked) {
    ProgramDriver& first = driver();
    const fs::path project = first.desktop() / "Shared.slnx";
    {
        DocumentSystem writer;
        writer.start();
        ASSERT_TRUE(writer.settle());
        ASSERT_TRUE(writer.document().saveAs(project));
    }
    const SharedProjectCounts written = countsInSharedProject(project);

    const std::optional<Window> firstWelcome = startProgram();
    ASSERT_TRUE(firstWelcome && first.waitForPainted(*firstWelcome)) << "no welcome window";
    ASSERT_TRUE(keysTo(*firstWelcome, "ctrl+o"));
    chooseFile({*firstWelcome}, project);
    const std::optional<Window> firstMain = waitForMainWindow();
    ASSERT_TRUE(firstMain && waitForTitleOf(first, *firstMain, sharedTitle));
    ASSERT_TRUE(waitForEditingPage(*firstMain)) << "the main window shows no editing page";

    // A touch changes no byte: the save asks nothing.
    fs::last_write_time(project, fs::last_write_time(project) + std::chrono::hours(1));
    changeAndSaveUnasked(first, *firstMain, "create material");
    const SharedProjectCounts firstSaved = countsInSharedProject(project);
    ASSERT_EQ(firstSaved, (SharedProjectCounts{written.lights, written.materials + 1}));

    // The second instance, on the same home.
    const fs::path secondSandbox = files() / "second";
    fs::create_directories(secondSandbox);
    ProgramDriver second(SOLVANE_PROGRAM_PATH, secondSandbox, first.home().string());
    ASSERT_TRUE(second.serverRunning());
    ASSERT_TRUE(second.start());
    const std::optional<Window> secondWelcome = second.waitForNewWindow({}, windowDeadline);
    ASSERT_TRUE(secondWelcome && second.waitForPainted(*secondWelcome))
        << "the second instance shows nothing";

    std::optional<Window> question = openAndWaitForQuestion(second, *secondWelcome, project);
    ASSERT_TRUE(question);
    picture(second, "open-elsewhere-question-light");
    ASSERT_TRUE(keysTo(second, *question, "Escape"));
    EXPECT_TRUE(second.waitUntilHidden(*question, windowDeadline));
    EXPECT_EQ(second.visibleWindows(), std::vector<Window>{*secondWelcome}) << "Cancel opened the project";

    // Asked again in the dark theme, Open Anyway opens it.
    ASSERT_TRUE(keysTo(second, *secondWelcome, "ctrl+alt+t"));
    ASSERT_TRUE(waitForTheme("Dark"));
    question = openAndWaitForQuestion(second, *secondWelcome, project);
    ASSERT_TRUE(question);
    picture(second, "open-elsewhere-question-dark");
    ASSERT_TRUE(keysTo(second, *question, "alt+o"));
    const std::optional<Window> secondMain = second.waitForWindow(" - Solvane Nox$", windowDeadline);
    ASSERT_TRUE(secondMain && waitForTitleOf(second, *secondMain, sharedTitle))
        << "Open Anyway opens nothing";
    ASSERT_TRUE(waitForEditingPage(second, *secondMain)) << "the second's main window shows no editing page";

    // The second read the file the first saved: its save asks nothing.
    changeAndSaveUnasked(second, *secondMain, "create light");
    const fs::path secondSaved = files() / "second-saved.slnx";
    fs::copy_file(project, secondSaved);
    ASSERT_EQ(countsInSharedProject(project),
              (SharedProjectCounts{written.lights + 1, written.materials + 1}));

    // The first saves after it: asked, and Cancel writes nothing; asked again in the dark theme,
    // Overwrite writes.
    runFromPalette(*firstMain, "create material");
    ASSERT_TRUE(waitForTitleOf(first, *firstMain, sharedModifiedTitle));
    const struct {
        const char* keys;
        const char* theme;
    } answers[] = {{"Escape", "light"}, {"alt+o", "dark"}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.keys);
        if (answer.keys[0] != 'E') {
            ASSERT_TRUE(keysTo(*firstMain, "ctrl+alt+t"));
        }
        ASSERT_TRUE(keysTo(*firstMain, "ctrl+s"));
        question = first.waitForNewWindow({*firstMain}, windowDeadline);
        ASSERT_TRUE(question) << "the save over the second's file asks nothing";
        EXPECT_EQ(first.title(*question), "Solvane Nox");
        ASSERT_TRUE(first.waitForPainted(*question));
        picture(std::string("changed-on-disk-question-") + answer.theme);
        ASSERT_TRUE(keysTo(*question, answer.keys));
        EXPECT_TRUE(first.waitUntilHidden(*question, windowDeadline));
        if (answer.keys[0] == 'E') {
            EXPECT_EQ(first.title(*firstMain), sharedModifiedTitle);
            EXPECT_EQ(readFileBytes(project), readFileBytes(secondSaved)) << "Cancel wrote the project";
        }
    }
    EXPECT_TRUE(waitForTitleOf(first, *firstMain, sharedTitle)) << "Overwrite does not save";
    EXPECT_EQ(countsInSharedProject(project), (SharedProjectCounts{written.lights, written.materials + 2}));

    // A crash leaves nothing that holds the project: the second opens it again unasked.
    ASSERT_EQ(::kill(first.pid(), SIGKILL), 0);
    EXPECT_EQ(first.waitForExit(exitDeadline), -1);
    ASSERT_TRUE(keysTo(second, *secondMain, "ctrl+n"));
    ASSERT_TRUE(waitForTitleOf(second, *secondMain, "My Project" + kMainTitleSuffix));
    ASSERT_TRUE(keysTo(second, *secondMain, "ctrl+o"));
    chooseFile(second, {*secondMain}, project);
    ASSERT_TRUE(second.waitUntil(
        [&] { return second.title(*secondMain) == sharedTitle || second.visibleWindows().size() > 1; },
        windowDeadline));
    EXPECT_EQ(second.visibleWindows(), std::vector<Window>{*secondMain})
        << "a crashed instance still holds it";
    EXPECT_TRUE(waitForTitleOf(second, *secondMain, sharedTitle));
    EXPECT_TRUE(waitForEditingPage(second, *secondMain)) << "the loading page stays";
    EXPECT_TRUE(second.waitForPainted(*secondMain));
    picture(second, "reopened-after-crash");
    ASSERT_TRUE(keysTo(second, *secondMain, "ctrl+q"));
    EXPECT_EQ(second.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the second instance";
    fs::copy_file(second.errorFile(), outputFolder() / "SharedProject-second-stderr.txt",
                  fs::copy_options::overwrite_existing);
}

// With the auto-save on, a second instance on the home, which works in a folder of its own,
// imports a model into its project and is killed before it saves; the first quits. The next start
// offers the second's auto-saved work as a backup, Yes loads it, and saved under a name it holds
// the import; the dead instance's folder is gone once answered.
TEST_F(SharedProjectE2E, TheAutoSavedWorkOfACrashedSecondInstanceIsOfferedAtTheNextStart) {
    ProgramDriver& first = driver();
    const fs::path mine = first.desktop() / "a.slnx";
    const fs::path theirs = first.desktop() / "b.slnx";
    for (const fs::path& project : {mine, theirs}) {
        DocumentSystem writer;
        writer.start();
        ASSERT_TRUE(writer.settle());
        ASSERT_TRUE(writer.document().saveAs(project));
    }
    const fs::path model = first.desktop() / "shed.obj";
    std::ofstream(model) << kBoxObj;
    fs::create_directories(first.settingsFile().parent_path());
    std::ofstream(first.settingsFile()) << "[%General]\nautoSave=true\nautoSaveEvery=1\n";

    const std::optional<Window> firstWelcome = startProgram();
    ASSERT_TRUE(firstWelcome && first.waitForPainted(*firstWelcome)) << "no welcome window";
    ASSERT_TRUE(keysTo(*firstWelcome, "ctrl+o"));
    chooseFile({*firstWelcome}, mine);
    const std::optional<Window> firstMain = waitForMainWindow();
    ASSERT_TRUE(firstMain && waitForTitleOf(first, *firstMain, "a" + kMainTitleSuffix));

    const fs::path secondSandbox = files() / "second";
    fs::create_directories(secondSandbox);
    ProgramDriver second(SOLVANE_PROGRAM_PATH, secondSandbox, first.home().string());
    ASSERT_TRUE(second.serverRunning());
    ASSERT_TRUE(second.start());
    const std::optional<Window> secondWelcome = second.waitForNewWindow({}, windowDeadline);
    ASSERT_TRUE(secondWelcome && second.waitForPainted(*secondWelcome)) << "the second instance shows nothing";
    ASSERT_TRUE(keysTo(second, *secondWelcome, "ctrl+o"));
    chooseFile(second, {*secondWelcome}, theirs);
    const std::optional<Window> secondMain = second.waitForWindow(" - Solvane Nox$", windowDeadline);
    ASSERT_TRUE(secondMain && waitForTitleOf(second, *secondMain, "b" + kMainTitleSuffix));
    ASSERT_TRUE(waitForEditingPage(second, *secondMain)) << "the second's main window shows no editing page";
    const std::vector<fs::path> copies = ownFolderWorkingCopies(first.home() / "tmp");
    ASSERT_EQ(copies.size(), 1U) << "the second instance does not work in a folder of its own";
    // The import's end asks for an auto-save at the next tick.
    ASSERT_TRUE(keysTo(second, *secondMain, "ctrl+i"));
    chooseFile(second, {*secondMain}, model);
    const foundation::DataBuffer openedList =
        *dawn::SqlStorage(theirs, dawn::SqlStorage::Mode::ReadOnly, false)
             .loadChunk(dawn::ImporterDatabase::chunkName, dawn::Storage::defaultTable);
    ASSERT_TRUE(second.waitUntil([&] { return holdsAnotherImportList(copies.front(), openedList); },
                                 std::chrono::seconds(120)))
        << "no auto-save reaches the second's working copy";
    ASSERT_EQ(::kill(second.pid(), SIGKILL), 0);
    EXPECT_EQ(second.waitForExit(exitDeadline), -1);
    ASSERT_TRUE(keysTo(*firstMain, "ctrl+q"));
    EXPECT_EQ(first.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the first instance";

    // The next start asks before any window shows; Yes, the default button, loads the backup.
    ASSERT_TRUE(first.start());
    const std::optional<Window> question = first.waitForNewWindow({}, windowDeadline);
    ASSERT_TRUE(question) << "the next start shows no window";
    ASSERT_TRUE(first.waitForPainted(*question));
    picture("crashed-second-instance-backup-question");
    EXPECT_EQ(first.title(*question), "Solvane Nox") << "the first window is not the backup question";
    ASSERT_TRUE(keysTo(*question, "Return"));
    const std::optional<Window> restored = waitForMainWindow();
    ASSERT_TRUE(restored) << "Yes shows no main window";
    ASSERT_TRUE(waitForEditingPage(*restored)) << "the main window shows no editing page";
    EXPECT_TRUE(ownFolderWorkingCopies(first.home() / "tmp").empty()) << "the answered backup is left behind";

    ASSERT_TRUE(keysTo(*restored, "ctrl+s"));
    chooseFile({*restored}, first.desktop() / "Restored.slnx");
    ASSERT_TRUE(ProgramDriver::waitForFile(
        first.desktop() / "Restored.slnx", [](const std::string& text) { return !text.empty(); }, windowDeadline))
        << "the restored document is not saved";
    ASSERT_TRUE(keysTo(*restored, "ctrl+q"));
    EXPECT_EQ(first.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    EXPECT_EQ(importNamesIn(first.desktop() / "Restored.slnx"), std::vector<std::string>{"shed.obj"}) << "the loaded backup lacks the second's import";
}

} // namespace
} // namespace quorin::test
