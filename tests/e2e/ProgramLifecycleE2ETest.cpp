// How the real program's windows and the program itself end, on an X server of the test's own,
// driven with xdotool: the main window closed with the window system's close request (not a call
// from inside the program) while the welcome window and the 2D view show, then shown again; and
// the program ended by SIGTERM with an imported model in its working copy, which stays on disk;
// and, with the auto-save on, that working copy offered as a backup at the next start and loaded;
// a sign-in saved by an earlier run restored at the start over a media store file that is no
// store; with frames that cost seconds, keys answered at once and Quit ending within a bound;
// an import missing many textures asking one question while the program answers; the window
// answering throughout an import of 200,000 materials, which keeps those up to its limit; and
// Quit while an import runs, which cancels the import and still asks about the unsaved work.
// The pictures go to test-output/ui/lifecycle.
#include "e2e/support/E2ESession.h"

#include "storage/support/DocumentSystem.h"

#include "asset/AssetLibrary.h"
#include "document/DocumentImpl.h"
#include "io/RegistrySnapshot.h"
#include "io/SqlStorage.h"
#include "io/WorkingCopyLocation.h"
#include "online/OnlineConfiguration.h"
#include "online/QuorinIdManagerImpl.h"
#include "support/IdentityServer.h"
#include "support/MediaStoreServer.h"
#include "support/ObjFixtures.h"
#include "system/System.h"

#include <nlohmann/json.hpp>

#include <QImage>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;

// An import runs under the sanitizers on one rasteriser thread.
constexpr std::chrono::seconds importDeadline{120};

bool shows(const std::vector<Window>& windows, Window window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// The mean colour of a picture, the same for a view's picture whether or not its edges are smoothed.
QColor meanColour(const QImage& image) {
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            red += static_cast<std::uint64_t>(qRed(pixel));
            green += static_cast<std::uint64_t>(qGreen(pixel));
            blue += static_cast<std::uint64_t>(qBlue(pixel));
        }
    }
    const std::uint64_t count = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(rgb.width()) * rgb.height());
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count), static_cast<int>(blue / count));
}

class ProgramLifecycleE2E : public E2ESession {
protected:
    ProgramLifecycleE2E() : E2ESession("lifecycle") {}

    // The main window's viewport once the editing page is laid out: it reaches the window's
    // bottom edge.
    std::optional<ScreenRect> waitForViewport(Window main) {
        std::optional<ScreenRect> viewport;
        const bool laidOut = driver().waitUntil([&] {
            const std::optional<ScreenRect> place = driver().geometry(main);
            viewport = driver().largestForeignChild(main);
            return place && viewport && viewport->y + viewport->height == place->y + place->height;
        });
        return laidOut ? viewport : std::nullopt;
    }

    // Whether `check` holds for a copy of the working copy. The copy is read, not the file itself:
    // a reader of the file could hold a lock just when the program commits, which it would take as
    // a failed write. A copy taken in the middle of a write fails to open: read again later.
    bool readsCopyOf(const fs::path& workingCopy, const std::function<bool(dawn::SqlStorage&)>& check) {
        const fs::path copy = files() / "working copy";
        std::error_code error;
        fs::copy_file(workingCopy, copy, fs::copy_options::overwrite_existing, error);
        if (error) {
            return false;
        }
        try {
            dawn::SqlStorage storage(copy, dawn::SqlStorage::Mode::ReadOnly, false);
            return check(storage);
        } catch (const std::exception&) {
            return false;
        }
    }

    // The program started, then Ctrl+N: the main window with its first frame drawn, and the
    // welcome window gone.
    std::optional<Window> startToNewProject() {
        const std::optional<Window> welcome = startProgram();
        if (!welcome) {
            return std::nullopt;
        }
        const std::optional<Window> main = newProject(*welcome);
        if (!main || !driver().waitUntilHidden(*welcome, windowDeadline)) {
            return std::nullopt;
        }
        return main;
    }

