// The document replaced as a user replaces it, with the real program on an X server of the test's
// own: the first New from the welcome window, and New twice within one tick followed by an open.
// Each ends with the document's own content in the sidebar's lists and the main window usable;
// the saved or opened project is read back with the storage tests' headless System. Pictures and
// the program's records go to test-output/ui/document.
#include "e2e/support/E2ESession.h"
#include "storage/support/DocumentSystem.h"
#include "support/ObjFixtures.h"

#include "api/Archetype.h"
#include "api/Environment.h"
#include "asset/AssetLibrary.h"
#include "document/DocumentImpl.h"
#include "io/RegistrySnapshot.h"
#include "io/SqlStorage.h"

#include <QImage>

#include <fstream>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using Type = dawn::Archetype::Type;

// The middle of a list's first row below the page's search band.
constexpr int firstRowCentre = 20;
// The middles of the environment page's date and time boxes below the inspector's top.
constexpr int kEnvironmentDateBoxY = 185;
constexpr int kEnvironmentTimeBoxY = 225;

// The rows a list shows in the picture of its page: bands of pixel lines that hold ink (a pixel
// far in lightness from the page's ground), at least `minimumHeight` high, apart by blank lines.
int inkBands(const QImage& page, int minimumHeight = 8) {
    if (page.isNull()) {
        return -1;
    }
    const QColor ground = page.pixelColor(page.width() - 2, page.height() - 2);
    int bands = 0;
    int run = 0;
    for (int y = 0; y < page.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < page.width() && !ink; ++x) {
            ink = std::abs(page.pixelColor(x, y).lightness() - ground.lightness()) > 60;
        }
        run = ink ? run + 1 : 0;
        bands += run == minimumHeight ? 1 : 0;
    }
    return bands;
}

class DocumentReplacementE2E : public E2ESession {
protected:
    DocumentReplacementE2E() : E2ESession("document") {}

    // A saved project with one material of its own, "Site concrete", and with `model` imported
    // when one is given.
    static void writeSiteProject(const fs::path& project, const fs::path& model = {}) {
        fs::create_directories(project.parent_path());
        DocumentSystem writer;
        writer.start();
        ASSERT_TRUE(writer.settle());
        const entt::entity material = writer.document().createArchetype(Type::Material);
        ASSERT_TRUE(dawn::Archetype(material, &writer.document()).setName("Site concrete"));
        if (!model.empty()) {
            writer.document().assetLibrary().importList(model, {});
            ASSERT_TRUE(writer.settle());
            ASSERT_EQ(writer.document().assetLibrary().importerCount(), 1U);
        }
        ASSERT_TRUE(writer.document().saveAs(project));
    }

    // The materials of a project file, read back headless.
    static std::size_t materialsIn(const fs::path& project) {
        DocumentSystem reader;
        reader.start();
        EXPECT_TRUE(reader.document().open(project));
        EXPECT_TRUE(reader.settle());
        return reader.document().entitiesOfType(Type::Material).size();
    }

    // Writes the site project at `project`, counts its materials as saved, opens it from the
    // welcome window and adds a material: the main window, titled as modified, in `main`.
    void openAnEditedSite(const fs::path& project, std::size_t& materials, std::optional<Window>& main) {
        writeSiteProject(project);
        materials = materialsIn(project);
        ASSERT_NO_FATAL_FAILURE(openTheSiteAndAddAMaterial(project, main));
    }

