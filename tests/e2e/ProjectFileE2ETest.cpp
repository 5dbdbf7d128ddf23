// Projects whose file is not what the program left, with the real program on an X server of the
// test's own: a file cut short from outside after the open, a file that can only be read or whose
// disk is full, and a file whose entities' snapshot is flagged deleted. The user's work reaches a
// file, and no file is written over with less than it held. The files are made and read back with
// the storage tests' headless System. Pictures and the program's records go to
// test-output/ui/project-file.
#include "e2e/support/E2ESession.h"
#include "storage/support/DocumentSystem.h"
#include "storage/support/ProjectFiles.h"
#include "storage/support/RawDatabase.h"
#include "storage/support/SmallDisk.h"
#include "support/ObjFixtures.h"

#include "asset/AssetLibrary.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"
#include "io/StorageManager.h"

#include <algorithm>
#include <chrono>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

// The middle of the Camera page's create row below the page's search band, when the page lists
// the free camera and one camera of the project.
constexpr int createCameraRowCentre = 113;
// A save of the project of a million triangles: its file work yields the processor to the window
// and to every other program (a tenth of a core beside a busy program), so on two cores held by
// other work it lasts about a minute.
constexpr std::chrono::minutes saveDeadline{3};

class ProjectFileE2E : public E2ESession {
protected:
    ProjectFileE2E() : E2ESession("project-file") {}

    // A project of the default content saved at `project`; the number of its cameras.
    static std::size_t writeDefaultProject(const fs::path& project) {
        fs::create_directories(project.parent_path());
        DocumentSystem writer;
        writer.start();
        EXPECT_TRUE(writer.settle());
        EXPECT_TRUE(writer.document().saveAs(project));
        return writer.document().entitiesOfType(Type::Camera).size();
    }

    // The cameras of a project file, read back headless; -1 when it does not open.
    static int camerasIn(const fs::path& project) {
        DocumentSystem reader;
        reader.start();
        if (!reader.document().open(project) || !reader.settle() || reader.document().path() != project) {
            return -1;
        }
        return static_cast<int>(reader.document().entitiesOfType(Type::Camera).size());
    }

    // Opens `project` ("tt") from the welcome window: the main window once it shows the project
    // on its editing page, and that page's viewport, in `main` and `viewport`.
    void openForEditing(const fs::path& project, std::optional<Window>& main, std::optional<ScreenRect>& viewport) {
        ProgramDriver& x = driver();
        main = openFromTheWelcomeWindow(project).main;
        ASSERT_TRUE(main) << "the open shows no main window";
        ASSERT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt" + kMainTitleSuffix; }),
                  "tt" + kMainTitleSuffix);
        viewport = waitForEditingPage(*main);
        ASSERT_TRUE(viewport) << "the loading page stays";
    }

    // Clicks the Camera page's create row: the page lists the free camera, the project's cameras
    // and that row. The title then shows the project edited.
    void createCamera(Window main, const ScreenRect& viewport, const std::string& edited, int projectCameras = 1) {
        ProgramDriver& x = driver();
        const std::optional<ScreenRect> place = x.geometry(main);
        ASSERT_TRUE(place);
        ASSERT_TRUE(clickAt({place->x + layout::sidebarColumn + layout::sidebarPage / 3,
                             layout::browserTreeTop(viewport) + createCameraRowCentre +
                                 (projectCameras - 1) * layout::treeRowHeight}));
        ASSERT_EQ(x.waitForTitle(main, [&](const std::string& t) { return t == edited + kMainTitleSuffix; }),
                  edited + kMainTitleSuffix)
            << "the camera made no change";
    }

    // Types the whole name of `file`, in any folder, into the file dialog that shows besides `known`.
    void typeIntoFileDialog(const std::vector<Window>& known, const fs::path& file) {
        ProgramDriver& x = driver();
        const std::optional<Window> dialog = x.waitForNewWindow(known, windowDeadline);
        ASSERT_TRUE(dialog) << "no file dialog";
        ASSERT_TRUE(x.waitForPainted(*dialog));
        ASSERT_TRUE(x.focus(*dialog));
        ASSERT_TRUE(x.key("ctrl+a"));
        ASSERT_TRUE(x.type(file.string()));
        ASSERT_TRUE(x.key("Return"));
        EXPECT_TRUE(x.waitUntilHidden(*dialog, windowDeadline)) << "the file dialog stays";
    }

    // Waits for a message box besides `known`, keeps its picture and dismisses it with Return.
    void dismissMessage(const std::vector<Window>& known, const std::string& name) {
        ProgramDriver& x = driver();
        const std::optional<Window> message = x.waitForNewWindow(known, windowDeadline);
        ASSERT_TRUE(message) << name << ": no message";
        ASSERT_TRUE(x.waitForPainted(*message));
        picture(name);
        ASSERT_TRUE(keysTo(*message, "Return"));
        EXPECT_TRUE(x.waitUntilHidden(*message, windowDeadline)) << name << ": Return leaves the message";
    }
};