    // Whether the sidebar's page of the main window at `place` shows a task row in the warning
    // colour.
    bool showsAWarnedRow(const ScreenRect& place) {
        const ScreenRect page{place.x + layout::sidebarColumn + 1, place.y, layout::sidebarPage - 2,
                              place.height};
        const QColor warning = themeColour("light", "statusColorWarning");
        const QImage shown = driver().grabArea(page);
        int marked = 0;
        for (int py = 0; py < shown.height(); ++py) {
            for (int px = 0; px < shown.width(); ++px) {
                marked += closeColours(shown.pixelColor(px, py), warning, 24) ? 1 : 0;
            }
        }
        return marked > 20;
    }

    // Ctrl+N on the welcome window: the main window with its first frame drawn.
    std::optional<Window> newProject(Window welcome) {
        if (!keysTo(welcome, "ctrl+n")) {
            return std::nullopt;
        }
        const std::optional<Window> main = waitForMainWindow();
        if (!main || !waitForViewport(*main)) {
            return std::nullopt;
        }
        return main;
    }
};

TEST_F(ProgramLifecycleE2E, CloseButtonHidesTheMainWindowWithTheAuxiliaryOneAndKeepsItsView) {
    ProgramDriver& x = driver();
    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    const std::optional<Window> main = newProject(*welcome);
    ASSERT_TRUE(main) << "Ctrl+N shows no main window with a view";
    ASSERT_TRUE(x.waitUntilHidden(*welcome, windowDeadline));
    const std::optional<ScreenRect> place = x.geometry(*main);
    const std::optional<ScreenRect> viewport = waitForViewport(*main);
    ASSERT_TRUE(place && viewport);
    // The view's first frame: the colour of its centre, to be found again later.
    ASSERT_TRUE(x.waitForPixel(viewport->centreX(), viewport->centreY(), [](const QColor& c) {
        return c.isValid() && c != QColor(Qt::black);
    })) << "the viewport shows no frame";
    const QColor frame = x.pixel(viewport->centreX(), viewport->centreY());

    // The 2D view, then the welcome window through the palette: three windows show.
    ASSERT_TRUE(clickAt(layout::bottomSectionCentre(*place, layout::BottomSection::AuxiliaryView)));
    const std::optional<Window> auxiliary = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(auxiliary) << "the 2D view button shows no auxiliary window";
    runFromPalette(*main, "welcome");
    EXPECT_EQ(x.waitForNewWindow({*main, *auxiliary}, windowDeadline), welcome);
    picture("before-close");

    // The window system's close request on the unmodified project: the main window goes and
    // takes the 2D view along; the welcome window and the program stay.
    ASSERT_TRUE(x.requestClose(*main));
    EXPECT_TRUE(x.waitUntilHidden(*main, windowDeadline)) << "the main window does not close";
    EXPECT_TRUE(x.waitUntilHidden(*auxiliary, windowDeadline)) << "the 2D view stays alone";
    EXPECT_EQ(x.visibleWindows(), std::vector<Window>{*welcome});
    picture("main-window-closed");

    // Shown again from the welcome window, the main window's view draws its frame again.
    runFromPalette(*welcome, "show main window");
    ASSERT_TRUE(x.waitUntil([&] { return shows(x.visibleWindows(), *main); }, windowDeadline))
        << "Show main window does not bring it back";
    const std::optional<ScreenRect> again = waitForViewport(*main);
    ASSERT_TRUE(again) << "the main window shown again has no view";
    EXPECT_TRUE(x.waitForPixel(again->centreX(), again->centreY(),
                               [&](const QColor& c) { return closeColours(c, frame, 8); }))
        << "the view shows " << x.pixel(again->centreX(), again->centreY()).name().toStdString() << ", not "
        << frame.name().toStdString();
    picture("main-window-again");
    ASSERT_TRUE(x.running()) << "the program ended after its main window came back";

    // The last window closed with the window system's request ends the program.
    if (shows(x.visibleWindows(), *welcome)) {
        ASSERT_TRUE(x.requestClose(*welcome));
        ASSERT_TRUE(x.waitUntilHidden(*welcome, windowDeadline));
    }
    ASSERT_TRUE(x.running());
    ASSERT_TRUE(x.requestClose(*main));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "closing the last window does not end the program with 0";
}