    // Opens `project` (the site) from the welcome window and adds a material through the palette:
    // the main window, titled as modified, in `main`.
    void openTheSiteAndAddAMaterial(const fs::path& project, std::optional<Window>& main) {
        ProgramDriver& x = driver();
        main = openFromTheWelcomeWindow(project).main;
        ASSERT_TRUE(main);
        ASSERT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "Site" + kMainTitleSuffix; }),
                  "Site" + kMainTitleSuffix);
        ASSERT_TRUE(waitForEditingPage(*main)) << "the main window shows no editing page";
        runFromPalette(*main, "create material");
        ASSERT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "Site*" + kMainTitleSuffix; }),
                  "Site*" + kMainTitleSuffix)
            << "the new material leaves the project unmodified";
    }

    // The project "Sun" opened on its environment's page: its file, the main window, the
    // viewport, and the middles of the page's date and time boxes.
    struct SunsEnvironment {
        fs::path project;
        Window main = 0;
        ScreenRect viewport;
        std::pair<int, int> dateBox;
        std::pair<int, int> timeBox;
    };

    // Writes "Sun.slnx" on the Desktop, whose one environment sets its sun by date and time
    // (1 March 2024, 09:15:00), opens it from the welcome window and shows that environment's
    // page; a step that fails is recorded.
    void openTheSunsEnvironment(SunsEnvironment& sun) {
        ProgramDriver& x = driver();
        sun.project = x.desktop() / "Sun.slnx";
        const fs::path& project = sun.project;
        fs::create_directories(project.parent_path());
        {
            DocumentSystem writer;
            writer.start();
            ASSERT_TRUE(writer.settle());
            const std::vector<entt::entity> environments = writer.document().entitiesOfType(Type::Environment);
            ASSERT_FALSE(environments.empty());
            dawn::Heliodon heliodon = dawn::Environment(environments.front(), &writer.document()).heliodon();
            static_cast<void>(heliodon.setMode(dawn::HeliodonMode::DateTime));
            static_cast<void>(heliodon.setDate(dawn::Date{1, 3, 2024}));
            static_cast<void>(heliodon.setTime(dawn::Time{9, 15, 0}));
            ASSERT_EQ(heliodon.mode(), dawn::HeliodonMode::DateTime);
            ASSERT_TRUE(writer.document().saveAs(project));
        }
        const std::optional<Window> main = openFromTheWelcomeWindow(project).main;
        ASSERT_TRUE(main);
        ASSERT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "Sun" + kMainTitleSuffix; }),
                  "Sun" + kMainTitleSuffix);
        const std::optional<ScreenRect> viewport = waitForEditingPage(*main);
        const std::optional<ScreenRect> place = x.geometry(*main);
        ASSERT_TRUE(viewport && place);
        static_cast<void>(sectionList(*main, *viewport, layout::TopSection::Environment, "environments"));
        ASSERT_TRUE(clickAt({place->x + layout::sidebarColumn + layout::sidebarPage / 3,
                             layout::browserTreeTop(*viewport) + firstRowCentre}));
        ASSERT_TRUE(x.waitForPainted(*main));
        picture("environment-page");
        sun.main = *main;
        sun.viewport = *viewport;
        const int boxX = viewport->x + viewport->width + layout::sidebarPage / 2;
        sun.dateBox = {boxX, viewport->y + kEnvironmentDateBoxY};
        sun.timeBox = {boxX, viewport->y + kEnvironmentTimeBoxY};
    }

    // Keys and text sent as a keyboard sends them, to the window that has the keyboard: the
    // chord with the modifiers held by then let go first; each character of the text with the
    // Shift a capital or a ":" needs, a key every 40 ms.
    void pressKeys(const std::string& chord) {
        ASSERT_EQ(driver().run({"xdotool", "key", "--clearmodifiers", chord}).status, 0) << chord;
    }
    void typeAsAHand(const std::string& text) {
        ASSERT_EQ(driver().run({"xdotool", "type", "--delay", "40", text}).status, 0) << text;
    }

    // The date and time of the one environment of a saved project, read back headless.
    static void expectTheSunAt(const fs::path& project, const dawn::Date& date, const dawn::Time& time) {
        DocumentSystem reader;
        reader.start();
        ASSERT_TRUE(reader.document().open(project));
        ASSERT_TRUE(reader.settle());
        const std::vector<entt::entity> environments = reader.document().entitiesOfType(Type::Environment);
        ASSERT_EQ(environments.size(), 1U);
        const dawn::Heliodon heliodon = dawn::Environment(environments.front(), &reader.document()).heliodon();
        EXPECT_EQ(heliodon.date(), date);
        EXPECT_EQ(heliodon.time(), time);
    }

    // Shows a section of the left sidebar and returns the picture of its page's list, below the
    // page's search band, once it has painted. The page is open beside the sidebar's column.
    QImage sectionList(Window main, const ScreenRect& viewport, layout::TopSection section, const std::string& name) {
        ProgramDriver& x = driver();
        const std::optional<ScreenRect> place = x.geometry(main);
        EXPECT_TRUE(place);
        if (!place) {
            return {};
        }
        const std::pair<int, int> button = layout::topSectionCentre(*place, viewport, section);
        EXPECT_TRUE(clickAt(button));
        // The section's button carries the checked bar in the theme's primary colour.
        const QColor primary = themeColour("light", "primaryColor");
        EXPECT_TRUE(x.waitForPixel(place->x + 1, button.second,
                                   [&](const QColor& c) { return closeColours(c, primary); }))
            << name << ": the section's button is not checked";
        EXPECT_TRUE(x.waitForPainted(main));
        picture(name);
        const int top = layout::browserTreeTop(viewport);
        return x.grabArea({place->x + layout::sidebarColumn + 8, top, layout::sidebarPage - 16, 8 * 48});
    }
};