// A project holding a model of 1,000,000 triangles (in the Library, so that the view stays cheap
// and the save's cost is the file's), opened and given a camera: Ctrl+S, then at once a click on
// File. The menu opens within 0.5 s of the click, while the file is still being written
// (the save kept the window waiting for no file work); the save's progress shows a second after
// the save began, and the menu stays open beside it, so that Escape closes the menu and nothing
// else (in the window, Escape clears the selection that the create row copies). The progress has
// gone once the title says the project is saved; the file is written whole, with the camera. A
// second camera and Ctrl+S: Escape to the save's progress ends it and leaves the file as it was.
// Ctrl+S and at once Ctrl+Q: the program ends only once the file holds the second camera too.
TEST_F(ProjectFileE2E, SaveBesideAMillionTrianglesAnswersAClickOnFileAndQuitWaitsForTheWholeFile) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "tt.slnx";
    std::size_t cameras = 0;
    {
        const fs::path grid = files() / "grid1m.obj";
        writeWavedGridObj(grid, 1000, 500, 0.02);
        DocumentSystem writer;
        writer.start();
        ASSERT_TRUE(writer.settle());
        dawn::AssetLibrary& library = writer.document().assetLibrary();
        library.importList(grid, dawn::importerOptionsFor(dawn::ImporterType::WavefrontObj));
        const Clock::time_point end = Clock::now() + std::chrono::minutes(10);
        while (!writer.settle()) {
            ASSERT_LT(Clock::now(), end) << "the import does not end";
        }
        for (const entt::entity instance : writer.document().entitiesOfType(Type::ObjectInstance)) {
            static_cast<void>(writer.document().destroy(Type::ObjectInstance, instance));
        }
        ASSERT_TRUE(writer.settle());
        fs::create_directories(project.parent_path());
        ASSERT_TRUE(writer.document().saveAs(project));
        cameras = writer.document().entitiesOfType(Type::Camera).size();
    }

    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    ASSERT_NO_FATAL_FAILURE(openForEditing(project, main, viewport));
    ASSERT_NO_FATAL_FAILURE(createCamera(*main, *viewport, "tt*"));
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    // The File menu drops below its title at the menu bar's left end; the pointer goes away
    // first, as xdotool waits for a move to the place it is at.
    const std::pair<int, int> fileTitle{place->x + 18, place->y + 12};
    const ScreenRect below{place->x + 4, place->y + 30, 120, 60};
    ASSERT_TRUE(x.moveMouse(fileTitle.first + 400, fileTitle.second));
    const QImage menuClosed = x.grabArea(below);
    const fs::file_time_type opened = fs::last_write_time(project);

    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    const Clock::time_point clicked = Clock::now();
    ASSERT_TRUE(x.click(fileTitle.first, fileTitle.second));
    ASSERT_TRUE(x.waitUntil([&] { return x.grabArea(below) != menuClosed; }, std::chrono::seconds(120)))
        << "a click on File shows no menu";
    const double took = std::chrono::duration<double>(Clock::now() - clicked).count();
    const bool stillWriting = fs::last_write_time(project) == opened;
    picture("menu-during-save");
    EXPECT_LT(took, 0.5) << "the menu opened " << took << " s after the click";
    EXPECT_TRUE(stillWriting) << "the menu opened only once the file was written";
    const std::optional<Window> shown = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(shown) << "a save of a million triangles shows no progress";
    ASSERT_TRUE(x.waitForPainted(*shown));
    // The menu's closing, had the progress's showing closed it, reached the X server before the
    // progress was mapped.
    EXPECT_NE(x.grabArea(below), menuClosed) << "the save's progress closed the File menu";
    picture("save-progress-beside-the-menu");
    ASSERT_TRUE(x.key("Escape"));
    EXPECT_TRUE(x.waitUntil([&] { return x.grabArea(below) == menuClosed; }, windowDeadline))
        << "Escape leaves the File menu open";
    EXPECT_EQ(x.waitForTitle(
                  *main, [](const std::string& t) { return t == "tt" + kMainTitleSuffix; }, saveDeadline),
              "tt" + kMainTitleSuffix)
        << "the save does not end";
    EXPECT_TRUE(x.waitUntilHidden(*shown, std::chrono::milliseconds(0)))
        << "the title says the project is saved while its progress still shows";
    EXPECT_EQ(camerasIn(project), static_cast<int>(cameras + 1)) << "the file lacks the camera";

    ASSERT_NO_FATAL_FAILURE(createCamera(*main, *viewport, "tt*", 2));
    // Ctrl+S, and its progress box shows a second later; Escape to it ends the save: the file
    // stays as it was, with one camera added, and the project stays modified.
    const fs::file_time_type saved = fs::last_write_time(project);
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    const std::optional<Window> progress = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(progress) << "a save of a million triangles shows no progress";
    EXPECT_EQ(x.title(*progress).rfind("Saving", 0), 0U) << x.title(*progress);
    ASSERT_TRUE(x.waitForPainted(*progress));
    picture("save-progress");
    ASSERT_TRUE(keysTo(*progress, "Escape"));
    EXPECT_TRUE(x.waitUntilHidden(*progress, windowDeadline));
    ASSERT_TRUE(x.waitUntil([&] { return readWholeFile(x.logFile()).find("was cancelled") != std::string::npos; },
                            std::chrono::seconds(60)))
        << "Escape does not cancel the save";
    EXPECT_EQ(x.title(*main), "tt*" + kMainTitleSuffix);
    EXPECT_EQ(fs::last_write_time(project), saved) << "the cancelled save wrote the file";
    EXPECT_EQ(camerasIn(project), static_cast<int>(cameras + 1));

    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(saveDeadline), 0) << "Ctrl+Q does not end the program";
    EXPECT_EQ(camerasIn(project), static_cast<int>(cameras + 2)) << "the file lacks the second camera";
    EXPECT_TRUE(errorLines().empty());
}