// On a machine where a frame costs seconds (the kit's test hook makes each pixel dear), the
// program answers keys whatever the picture under way costs: the picture is drawn on the kit's own
// thread, so Save As (Ctrl+Shift+S) shows its dialog again and again while a whole picture (about
// five seconds) is still being drawn, the view is drawn again where the dialog was before that
// picture ends, Ctrl+Q asks its question within the picture too, and Discard ends the program
// once the picture under way has ended, within the time a sanitized program takes to end on a
// loaded machine.
//
// Whether a key waited for a picture is judged against the picture itself, not against a guess
// at the machine's pace: the hook sleeps for every pixel, so a whole picture started after the
// view last changed ends no sooner than that change plus the view's pixels times their cost,
// however loaded the machine. An answer seen before then did not wait for it.
TEST_F(ProgramLifecycleE2E, KeysAndQuitAreAnsweredAtOnceWhileFramesCostSeconds) {
    using std::chrono::milliseconds;
    constexpr std::int64_t pixelNanoseconds = 10000;
    const std::map<std::string, std::string> dearFrames = dearPictures(pixelNanoseconds);
    constexpr int answersWanted = 3;
    constexpr int pressesAtMost = 8;
    ProgramDriver& x = driver();
    const std::optional<Window> welcome = startProgram(dearFrames);
    ASSERT_TRUE(welcome) << "no welcome window";
    const std::optional<Window> main = newProject(*welcome);
    ASSERT_TRUE(main) << "Ctrl+N shows no main window with a view";

    const std::optional<ScreenRect> viewport = waitForViewport(*main);
    ASSERT_TRUE(viewport) << "the main window shows no view";
    const ScreenRect middle = viewMiddle(*viewport);
    // The least a whole picture of the view costs: about five seconds for half a million pixels.
    const auto wholePicture = pictureCost(pixelNanoseconds, std::int64_t(viewport->width) * viewport->height);
    // The program's end once Discard is given: the picture under way, then its own end, which
    // takes the sanitized program up to some seconds on a loaded machine. A program that waited for
    // every picture still asked for would take several pictures more.
    const auto quitBound = std::chrono::duration_cast<milliseconds>(wholePicture) + milliseconds(15000);

    const auto turnTheWheel = [&](int turn) { return E2ESession::turnTheWheel(*viewport, turn); };
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };

    // Each key comes while the view stands, so within the whole picture; every answer comes before
    // that picture can have ended: none waits for a picture.
    int answered = 0;
    std::string answers;
    for (int press = 0; press < pressesAtMost && answered < answersWanted; ++press) {
        const std::optional<StandingView> standing = turnTheWheel(press);
        ASSERT_TRUE(standing);
        const Clock::time_point pictureEnds = standing->since + wholePicture;
        const std::vector<Window> known = x.visibleWindows();
        ASSERT_TRUE(x.focus(*main));
        // What the view shows as the key comes, to be found again once the dialog has gone.
        const QImage underTheDialog = x.grabArea(middle);
        const Clock::time_point pressed = Clock::now();
        ASSERT_TRUE(x.key("ctrl+shift+s"));
        // A key that comes while the new project is still being set up finds Save As disabled:
        // no dialog comes, and the key is given again.
        const std::optional<Window> dialog = x.waitForNewWindow(known, std::chrono::seconds(20));
        const Clock::time_point shown = Clock::now();
        if (!dialog) {
            continue;
        }
        ++answered;
        answers += " " + std::to_string(seconds(shown - pressed));
        EXPECT_LT(shown, pictureEnds) << "Save As answered " << seconds(shown - pressed)
                                      << " s after the key, once the whole picture under way could have ended ("
                                      << seconds(pictureEnds - pressed) << " s after it), press " << press;
        ASSERT_TRUE(keysTo(*dialog, "Escape"));
        ASSERT_TRUE(x.waitUntilHidden(*dialog, windowDeadline)) << "Escape leaves the dialog open";
        // Where the dialog was, the view is drawn again: no piece of the dialog stays behind. It
        // shows its last picture again, or the whole one if that has ended meanwhile (the edges
        // smoothed, the colours the same), whichever came first on a loaded machine.
        const QColor viewColour = meanColour(underTheDialog);
        QColor seen;
        EXPECT_TRUE(x.waitUntil(
            [&] {
                seen = meanColour(x.grabArea(middle));
                return closeColours(seen, viewColour, 6);
            },
            std::chrono::duration_cast<milliseconds>(wholePicture)))
            << "the dialog's place in the view is not drawn again: it shows " << seen.name().toStdString()
            << " on average, the view " << viewColour.name().toStdString() << ", press " << press;
    }
    EXPECT_EQ(answered, answersWanted) << "Save As answered after (s):" << answers;
    picture("dear-frames-still-view");

    // The wheel moved the project's camera: Ctrl+Q, within a whole picture, asks about the change
    // before that picture can have ended, and Discard (Tab, Space) ends the program within the
    // bound, the picture under way included.
    const std::optional<StandingView> standing = turnTheWheel(pressesAtMost);
    ASSERT_TRUE(standing);
    const Clock::time_point pictureEnds = standing->since + wholePicture;
    const std::vector<Window> beforeQuit = x.visibleWindows();
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    const std::optional<Window> question = x.waitForNewWindow(beforeQuit, windowDeadline);
    ASSERT_TRUE(question) << "Ctrl+Q asks nothing about the moved camera";
    EXPECT_LT(Clock::now(), pictureEnds) << "the question waited for the whole picture under way";
    ASSERT_TRUE(x.waitForPainted(*question));
    picture("dear-frames-quit-question");
    ASSERT_TRUE(x.focus(*question));
    ASSERT_EQ(x.run({"xdotool", "key", "--clearmodifiers", "--delay", "0", "Tab", "space"}).status, 0);
    const Clock::time_point quit = Clock::now();
    EXPECT_EQ(x.waitForExit(quitBound), 0)
        << "Discard does not end the program within the bound, "
        << seconds(Clock::now() - quit) << " s";
}