// The first action of a new user, New in the welcome window: the Camera page lists the free
// camera and the default camera once each and the Environment page the default environment once,
// with the free camera first. A light made with the free camera chosen stands at its target, and
// the saved project holds it.
TEST_F(DocumentReplacementE2E, TheFirstNewListsEachOfTheDocumentsCamerasAndEnvironmentsOnce) {
    ProgramDriver& x = driver();
    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    ASSERT_TRUE(x.waitForPainted(*welcome));
    ASSERT_TRUE(keysTo(*welcome, "ctrl+n"));
    const std::optional<Window> main = waitForMainWindow();
    ASSERT_TRUE(main) << "Ctrl+N shows no main window";
    const std::optional<ScreenRect> viewport = waitForEditingPage(*main);
    ASSERT_TRUE(viewport) << "the main window shows no editing page";
    // The new project stands once the viewport shows its first frame.
    ASSERT_TRUE(x.waitForPixel(viewport->centreX(), viewport->centreY(),
                               [](const QColor& c) { return c.isValid() && c != QColor(Qt::black); }))
        << "the viewport shows no frame";

    using layout::TopSection;
    const int environmentRows =
        inkBands(sectionList(*main, *viewport, TopSection::Environment, "first-new-environments"));
    const int cameraRows = inkBands(sectionList(*main, *viewport, TopSection::Camera, "first-new-cameras"));
    // Each page lists its entities, then its create row: the default environment, and the free
    // camera and the default camera.
    EXPECT_EQ(environmentRows, 1 + 1) << "the Environment page shows " << environmentRows << " rows";
    EXPECT_EQ(cameraRows, 2 + 1) << "the Camera page shows " << cameraRows << " rows";

    // The first row, the free camera, chosen; a light made then stands at its target.
    const std::optional<ScreenRect> place = x.geometry(*main);
    ASSERT_TRUE(place);
    ASSERT_TRUE(clickAt({place->x + layout::sidebarColumn + layout::sidebarPage / 3,
                         layout::browserTreeTop(*viewport) + firstRowCentre}));
    runFromPalette(*main, "create light");
    ASSERT_TRUE(keysTo(*main, "ctrl+s"));
    chooseFile({*main}, x.desktop() / "First.slnx");
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "First" + kMainTitleSuffix; }),
              "First" + kMainTitleSuffix);
    picture("first-new-saved");
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";

    DocumentSystem reader;
    reader.start();
    ASSERT_TRUE(reader.document().open(x.desktop() / "First.slnx"));
    ASSERT_TRUE(reader.settle());
    EXPECT_EQ(reader.document().entitiesOfType(Type::Camera).size(), 2U);
    EXPECT_EQ(reader.document().entitiesOfType(Type::Environment).size(), 1U);
    EXPECT_EQ(reader.document().entitiesOfType(Type::LightDefinition).size(), 1U);
    EXPECT_EQ(reader.document().entitiesOfType(Type::LightInstance).size(), 1U)
        << "the new light has no place in the scene";
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// New twice within one tick in the main window, then an open: the project opens, the editing
// page and its menu bar come back, and Ctrl+Q ends the program.
TEST_F(DocumentReplacementE2E, NewTwiceInOneTickThenAnOpenEndsOnTheOpenedProject) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "Site.slnx";
    writeSiteProject(project);

    const std::optional<Window> main = startWithANewProject();
    ASSERT_TRUE(main);

    // Both keys reach the program before its next tick.
    ASSERT_TRUE(x.focus(*main));
    ASSERT_EQ(x.run({"xdotool", "key", "--clearmodifiers", "--delay", "0", "ctrl+n", "ctrl+n"}).status, 0);
    ASSERT_TRUE(keysTo(*main, "ctrl+o"));
    chooseFile({*main}, project);
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "Site" + kMainTitleSuffix; }),
              "Site" + kMainTitleSuffix);
    // A project that has loaded goes first into the recent files of the settings.
    EXPECT_TRUE(ProgramDriver::waitForFile(
        x.settingsFile(),
        [&](const std::string& text) { return text.find(project.filename().string()) != std::string::npos; },
        windowDeadline))
        << "the open never ends";
    EXPECT_TRUE(waitForEditingPage(*main)) << "the loading page stays";
    picture("opened-after-two-new");

    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// New run from the command palette brings the main window forward: the palette closes with it
