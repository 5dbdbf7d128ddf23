// The real program's windows as a new user meets them, on an X server of the test's own (1920 x
// 1080, no window manager), driven with xdotool: the welcome window, Ctrl+N's main window and its
// sidebar sections, F3's About dialog and its pages, Alt+R's modal render window, the "2D view"
// button's auxiliary window and the command palette, first in the light theme, then again after
// Ctrl+Alt+T in the dark one, and back to light through the palette. A second run, whose video
// driver cannot open a render window, shows the engine's reason and ends with 1. The pictures
// (root grabs: the viewports are native windows) go to test-output/ui/main-window.
#include "e2e/support/E2ESession.h"

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

namespace quorin::test {
namespace {

using std::chrono::milliseconds;

class MainWindowE2E : public E2ESession {
protected:
    MainWindowE2E() : E2ESession("main-window") {}

    // The windows of the main window's menus and buttons, each opened, pictured and closed, in
    // the theme named `theme` ("light", "dark").
    void visitWindows(Window main, const std::string& theme) {
        ProgramDriver& x = driver();
        const std::optional<ScreenRect> place = x.geometry(main);
        const std::optional<ScreenRect> viewport = x.largestForeignChild(main);
        ASSERT_TRUE(place && viewport) << "the main window shows no viewport";

        // The window has painted in the theme: its sidebar column shows the theme's background
        // colour, and the viewport its first frame.
        const QColor background = themeColour(theme, "backgroundColorMain1");
        const QColor primary = themeColour(theme, "primaryColor");
        EXPECT_TRUE(x.waitForPixel(place->x + layout::sidebarColumn / 2, viewport->centreY(),
                                   [&](const QColor& c) { return closeColours(c, background); }))
            << theme << ": the sidebar is "
            << x.pixel(place->x + layout::sidebarColumn / 2, viewport->centreY()).name().toStdString();
        // The tool bar above the viewport is opaque in the theme's window colour (right of the
        // navigation buttons, left of the selectors).
        const auto [barX, barY] = layout::toolBarGap(*viewport);
        EXPECT_TRUE(x.waitForPixel(barX, barY, [&](const QColor& c) { return closeColours(c, background); }))
            << theme << ": the tool bar is " << x.pixel(barX, barY).name().toStdString();
        EXPECT_TRUE(x.waitForPixel(viewport->centreX(), viewport->centreY(), [](const QColor& c) {
            return c != QColor(Qt::black);
        })) << "the viewport shows no frame";
        picture("main-window-" + theme);

        // Each section of the left sidebar shows its page; its button carries the checked bar
        // in the theme's primary colour at its left edge.
        const auto showSection = [&](std::pair<int, int> centre, const std::string& name) {
            ASSERT_TRUE(clickAt(centre));
            EXPECT_TRUE(x.waitForPixel(place->x + 1, centre.second,
                                       [&](const QColor& c) { return closeColours(c, primary); }))
                << name << ": the section's button is not checked";
            picture("sidebar-" + name + "-" + theme);
        };
        using layout::BottomSection;
        using layout::TopSection;
        showSection(layout::topSectionCentre(*place, *viewport, TopSection::SceneGraph), "scene-graph");
        showSection(layout::topSectionCentre(*place, *viewport, TopSection::Camera), "cameras");
        showSection(layout::topSectionCentre(*place, *viewport, TopSection::Environment), "environments");
        showSection(layout::topSectionCentre(*place, *viewport, TopSection::MediaStore), "media-store");
        showSection(layout::topSectionCentre(*place, *viewport, TopSection::Resource), "resources");
        showSection(layout::bottomSectionCentre(*place, BottomSection::Library), "library");
        showSection(layout::bottomSectionCentre(*place, BottomSection::TaskManager), "task-manager");

        // F3: About, its four pages (Ctrl+Tab steps on), Escape closes it.
        ASSERT_TRUE(keysTo(main, "F3"));
        const std::optional<Window> about = x.waitForWindow("^About Solvane Nox$", windowDeadline);
        ASSERT_TRUE(about) << "F3 shows no About dialog";
        waitForPainted(*about, theme);
        ASSERT_TRUE(x.focus(*about));
        const char* const pages[] = {"general", "eula", "licenses", "credits"};
        for (std::size_t page = 0; page < std::size(pages); ++page) {
            if (page > 0) {
                ASSERT_TRUE(x.key("ctrl+Tab"));
                // Painted again after the key: the picture shows the page it chose.
                EXPECT_TRUE(x.waitForPainted(*about));
            }
            picture(std::string("about-") + pages[page] + "-" + theme);
        }
        ASSERT_TRUE(x.key("Escape"));
        EXPECT_TRUE(x.waitUntilHidden(*about, windowDeadline)) << "Escape does not close the About dialog";

        // Alt+R: the render window at its place. It is modal: a second Alt+R on the main window
        // opens nothing, neither now nor once the render window has closed.
        ASSERT_TRUE(keysTo(main, "alt+r"));
        const std::optional<Window> render = x.waitForNewWindow({main}, windowDeadline);
        ASSERT_TRUE(render) << "Alt+R shows no render window";
        const std::optional<ScreenRect> renderPlace = x.geometry(*render);
        ASSERT_TRUE(renderPlace);
        EXPECT_EQ(renderPlace->x, layout::renderWindowX);
        EXPECT_EQ(renderPlace->y, layout::renderWindowY);
        waitForPainted(*render, theme);
        picture("render-window-" + theme);
        ASSERT_TRUE(keysTo(main, "alt+r"));
        // The close request follows the key on the same connection: once the window is gone,
        // the key has been handled.
        ASSERT_TRUE(x.requestClose(*render));
        EXPECT_TRUE(x.waitUntilHidden(*render, windowDeadline)) << "the render window does not close";
        EXPECT_EQ(x.visibleWindows(), std::vector<Window>{main}) << "a second render window opened";

        // "2D view": the auxiliary window; the same button hides it again.
        {
            const auto button = layout::bottomSectionCentre(*place, layout::BottomSection::AuxiliaryView);
            ASSERT_TRUE(clickAt(button));
            const std::optional<Window> auxiliary = x.waitForNewWindow({main}, windowDeadline);
            ASSERT_TRUE(auxiliary) << "the 2D view button shows no auxiliary window";
            // Its view fills the window's width once the window has laid itself out.
            EXPECT_TRUE(x.waitUntil([&] {
                const std::optional<ScreenRect> auxiliaryPlace = x.geometry(*auxiliary);
                const std::optional<ScreenRect> view = x.largestForeignChild(*auxiliary);
                return auxiliaryPlace && view && view->width == auxiliaryPlace->width;
            })) << "the auxiliary window shows no view";
            waitForPainted(*auxiliary, theme);
            picture("auxiliary-window-" + theme);
            ASSERT_TRUE(clickAt(button));
            EXPECT_TRUE(x.waitUntilHidden(*auxiliary, windowDeadline))
                << "the 2D view button does not hide it";
        }

        // The command palette: its placeholder, then the commands that match.
        ASSERT_TRUE(keysTo(main, "ctrl+shift+p"));
        const std::optional<Window> palette = x.waitForWindow("^Command palette", windowDeadline);
        ASSERT_TRUE(palette) << "Ctrl+Shift+P shows no command palette";
        // The palette keeps the text of its last search.
        ASSERT_TRUE(x.key("ctrl+a BackSpace"));
        EXPECT_TRUE(x.waitForPainted(*palette));
        picture("palette-placeholder-" + theme);
        ASSERT_TRUE(x.type("theme"));
        // The list lays its rows out on a timer after the search changed: twice painted, it
        // shows them.
        EXPECT_TRUE(x.waitForPainted(*palette) && x.waitForPainted(*palette));
        picture("palette-results-" + theme);
        ASSERT_TRUE(x.key("Escape"));
        EXPECT_TRUE(x.waitUntilHidden(*palette, windowDeadline)) << "Escape does not close the palette";
    }