TEST_F(ProgramLifecycleE2E, SigtermEndsTheProgramAndLeavesItsWorkingCopy) {
    ProgramDriver& x = driver();
    const fs::path model = x.desktop() / "shed.obj";
    fs::create_directories(model.parent_path());
    std::ofstream(model) << kBoxObj;

    // A new project and an imported model, whose data the import writes into the working copy.
    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    const std::optional<Window> main = newProject(*welcome);
    ASSERT_TRUE(main) << "Ctrl+N shows no main window with a view";
    const fs::path workingCopy = dawn::WorkingCopyLocation::sharedFolder(x.home() / "tmp") /
                                 std::string(dawn::WorkingCopyLocation::fileName);
    const auto holdsContent = [&] {
        return readsCopyOf(workingCopy, [](dawn::SqlStorage& storage) { return !storage.isEmpty(); });
    };
    ASSERT_FALSE(holdsContent()) << "the new project's working copy is not empty";
    ASSERT_TRUE(keysTo(*main, "ctrl+i"));
    chooseFile({*main}, model);
    ASSERT_TRUE(x.waitUntil(holdsContent, importDeadline))
        << "the import writes nothing into the working copy";
    picture("imported");

    // SIGTERM ends the program as it would without a window, and the working copy stays.
    ASSERT_EQ(kill(x.pid(), SIGTERM), 0);
    EXPECT_TRUE(x.waitUntil([&] { return !x.running(); }, std::chrono::seconds(20)))
        << "SIGTERM does not end the program";
    EXPECT_EQ(x.waitForExit(exitDeadline), -1) << "the program did not end by the signal";
    EXPECT_TRUE(holdsContent()) << "the working copy is gone";
}