// instead of staying open under the window, and the next keys, typed without choosing a window,
// reach the main window (Ctrl+Q ends the program).
TEST_F(DocumentReplacementE2E, ANewFromThePaletteClosesItAndTheNextKeysReachTheMainWindow) {
    ProgramDriver& x = driver();
    const std::optional<Window> main = startWithANewProject();
    ASSERT_TRUE(main);

    ASSERT_TRUE(keysTo(*main, "ctrl+shift+p"));
    const std::optional<Window> palette = x.waitForWindow("^Command palette", windowDeadline);
    ASSERT_TRUE(palette) << "Ctrl+Shift+P shows no command palette";
    ASSERT_TRUE(x.key("ctrl+a"));
    ASSERT_TRUE(x.type("new"));
    ASSERT_TRUE(x.key("Return"));
    EXPECT_TRUE(x.waitUntilHidden(*palette, windowDeadline)) << "the palette stays open under the main window";
    // Painted again where the palette was, so that the picture shows what the user sees.
    EXPECT_TRUE(x.waitForPainted(*main));
    picture("palette-new");
    ASSERT_TRUE(x.key("ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "the keys after the palette's New do not reach the main window";
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// A project's environment, its time and date typed whole over the editors with xdotool, which
// presses Shift around ":" and around a capital as a keyboard does: the first Shift ended the
// typing and nothing was stored. The saved project holds both. A time typed afterwards and not
// confirmed is part of the project: Ctrl+Q asks about it, and its Save writes it.
TEST_F(DocumentReplacementE2E, ATimeAndADateTypedWithShiftAreStoredWhole) {
    ProgramDriver& x = driver();
    // A project whose environment sets its sun by date and time.
    SunsEnvironment sun;
    ASSERT_NO_FATAL_FAILURE(openTheSunsEnvironment(sun));
    const Window main = sun.main;
    const struct {
        const char* typed;
        std::pair<int, int> box;
    } boxes[] = {{"12:00:00", sun.timeBox}, {"21 Jun 2026", sun.dateBox}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.typed);
        ASSERT_TRUE(clickAt(box.box));
        pressKeys("ctrl+a");
        typeAsAHand(box.typed);
        pressKeys("Return");
    }
    ASSERT_TRUE(x.waitForPainted(main));
    picture("environment-typed");
    ASSERT_TRUE(keysTo(main, "ctrl+s"));
    EXPECT_EQ(x.waitForTitle(main, [](const std::string& t) { return t == "Sun" + kMainTitleSuffix; }),
              "Sun" + kMainTitleSuffix)
        << "nothing typed was stored, or the project was not saved";
    // Another time typed and not confirmed, then Ctrl+Q: the typed time is asked about, and the
    // question's Save (its default button) writes it.
    ASSERT_TRUE(clickAt(sun.timeBox));
    pressKeys("ctrl+a");
    typeAsAHand("14:45:00");
    ASSERT_TRUE(keysTo(main, "ctrl+q"));
    const std::optional<Window> question = x.waitForNewWindow({main}, windowDeadline);
    EXPECT_TRUE(question) << "Ctrl+Q asks nothing about the typed time";
    if (question) {
        ASSERT_TRUE(x.waitForPainted(*question));
        picture("typed-time-question");
        ASSERT_TRUE(keysTo(*question, "Return"));
    }
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";

    expectTheSunAt(sun.project, {21, 6, 2026}, {14, 45, 0});
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// The date and the time typed as the README says and as a hand comes into the boxes otherwise:
// Ctrl+A over the date, the date, Tab, the time, Return; a click that leaves a cursor in the
// date, Tab, a time of a one-digit hour, Return; a click into the time, Home, an hour and minutes
// out of range, Return. Each value is read whole when it is committed: the first two are stored
// as typed (not 10:06:30, not the year 8200), the last is refused on the box's frame and stores
// nothing, so the project closes without a question and holds the second time.
TEST_F(DocumentReplacementE2E, ADateAndATimeTypedAfterTabOrAClickAreStoredWholeOrRefused) {
    ProgramDriver& x = driver();
    SunsEnvironment sun;
    ASSERT_NO_FATAL_FAILURE(openTheSunsEnvironment(sun));
    const Window main = sun.main;
    const fs::path& project = sun.project;
    const std::pair<int, int>& dateBox = sun.dateBox;
    const std::pair<int, int>& timeBox = sun.timeBox;
    // The time box and its frame, which a refusal draws red (a shade of the theme's error colour
    // that depends on the focus): nothing else of the light page near the box is red.
    const ScreenRect timeBand{sun.viewport.x + sun.viewport.width + 8, timeBox.second - 20, layout::sidebarPage - 16, 40};
    const auto errorPixels = [&] {
        const QImage band = x.grabArea(timeBand);
        int count = 0;
        for (int py = 0; py < band.height(); ++py) {
            for (int px = 0; px < band.width(); ++px) {
                const QColor c = band.pixelColor(px, py);
                count += c.red() > c.green() + 60 && c.red() > c.blue() + 60 ? 1 : 0;
            }
        }
        return count;
    };
    ASSERT_EQ(errorPixels(), 0) << "the time box is framed as refused before anything was typed";

    // Ctrl+A over the date, the date, Tab, the time, Return.
    ASSERT_TRUE(clickAt(dateBox));
    pressKeys("ctrl+a");
    typeAsAHand("22/06/2026");
    pressKeys("Tab");
    typeAsAHand("10:30:00");
    pressKeys("Return");
    ASSERT_TRUE(keysTo(main, "ctrl+s"));
    ASSERT_EQ(x.waitForTitle(main, [](const std::string& t) { return t == "Sun" + kMainTitleSuffix; }),
              "Sun" + kMainTitleSuffix)
        << "nothing typed was stored, or the project was not saved";
    picture("date-and-time-typed");
    // The project as this save wrote it, read once the program has ended.
    const fs::path firstSave = files() / "first save.slnx";
    fs::create_directories(firstSave.parent_path());
    fs::copy_file(project, firstSave);

    // A click that leaves a cursor in the date, Tab, a time with a one-digit hour, Return.
    ASSERT_TRUE(clickAt(dateBox));
    pressKeys("Tab");
    typeAsAHand("8:20:00");
    pressKeys("Return");
    ASSERT_TRUE(keysTo(main, "ctrl+s"));
    ASSERT_EQ(x.waitForTitle(main, [](const std::string& t) { return t == "Sun" + kMainTitleSuffix; }),
              "Sun" + kMainTitleSuffix);
    picture("time-typed-after-tab");

    // A click into the time, Home, an hour and minutes out of range, Return: refused on the frame.
    ASSERT_TRUE(clickAt(timeBox));
    pressKeys("Home");
    typeAsAHand("25:61");
    pressKeys("Return");
    EXPECT_TRUE(x.waitUntil([&] { return errorPixels() > 40; }, windowDeadline))
        << "the time box does not show that 25:61 was refused";
    picture("time-out-of-range-refused");
    EXPECT_EQ(x.title(main), "Sun" + kMainTitleSuffix) << "the refused time modified the project";

    // Nothing is left to save: Ctrl+Q ends the program without a question.
    ASSERT_TRUE(keysTo(main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    expectTheSunAt(firstSave, {22, 6, 2026}, {10, 30, 0});
    expectTheSunAt(project, {22, 6, 2026}, {8, 20, 0});
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// An edited project, New, and the answer Discard followed at once by Ctrl+O, all before the
// program's next tick: the question about the changes comes once, nothing saves what was
// discarded, and the project chosen in the Open dialog opens unchanged.
TEST_F(DocumentReplacementE2E, DiscardThenOpenInOneGoAsksOnceAndSavesNothing) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "Site.slnx";
    std::size_t materials = 0;
    std::optional<Window> main;
    ASSERT_NO_FATAL_FAILURE(openAnEditedSite(project, materials, main));
    ASSERT_TRUE(keysTo(*main, "ctrl+n"));
    const std::optional<Window> question = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(question) << "New asks nothing about the changes";
    ASSERT_EQ(x.title(*question), "Solvane Nox");
    ASSERT_TRUE(x.waitForPainted(*question));
    picture("discard-question");
    // Tab moves from Save to Discard; Space answers; Ctrl+O follows before the next tick.
    ASSERT_TRUE(x.focus(*question));
    ASSERT_EQ(x.run({"xdotool", "key", "--clearmodifiers", "--delay", "0", "Tab", "space", "ctrl+o"}).status, 0);
    const std::optional<Window> next = x.waitForNewWindow({*main, *question}, windowDeadline);
    ASSERT_TRUE(next) << "Ctrl+O shows no window";
    ASSERT_TRUE(x.waitForPainted(*next));
    picture("after-discard-then-open");
    // The file dialog ("Open — Solvane Nox"), not a second question ("Solvane Nox").
    const std::string title = x.title(*next);
    const bool opens = title.starts_with("Open");
    EXPECT_TRUE(opens) << "a second question about the discarded changes: " << title;
    if (opens) {
        chooseFile({*main, *question}, project);
        EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "Site" + kMainTitleSuffix; }),
                  "Site" + kMainTitleSuffix);
        EXPECT_TRUE(waitForEditingPage(*main)) << "the loading page stays";
    } else {
        ASSERT_TRUE(keysTo(*next, "Escape"));
        EXPECT_TRUE(x.waitUntilHidden(*next, windowDeadline));
    }
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    EXPECT_EQ(materialsIn(project), materials) << "the discarded material was saved";
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// A key typed while a question still had the keyboard is addressed to the question; a program
// held up by a loaded machine reads it after Space closed the question. That Ctrl+O still opens
// the file dialog of the main window, which holds the keyboard when the key is read.
TEST_F(DocumentReplacementE2E, AKeyTypedBeforeAQuestionClosedActsInTheWindowThatHoldsTheKeyboard) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "Site.slnx";
    writeSiteProject(project);

    std::optional<Window> main;
    ASSERT_NO_FATAL_FAILURE(openTheSiteAndAddAMaterial(project, main));

    ASSERT_TRUE(keysTo(*main, "ctrl+n"));
    const std::optional<Window> question = x.waitForNewWindow({*main}, windowDeadline);
    ASSERT_TRUE(question) << "New asks nothing about the changes";
    ASSERT_TRUE(x.waitForPainted(*question));
    // Tab moves from Save to Discard, Space answers.
    ASSERT_TRUE(keysTo(*question, "Tab space"));
    ASSERT_TRUE(x.waitUntilHidden(*question, windowDeadline)) << "Space does not answer the question";
    ASSERT_TRUE(x.keyAddressedTo(*main, *question, "ctrl+o"));
    const std::optional<Window> next = x.waitForNewWindow({*main, *question}, windowDeadline);
    ASSERT_TRUE(next) << "the Ctrl+O typed before the question closed shows no window";
    ASSERT_TRUE(x.waitForPainted(*next));
    picture("key-typed-before-the-close");
    ASSERT_EQ(x.title(*next).substr(0, 4), "Open");
    ASSERT_TRUE(keysTo(*next, "Escape"));
    EXPECT_TRUE(x.waitUntilHidden(*next, windowDeadline));
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// New, Tab, Space and Ctrl+O typed in one burst at the main window of an edited project, as a hand
// that knows the question types them: the window system addresses them all to the main window,
// before the question has shown and taken the keyboard. Tab and Space still answer the question
// (Discard), and Ctrl+O then opens the file dialog; nothing is saved.
TEST_F(DocumentReplacementE2E, KeysTypedBeforeTheQuestionShowedAnswerIt) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "Site.slnx";
    std::size_t materials = 0;
    std::optional<Window> main;
    ASSERT_NO_FATAL_FAILURE(openAnEditedSite(project, materials, main));
    ASSERT_TRUE(x.focus(*main));
    ASSERT_EQ(x.run({"xdotool", "key", "--clearmodifiers", "--delay", "0", "ctrl+n", "Tab", "space", "ctrl+o"}).status,
              0);
    // The question may show for a moment; the window that stays is the file dialog.
    std::optional<Window> dialog;
    EXPECT_TRUE(x.waitUntil(
        [&] {
            for (const Window window : x.visibleWindows()) {
                if (window != *main && x.title(window).starts_with("Open")) {
                    dialog = window;
                    return true;
                }
            }
            return false;
        },
        windowDeadline))
        << "the keys typed ahead of the question left it unanswered";
    picture("keys-typed-before-the-question");
    if (dialog) {
        ASSERT_TRUE(x.waitForPainted(*dialog));
        ASSERT_TRUE(keysTo(*dialog, "Escape"));
        EXPECT_TRUE(x.waitUntilHidden(*dialog, windowDeadline));
    }
    for (const Window window : x.visibleWindows()) {
        if (window != *main) {
            ADD_FAILURE() << "a window stays: " << x.title(window);
            ASSERT_TRUE(keysTo(window, "Escape"));
        }
    }
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return !t.starts_with("Site"); }).find("Site"),
              std::string::npos)
        << "the main window still holds the edited project";
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    EXPECT_EQ(materialsIn(project), materials) << "the discarded material was saved";
    for (const std::string& line : errorLines()) {
        ADD_FAILURE() << line;
    }
}