// Open a copy of a saved project, create a camera, cut the file short from outside: Ctrl+S says
// that the file can no longer be read and leaves it as it is, the Save As that follows writes the
// project into another, empty folder, and the copy holds the camera.
TEST_F(ProjectFileE2E, AProjectCutShortAfterTheOpenIsSavedAsWithTheNewCamera) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "tt.slnx";
    const std::size_t cameras = writeDefaultProject(project);
    const fs::path other = files() / "other";
    fs::create_directories(other);

    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    ASSERT_NO_FATAL_FAILURE(openForEditing(project, main, viewport));
    // The Camera page lists the free camera, the project's camera and its create row.
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    ASSERT_TRUE(clickAt({place->x + layout::sidebarColumn + layout::sidebarPage / 3,
                         layout::browserTreeTop(*viewport) + createCameraRowCentre}));
    ASSERT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt*" + kMainTitleSuffix; }),
              "tt*" + kMainTitleSuffix)
        << "the camera made no change";

    // As `truncate -s 100000` does to a project larger than that; a smaller one loses half.
    fs::resize_file(project, std::min<std::uintmax_t>(100000, fs::file_size(project) / 2));
    const foundation::DataBuffer damaged = readFileBytes(project);

    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    dismissMessage({*main}, "save-into-damaged-file");
    EXPECT_NE(readWholeFile(x.errorFile()).find("The file the project was opened from can no longer be read."),
              std::string::npos)
        << "the message does not name the cause";
    EXPECT_EQ(readFileBytes(project), damaged) << "what may be written from outside is not replaced";

    // The failed save goes on to Save As: the whole name of a file in the other folder.
    typeIntoFileDialog({*main}, other / "tt2.slnx");
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt2" + kMainTitleSuffix; }),
              "tt2" + kMainTitleSuffix)
        << "Save As into the other folder failed";
    EXPECT_TRUE(x.waitForPainted(*main));
    picture("saved-as-into-other-folder");

    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    EXPECT_EQ(camerasIn(other / "tt2.slnx"), static_cast<int>(cameras + 1)) << "the copy lacks the camera";
    // The save into the damaged file is the run's one error, and it names the cause.
    for (const std::string& line : errorLines()) {
        if (line.find(dawn::StorageManager::sourceUnreadable) == std::string::npos) {
            ADD_FAILURE() << line;
        }
    }
}