// A sign-in saved by an earlier run, restored at the start, finds random bytes in the place of the
// user's media store: the file is set aside whole, the user gets a store of their own, and the
// store is listed with the restored sign-in.
TEST_F(ProgramLifecycleE2E, ARestoredSignInSetsAsideAStoreFileThatIsNoStoreAndListsTheStore) {
    ProgramDriver& x = driver();
    IdentityServer identity;
    MediaStoreServer store;
    ASSERT_TRUE(identity.isRunning() && store.isRunning());
    identity.addUser("ada", "secret");
    store.addUser("access-1", 10);
    store.addMedia(nlohmann::json{{"id", "gift"},
                                  {"price", 0},
                                  {"translations", {{"en", {{"label", "Gift"}, {"description", ""}}}}},
                                  {"type", "slns"}}
                       .dump(),
                   "package");
    dawn::OnlineConfiguration online = dawn::OnlineConfiguration::defaults();
    online.identityServer = identity.baseUrl();
    online.clientId = IdentityServer::kClientId;
    online.clientSecret = IdentityServer::kClientSecret;
    online.mediaStore = store.baseUrl();
    fs::create_directories(x.dataFolder());
    std::ofstream(x.dataFolder() / "online.json") << nlohmann::json{
        {"identityServer", online.identityServer},
        {"clientId", online.clientId},
        {"clientSecret", online.clientSecret},
        {"mediaStore", online.mediaStore}}.dump();
    {
        // The earlier run signed in and saved its sign-in in the data folder.
        fs::create_directories(files() / "earlier run");
        dawn::System earlier(files() / "earlier run");
        dawn::QuorinIdManagerImpl ids(earlier, x.dataFolder(), online);
        ids.requestConfig();
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!ids.isConfigured() && Clock::now() < deadline) {
            ids.update();
        }
        ids.connect("ada", "secret");
        while (!ids.isTokenValid() && Clock::now() < deadline) {
            ids.update();
        }
        ASSERT_TRUE(ids.isTokenValid());
    }
    const fs::path storeFile = x.dataFolder() / "mediaStore" / "uid-ada";
    fs::create_directories(storeFile.parent_path());
    std::string garbage(6000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<char>((i * 131 + 7) % 251);
    }
    std::ofstream(storeFile, std::ios::binary) << garbage;

    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    const fs::path setAside = storeFile.parent_path() / "uid-ada~set-aside-1";
    EXPECT_TRUE(x.waitUntil([&] { return readWholeFile(setAside) == garbage; }, windowDeadline))
        << "the file in the store's place is not kept beside it";
    EXPECT_TRUE(x.waitUntil(
        [&] {
            return readsCopyOf(storeFile, [](dawn::SqlStorage& made) {
                const std::optional<foundation::DataBuffer> owner = made.loadChunk("id", "id");
                return owner && std::string(owner->begin(), owner->end()) == "uid-ada";
            });
        },
        windowDeadline))
        << "the user's store is not made again";
    EXPECT_TRUE(x.waitUntil(
        [&] {
            const std::optional<ReceivedRequest> search = store.last("GET", "/api/medias");
            return search && search->header("authorization") == "bearer access-1";
        },
        windowDeadline))
        << "the store is not listed with the restored sign-in";
    picture("store-set-aside");
    ASSERT_TRUE(x.requestClose(*welcome));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0);
}