// A project with an imported model whose registry snapshot is damaged (cut in half, so that some
// entities are read before the damage is found; the model's import is read back meanwhile),
// opened with Ctrl+O from the welcome window: the message names the file and the damage, the main
// window is then on a new project, and Ctrl+O opens a good project, Ctrl+N makes a new one and
// Ctrl+Q ends the program.
TEST_F(DocumentReplacementE2E, AfterADamagedProjectTheNextOpenNewAndQuitWork) {
    ProgramDriver& x = driver();
    const fs::path project = x.desktop() / "Site.slnx";
    const fs::path model = files() / "box.obj";
    std::ofstream(model) << kBoxObj;
    writeSiteProject(project, model);
    const fs::path damaged = x.desktop() / "Damaged.slnx";
    fs::copy_file(project, damaged);
    {
        dawn::SqlStorage store(damaged, dawn::SqlStorage::Mode::OpenExisting, false);
        std::optional<foundation::DataBuffer> chunk =
            store.loadChunk(dawn::kRegistryChunk, dawn::Storage::defaultTable);
        ASSERT_TRUE(chunk && chunk->size() > 8);
        chunk->resize(chunk->size() / 2);
        store.write(dawn::kRegistryChunk, std::move(*chunk), {}, dawn::Storage::defaultTable);
    }

    const auto [welcome, main] = openFromTheWelcomeWindow(damaged);
    ASSERT_TRUE(welcome && main);
    const std::optional<Window> message = x.waitForNewWindow({*welcome, *main}, windowDeadline);
    ASSERT_TRUE(message) << "the failed open shows no message";
    ASSERT_TRUE(x.waitForPainted(*message));
    picture("damaged-project-message");
    ASSERT_TRUE(keysTo(*message, "Return"));
    EXPECT_TRUE(x.waitUntilHidden(*message, windowDeadline));
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "My Project" + kMainTitleSuffix; }),
              "My Project" + kMainTitleSuffix)
        << "the main window keeps the damaged project's name";
    EXPECT_TRUE(waitForEditingPage(*main)) << "the loading page stays";
    EXPECT_TRUE(x.waitForPainted(*main));
    picture("after-damaged-project");

    ASSERT_TRUE(keysTo(*main, "ctrl+o"));
    chooseFile({*main}, project);
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "Site" + kMainTitleSuffix; }),
              "Site" + kMainTitleSuffix)
        << "the good project does not open after the damaged one";
    EXPECT_TRUE(waitForEditingPage(*main)) << "the loading page stays";
    picture("good-project-after-damaged-one");

    ASSERT_TRUE(keysTo(*main, "ctrl+n"));
    EXPECT_EQ(x.waitForTitle(*main, [](const std::string& t) { return t == "My Project" + kMainTitleSuffix; }),
              "My Project" + kMainTitleSuffix)
        << "Ctrl+N makes no new project";
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    // The refusal of the damaged project is the run's one error.
    for (const std::string& line : errorLines()) {
        if (line.find("Damaged.slnx") == std::string::npos) {
            ADD_FAILURE() << line;
        }
    }
}

} // namespace
} // namespace quorin::test