// The program's temporary folder on a small disk of its own that is full, the project on another
// disk: Ctrl+S still writes the project with the new camera, and a box names the temporary folder
// whose disk is full; Save As into an empty folder writes the project with a second camera, and
// the box is not shown again.
TEST_F(ProjectFileE2E, WithTheTemporaryFoldersDiskFullSaveAndSaveAsWriteTheProject) {
    ProgramDriver& x = driver();
    test::SmallDisk disk(x.home() / "tmp", 16U << 20U);
    ASSERT_EQ(disk.failure(), "");
    const fs::path project = x.desktop() / "tt.slnx";
    const std::size_t cameras = writeDefaultProject(project);
    const fs::path other = files() / "other";
    fs::create_directories(other);

    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    ASSERT_NO_FATAL_FAILURE(openForEditing(project, main, viewport));
    createCamera(*main, *viewport, "tt*");
    ASSERT_TRUE(disk.fill());

    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt" + kMainTitleSuffix; }),
              "tt" + kMainTitleSuffix)
        << "Ctrl+S did not save";
    dismissMessage({*main}, "temporary-disk-full");
    EXPECT_NE(readWholeFile(x.errorFile()).find("The disk of the temporary folder " + (x.home() / "tmp").string() +
                                                " is full."),
              std::string::npos)
        << "the box does not name the temporary folder";
    EXPECT_EQ(camerasIn(project), static_cast<int>(cameras + 1)) << "the saved file lacks the camera";

    createCamera(*main, *viewport, "tt*", 2);
    ASSERT_TRUE(keysTo(*main, "ctrl+shift+s"));
    typeIntoFileDialog({*main}, other / "tt2.slnx");
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt2" + kMainTitleSuffix; }),
              "tt2" + kMainTitleSuffix)
        << "Save As into the other folder failed";
    EXPECT_TRUE(x.waitForPainted(*main));
    picture("saved-as-with-the-temporary-disk-full");
    EXPECT_EQ(x.visibleWindows(), std::vector<Window>{*main}) << "the box came again";

    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q asks a question or does not end the program";
    EXPECT_EQ(camerasIn(other / "tt2.slnx"), static_cast<int>(cameras + 2)) << "the copy lacks the cameras";
    EXPECT_EQ(camerasIn(project), static_cast<int>(cameras + 1)) << "Save As changed the first file";
}

// A project on a small disk of its own (the Desktop, where the file dialogs start), opened and
// edited with a new camera, whose file still reads
// whole but cannot be written: while the file can only be read, Ctrl+S says so in a box (not that
// the folder refuses the write), and the Save As dialog that follows is cancelled; once the disk
// is full, Ctrl+S names the folder whose disk is full (not the file the project came from), and
// the Save As that follows writes the project with the camera into another disk's folder. The
// first file keeps every byte.
TEST_F(ProjectFileE2E, ASaveThatCannotWriteAHealthyProjectFileNamesWhatStopsIt) {
    ProgramDriver& x = driver();
    test::SmallDisk disk(x.desktop(), 16U << 20U);
    ASSERT_EQ(disk.failure(), "");
    const fs::path project = disk.folder() / "tt.slnx";
    const std::size_t cameras = writeDefaultProject(project);
    const foundation::DataBuffer before = readFileBytes(project);
    const fs::path other = files() / "other";
    fs::create_directories(other);

    std::optional<Window> main;
    std::optional<ScreenRect> viewport;
    ASSERT_NO_FATAL_FAILURE(openForEditing(project, main, viewport));
    createCamera(*main, *viewport, "tt*");

    {
        const ReadOnlyFile readOnly(project);
        ASSERT_TRUE(readOnly.isReadOnly());
        ASSERT_TRUE(keysTo(*main, "ctrl+s"));
        dismissMessage({*main}, "save-into-read-only-file");
        const std::optional<Window> dialog = x.waitForNewWindow({*main}, windowDeadline);
        ASSERT_TRUE(dialog) << "no Save As dialog after the failed save";
        ASSERT_TRUE(x.waitForPainted(*dialog));
        ASSERT_TRUE(keysTo(*dialog, "Escape"));
        EXPECT_TRUE(x.waitUntilHidden(*dialog, windowDeadline)) << "Escape leaves the file dialog";
    }
    EXPECT_NE(readWholeFile(x.errorFile())
                  .find("The file can only be read. Save As writes the project under another name."),
              std::string::npos)
        << "the box does not say that the file can only be read";
    EXPECT_EQ(x.title(*main), "tt*" + kMainTitleSuffix) << "the edit is no longer to be saved";

    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    dismissMessage({*main}, "save-onto-full-disk");
    typeIntoFileDialog({*main}, other / "tt2.slnx");
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt2" + kMainTitleSuffix; }),
              "tt2" + kMainTitleSuffix)
        << "Save As into the other folder failed";
    const std::string errors = readWholeFile(x.errorFile());
    EXPECT_NE(errors.find("The disk of the folder " + disk.folder().string() + " is full."),
              std::string::npos)
        << "the box does not name the folder whose disk is full";
    EXPECT_EQ(errors.find("can no longer be read"), std::string::npos) << "the healthy file is blamed";
    EXPECT_EQ(errors.find("no permission to write in this folder"), std::string::npos)
        << "the folder is blamed for the read-only file";

    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q asks a question or does not end the program";
    EXPECT_EQ(camerasIn(other / "tt2.slnx"), static_cast<int>(cameras + 1)) << "the copy lacks the camera";
    disk.makeRoom();
    EXPECT_EQ(readFileBytes(project), before) << "the first file was written";
}