// A model received without its texture folder: its materials name 50 textures that are nowhere.
// The import asks one question, which leaves the program answering: Ctrl+Q reaches the main
// window while it is up. Escape on the question leaves every missing texture out; no other
// question follows, and the import ends on a warning.
TEST_F(ProgramLifecycleE2E, AnImportMissingManyTexturesAsksOnceAndTheProgramAnswersMeanwhile) {
    ProgramDriver& x = driver();
    const fs::path model = x.desktop() / "received.obj";
    fs::create_directories(model.parent_path());
    std::ofstream(model) << "mtllib received.mtl\nusemtl m1\n" << kBoxObj;
    std::ofstream materials(x.desktop() / "received.mtl");
    for (int i = 1; i <= 50; ++i) {
        materials << "newmtl m" << i << "\nmap_Kd maps/t" << i << ".png\n";
    }
    materials.close();

    const std::optional<Window> main = startToNewProject();
    ASSERT_TRUE(main) << "no main window with a view after the start and Ctrl+N";
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    ASSERT_TRUE(keysTo(*main, "ctrl+i"));
    chooseFile({*main}, model);

    const std::optional<Window> question = x.waitForNewWindow({*main}, importDeadline);
    ASSERT_TRUE(question) << "the import asks nothing";
    EXPECT_EQ(x.title(*question).rfind("'t1.png' not found", 0), 0U) << x.title(*question);
    ASSERT_TRUE(x.waitForPainted(*question));
    picture("missing-files-question");

    // Ctrl+Q reaches the main window while the question is up: with the import running, the
    // program asks whether to quit anyway; Escape stays.
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    const std::optional<Window> running = x.waitForNewWindow({*main, *question}, windowDeadline);
    ASSERT_TRUE(running) << "Ctrl+Q does not reach the main window while the question is up";
    ASSERT_TRUE(x.waitForPainted(*running));
    picture("quit-while-asking");
    ASSERT_TRUE(keysTo(*running, "Escape"));
    ASSERT_TRUE(x.waitUntilHidden(*running, windowDeadline));
    ASSERT_TRUE(x.running()) << "Escape on the question to quit ended the program";

    // Escape leaves every missing texture out; the import ends on a warning without asking again.
    ASSERT_TRUE(keysTo(*question, "Escape"));
    ASSERT_TRUE(x.waitUntilHidden(*question, windowDeadline)) << "Escape does not answer the question";
    // The task list, which Ctrl+Q opened, shows the import's row in the warning colour.
    EXPECT_TRUE(x.waitUntil([&] { return showsAWarnedRow(*place); }, importDeadline))
        << "the import does not end on a warning";
    picture("missing-files-left-out");
    EXPECT_EQ(x.visibleWindows(), std::vector<Window>{*main}) << "another question follows the answer";
    const std::string log = readWholeFile(x.logFile());
    EXPECT_NE(log.find("t50.png"), std::string::npos) << "the last texture left out is not named";
}

// An OBJ whose material file holds 200,000 materials: the window answers throughout the import,
// its end included (the journal handed on and the assets shown), within half a second each time;
// the import keeps the materials up to its limit and its row ends on a warning that says so.
TEST_F(ProgramLifecycleE2E, TheWindowAnswersWhileAnImportOfManyMaterialsEnds) {
    constexpr int materialCount = 200000;
    constexpr std::chrono::milliseconds answerBound{500};
    ProgramDriver& x = driver();
    const fs::path model = x.desktop() / "many.obj";
    fs::create_directories(model.parent_path());
    std::ofstream(model) << "mtllib many.mtl\nusemtl m1\n" << kBoxObj;
    {
        std::ofstream materials(x.desktop() / "many.mtl");
        for (int i = 1; i <= materialCount; ++i) {
            materials << "newmtl m" << i << "\nKd 0." << i % 10 << " 0.5 0.5\n";
        }
    }

    const std::optional<Window> main = startToNewProject();
    ASSERT_TRUE(main) << "no main window with a view after the start and Ctrl+N";
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    const auto tasks = layout::bottomSectionCentre(*place, layout::BottomSection::TaskManager);
    ASSERT_TRUE(clickAt(tasks));
    ASSERT_TRUE(keysTo(*main, "ctrl+i"));
    chooseFile({*main}, model);

    // Pings the window again and again until the row ends; each answer is timed.
    std::chrono::milliseconds longest{0};
    int pings = 0;
    int late = 0;
    bool ended = false;
    const Clock::time_point end = Clock::now() + importDeadline;
    while (!ended && Clock::now() < end) {
        const std::optional<std::chrono::milliseconds> answer = x.ping(*main, std::chrono::seconds(60));
        ASSERT_TRUE(answer) << "the window gave no answer for a minute";
        ++pings;
        longest = std::max(longest, *answer);
        late += *answer > answerBound ? 1 : 0;
        // The task list's page shows the import's row in the warning colour once it has ended.
        ended = showsAWarnedRow(*place);
    }
    std::printf("the window answered %d pings, the latest after %lld ms, %d of them after over %lld ms\n", pings,
                static_cast<long long>(longest.count()), late, static_cast<long long>(answerBound.count()));
    EXPECT_LE(longest, answerBound) << late << " of " << pings << " answers came late, the latest after "
                                    << longest.count() << " ms";
    ASSERT_TRUE(ended) << "the import does not end on a warning";
    picture("many-materials-left-out");
    const std::string log = readWholeFile(x.logFile());
    EXPECT_NE(log.find("200000 materials; the first"), std::string::npos)
        << "the log does not say what was left out";
}