    // Opens the command palette on `window`, types `text` and runs the first command found; the
    // palette, which stays open for a next command, is left in `palette`.
    void runFromPalette(Window window, const std::string& text, Window& palette) {
        ProgramDriver& x = driver();
        ASSERT_TRUE(keysTo(window, "ctrl+shift+p"));
        const std::optional<Window> found = x.waitForWindow("^Command palette", windowDeadline);
        ASSERT_TRUE(found) << "Ctrl+Shift+P shows no command palette";
        palette = *found;
        // The typed text replaces what the last search left.
        ASSERT_TRUE(x.key("ctrl+a"));
        ASSERT_TRUE(x.type(text));
        ASSERT_TRUE(x.key("Return"));
    }

    // Closes the palette with Escape once its command has acted; a command that moved the focus
    // to another window has closed it already.
    void closePalette(Window palette) {
        ProgramDriver& x = driver();
        if (!x.waitUntilHidden(palette, std::chrono::milliseconds(0))) {
            static_cast<void>(keysTo(palette, "Escape"));
        }
        EXPECT_TRUE(x.waitUntilHidden(palette, windowDeadline)) << "Escape leaves the palette open";
    }
};

TEST_F(MainWindowE2E, WindowsOpenInBothThemesAndQuitEndsTheProgram) {
    ProgramDriver& x = driver();
    const std::optional<Window> welcome = startProgram();
    ASSERT_TRUE(welcome) << "no welcome window";
    EXPECT_EQ(x.title(*welcome), "Solvane Nox") << "the first window is not the welcome window";
    waitForPainted(*welcome, "light");
    picture("welcome-light");

    ASSERT_TRUE(keysTo(*welcome, "ctrl+n"));
    const std::optional<Window> main = waitForMainWindow();
    ASSERT_TRUE(main) << "Ctrl+N shows no main window";
    EXPECT_TRUE(x.waitUntilHidden(*welcome, windowDeadline)) << "the welcome window stays";
    visitWindows(*main, "light");

    // Ctrl+Alt+T: the dark theme, kept in the settings; the same windows again, dark.
    ASSERT_TRUE(keysTo(*main, "ctrl+alt+t"));
    ASSERT_TRUE(waitForTheme("Dark")) << "Ctrl+Alt+T did not switch to the dark theme";
    visitWindows(*main, "dark");
    // The welcome window, reached through the palette.
    Window palette = 0;
    runFromPalette(*main, "welcome", palette);
    const std::optional<Window> again = x.waitForNewWindow({*main, palette}, windowDeadline);
    ASSERT_TRUE(again) << "the palette's Show welcome window shows none";
    closePalette(palette);
    EXPECT_EQ(again, welcome) << "the welcome window is made once";
    waitForPainted(*again, "dark");
    picture("welcome-dark");

    // The palette brings the light theme back ("light" alone finds "Create light" first).
    runFromPalette(*again, "light theme", palette);
    EXPECT_TRUE(waitForTheme("Light")) << "the palette's Light theme did not switch back";
    closePalette(palette);
    picture("welcome-light-again");

    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program with 0";
}

// A video driver without windows: Ctrl+N tells the engine's reason and the program ends with 1,
// with no main window built.
TEST_F(MainWindowE2E, RenderEngineThatCannotStartEndsTheProgramWithItsReason) {
    ProgramDriver& x = driver();
    const std::optional<Window> welcome = startProgram({{"SDL_VIDEODRIVER", "dummy"}});
    ASSERT_TRUE(welcome) << "no welcome window with the dummy driver";
    ASSERT_TRUE(keysTo(*welcome, "ctrl+n"));
    const auto reasonShown = [](const std::string& text) {
        return text.find("RenderEngine initialization failed") != std::string::npos;
    };
    ASSERT_TRUE(ProgramDriver::waitForFile(x.errorFile(), reasonShown, windowDeadline))
        << readWholeFile(x.outputFile()) << readWholeFile(x.errorFile());
    // The reason's box, once shown, is answered with Return.
    if (const std::optional<Window> box = x.waitForNewWindow({*welcome}, windowDeadline)) {
        // A box that has mapped may not have drawn yet: the picture waits for its first paint.
        EXPECT_TRUE(x.waitForPainted(*box)) << "the reason's box never draws";
        picture("engine-failure-box");
        EXPECT_EQ(x.title(*box).find(kMainTitleSuffix), std::string::npos) << "a main window was built";
        static_cast<void>(keysTo(*box, "Return"));
    }
    EXPECT_EQ(x.waitForExit(exitDeadline), 1);
    EXPECT_NE(readWholeFile(x.errorFile()).find("Failed to initialize the render engine"), std::string::npos)
        << readWholeFile(x.errorFile());
}

} // namespace
} // namespace quorin::test