// A saved project whose entities' snapshot is flagged deleted: Ctrl+O refuses it with a message,
// the main window is on a new, unedited project, Ctrl+Q ends the program without a question, and
// the file keeps every byte.
TEST_F(ProjectFileE2E, AProjectWhoseSnapshotIsFlaggedDeletedIsRefusedAndLeftAlone) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "rd.slnx";
    writeDefaultProject(project);
    executeRaw(project, "update _default set isDeleted=1 where name='kRegistry'");
    const foundation::DataBuffer before = readFileBytes(project);

    const std::optional<Window> main = openFromTheWelcomeWindow(project).main;
    ASSERT_TRUE(main);
    dismissMessage({*main}, "snapshot-flagged-deleted");
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "My Project" + kMainTitleSuffix; }),
              "My Project" + kMainTitleSuffix)
        << "the refused project stays open or is marked edited";
    picture("after-snapshot-flagged-deleted");

    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q asks a question or does not end the program";
    EXPECT_EQ(readFileBytes(project), before);
    // The refusal, which names the file and its missing part, is the run's one error.
    const std::vector<std::string> errors = errorLines();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
        return line.find("its part 'kRegistry' is marked as deleted") != std::string::npos;
    })) << "the refusal does not name the part";
    for (const std::string& line : errors) {
        if (line.find("rd.slnx") == std::string::npos) {
            ADD_FAILURE() << line;
        }
    }
}


// A project in a folder whose path is longer than the 512 bytes SQLite takes for a name, opened
// from the welcome window by typing its whole path into the Open dialog: it opens (no "unable to
// open database file"), takes a new camera, and Ctrl+S writes it where it is without a box.
TEST_F(ProjectFileE2E, AProjectInAFolderOfAVeryLongPathOpensAndSaves) {
    ProgramDriver& x = driver();
    fs::path folder = x.desktop();
    for (int level = 0; folder.string().size() < 620; ++level) {
        folder /= "level " + std::to_string(level) + " of the architect's archive of projects and drafts";
    }
    const fs::path project = folder / "tt.slnx";
    ASSERT_GT(project.string().size(), 620U);
    const std::size_t cameras = writeDefaultProject(project);

    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    ASSERT_TRUE(x.waitForPainted(*welcome));
    ASSERT_TRUE(keysTo(*welcome, "ctrl+o"));
    typeIntoFileDialog({*welcome}, project);
    const std::optional<Window> main = waitForMainWindow();
    ASSERT_TRUE(main) << "the open shows no main window";
    ASSERT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt" + kMainTitleSuffix; }),
              "tt" + kMainTitleSuffix)
        << "the project does not open";
    const std::optional<ScreenRect> viewport = waitForEditingPage(*main);
    ASSERT_TRUE(viewport) << "the loading page stays";
    createCamera(*main, *viewport, "tt*");
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "tt" + kMainTitleSuffix; }),
              "tt" + kMainTitleSuffix)
        << "Ctrl+S did not save";
    picture("saved-in-a-long-path");
    EXPECT_EQ(x.visibleWindows(), std::vector<Window>{*main}) << "a box besides the main window";
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q asks a question or does not end the program";
    EXPECT_EQ(camerasIn(project), static_cast<int>(cameras + 1)) << "the saved file lacks the camera";
}

} // namespace
} // namespace quorin::test