// A new project with a material made (title "*") and an import running, held by its question for
// a missing texture: Ctrl+Q asks whether to quit anyway, and Yes cancels the import (its question
// goes) and then asks about the unsaved work as every quit does. Cancel there keeps the program
// and the work; the next Ctrl+Q asks only about the work, and Save writes it into a file that
// holds the material and no part of the cancelled import.
TEST_F(ProgramLifecycleE2E, QuitAnywayDuringAnImportCancelsItAndStillAsksAboutTheWork) {
    ProgramDriver& x = driver();
    const fs::path model = x.desktop() / "received.obj";
    fs::create_directories(model.parent_path());
    std::ofstream(model) << "mtllib received.mtl\nusemtl m1\n" << kBoxObj;
    std::ofstream(x.desktop() / "received.mtl") << "newmtl m1\nmap_Kd maps/t1.png\n";
    std::size_t defaultMaterials = 0;
    {
        DocumentSystem fresh;
        fresh.start();
        ASSERT_TRUE(fresh.settle());
        defaultMaterials = fresh.document().entitiesOfType(dawn::Archetype::Type::Material).size();
    }

    const std::optional<Window> main = startToNewProject();
    ASSERT_TRUE(main) << "no main window with a view after the start and Ctrl+N";
    runFromPalette(*main, "create material");
    const std::string edited = "My Project*" + kMainTitleSuffix;
    ASSERT_EQ(x.waitForTitle(*main, [&](const std::string& t) { return t == edited; }), edited)
        << "the new material leaves the project unmodified";
    ASSERT_TRUE(keysTo(*main, "ctrl+i"));
    chooseFile({*main}, model);
    const std::optional<Window> missing = x.waitForNewWindow({*main}, importDeadline);
    ASSERT_TRUE(missing) << "the import asks nothing";
    ASSERT_EQ(x.title(*missing).rfind("'t1.png' not found", 0), 0U) << x.title(*missing);

    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    const std::optional<Window> running = x.waitForNewWindow({*main, *missing}, windowDeadline);
    ASSERT_TRUE(running) << "Ctrl+Q asks nothing while the import runs";
    ASSERT_TRUE(x.waitForPainted(*running));
    picture("quit-anyway-question");
    // Return answers Yes, the box's default.
    ASSERT_TRUE(keysTo(*running, "Return"));
    ASSERT_TRUE(x.waitUntilHidden(*running, windowDeadline));
    const std::optional<Window> work = x.waitForNewWindow({*main, *missing, *running}, windowDeadline);
    ASSERT_TRUE(x.running()) << "quitting anyway ended the program without asking about the work";
    ASSERT_TRUE(work) << "no question about the unsaved work";
    EXPECT_TRUE(x.waitUntilHidden(*missing, windowDeadline)) << "the import was not cancelled";
    ASSERT_TRUE(x.waitForPainted(*work));
    picture("quit-anyway-then-work-question");
    // Escape answers Cancel: the program and the work stay.
    ASSERT_TRUE(keysTo(*work, "Escape"));
    ASSERT_TRUE(x.waitUntilHidden(*work, windowDeadline));
    ASSERT_TRUE(x.running()) << "Cancel ended the program";
    EXPECT_EQ(x.title(*main), edited);

    // The import is gone: Ctrl+Q asks about the work alone, and Return saves it.
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    const std::optional<Window> again = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(again) << "the second Ctrl+Q asks nothing about the unsaved work";
    ASSERT_TRUE(x.waitForPainted(*again));
    ASSERT_TRUE(keysTo(*again, "Return"));
    ASSERT_TRUE(x.waitUntilHidden(*again, windowDeadline));
    chooseFile({*main}, x.desktop() / "Kept.slnx");
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "the save does not end the program";

    DocumentSystem reader;
    reader.start();
    ASSERT_TRUE(reader.document().open(x.desktop() / "Kept.slnx"));
    ASSERT_TRUE(reader.settle());
    EXPECT_EQ(reader.document().entitiesOfType(dawn::Archetype::Type::Material).size(), defaultMaterials + 1)
        << "the material made before the quit is not in the file";
    EXPECT_EQ(reader.document().assetLibrary().importerCount(), 0U) << "the cancelled import was saved";
}

// With the auto-save on, the end of an import writes the document itself into the working copy;
// after SIGTERM the next start with the same home asks whether to load that backup, and Yes
// brings the imported model back.
TEST_F(ProgramLifecycleE2E, AfterSigtermTheNextStartOffersTheAutoSavedEditAsABackup) {
    ProgramDriver& x = driver();
    const fs::path model = x.desktop() / "shed.obj";
    fs::create_directories(model.parent_path());
    std::ofstream(model) << kBoxObj;
    fs::create_directories(x.settingsFile().parent_path());
    std::ofstream(x.settingsFile()) << "[%General]\nautoSave=true\nautoSaveEvery=1\n";

    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    const std::optional<Window> main = newProject(*welcome);
    ASSERT_TRUE(main) << "Ctrl+N shows no main window with a view";
    const fs::path workingCopy = dawn::WorkingCopyLocation::sharedFolder(x.home() / "tmp") /
                                 std::string(dawn::WorkingCopyLocation::fileName);
    // The document's entities reach the working copy only with an auto-save (the import writes
    // its own data only).
    const auto holdsEntities = [&] {
        return readsCopyOf(workingCopy, [](dawn::SqlStorage& storage) {
            const std::vector<std::string> names = storage.names(dawn::Storage::defaultTable);
            return std::find(names.begin(), names.end(), dawn::kRegistryChunk) != names.end();
        });
    };
    // The import's end asks for an auto-save on the next tick: nothing waits a whole minute.
    ASSERT_TRUE(keysTo(*main, "ctrl+i"));
    chooseFile({*main}, model);
    ASSERT_TRUE(x.waitUntil(holdsEntities, importDeadline))
        << "the auto-save after the import writes no entities into the working copy";
    picture("auto-saved");
    ASSERT_EQ(kill(x.pid(), SIGTERM), 0);
    EXPECT_EQ(x.waitForExit(exitDeadline), -1) << "the program did not end by the signal";

    // The next start asks before any window shows; Yes, the default button, loads the backup
    // into the main window.
    ASSERT_TRUE(x.start());
    const std::optional<Window> question = x.waitForNewWindow({}, windowDeadline);
    ASSERT_TRUE(question) << "the next start shows no window";
    ASSERT_TRUE(x.waitForPainted(*question));
    picture("backup-question");
    EXPECT_EQ(x.title(*question), "Solvane Nox") << "the first window is not the backup question";
    ASSERT_TRUE(keysTo(*question, "Return"));
    const std::optional<Window> restored = waitForMainWindow();
    ASSERT_TRUE(restored) << "Yes shows no main window";
    ASSERT_TRUE(waitForViewport(*restored)) << "the main window shows no editing page";
    picture("backup-loaded");

    // The restored document, saved under a name, holds the import.
    ASSERT_TRUE(keysTo(*restored, "ctrl+s"));
    chooseFile({*restored}, x.desktop() / "Restored.slnx");
    ASSERT_TRUE(ProgramDriver::waitForFile(
        x.desktop() / "Restored.slnx", [](const std::string& text) { return !text.empty(); }, windowDeadline))
        << "the restored document is not saved";
    ASSERT_TRUE(keysTo(*restored, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    // The import's record reaches a file only with the document's own writes: the auto-save
    // wrote it into the working copy, the backup brought it back.
    EXPECT_EQ(importNamesIn(x.desktop() / "Restored.slnx"), std::vector<std::string>{"shed.obj"}) << "the loaded backup lacks the import";
}

} // namespace
} // namespace quorin::test
