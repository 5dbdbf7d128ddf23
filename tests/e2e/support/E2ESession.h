#pragma once

// The frame of an end-to-end run: the real program on an X server of its own, driven as a user
// would, with one picture per step and the program's records kept beside them.
#include "support/ProgramDriver.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorin::test {

// The run's time limits: a window or a file the program writes, and the program's end.
inline constexpr std::chrono::seconds windowDeadline{60};
inline constexpr std::chrono::seconds exitDeadline{60};

// A colour of one of the compiled-in themes ("light" or "dark"), read from its file.
[[nodiscard]] QColor themeColour(const std::string& theme, const std::string& key);

// Whether two colours differ by at most `tolerance` in each channel.
[[nodiscard]] bool closeColours(const QColor& a, const QColor& b, int tolerance = 2);

// The names of the imports a saved project lists, read back with the headless System; a failed
// open fails the case and lists nothing.
[[nodiscard]] std::vector<std::string> importNamesIn(const std::filesystem::path& project);

// An end-to-end run: the sandbox, the driver, and the folder of pictures and records, emptied at
// the start of the program, in build/test/test-output/ui/<area>. The program's log, standard
// output and errors are copied there at the end of each case ("<case>-program.log" and so on),
// so they stay when a case fails.
class E2ESession : public ::testing::Test {
protected:
    // `homeName` names the program's home folder in the sandbox.
    explicit E2ESession(std::string area, std::string homeName = "home folder");
    ~E2ESession() override;

    void SetUp() override;
    void TearDown() override;

    [[nodiscard]] ProgramDriver& driver() { return m_driver; }
    [[nodiscard]] const std::filesystem::path& outputFolder() const { return m_output; }
    // A folder of the sandbox for the case's files.
    [[nodiscard]] std::filesystem::path files() const { return m_sandbox.path() / "files"; }

    // Saves the screen as "<NN>-<name>.png" in the output folder (NN counts the pictures) and
    // returns the picture: the screen of this run's program, or of another driver's.
    QImage picture(const std::string& name);
    QImage picture(ProgramDriver& x, const std::string& name);

    // Starts the program (with `environment` besides the sandbox's) and waits for its first
    // window, the welcome window; empty when it does not map.
    std::optional<Window> startProgram(const std::map<std::string, std::string>& environment = {});

    // The program's log lines of the levels ERROR and CRITICAL.
    [[nodiscard]] std::vector<std::string> errorLines() const;
    // The ERROR and CRITICAL lines of one program log.
    [[nodiscard]] static std::vector<std::string> errorLinesOf(const std::filesystem::path& log);

    // Waits for the settings to name `theme` ("Light", "Dark").
    bool waitForTheme(const std::string& theme);

    // Focuses the window and sends it keys; false when either fails.
    bool keysTo(Window window, const std::string& keys);
    static bool keysTo(ProgramDriver& x, Window window, const std::string& keys);

    // Clicks at the point, then parks the pointer in the screen's corner, where it neither hovers
    // a widget nor raises a tool tip.
    bool clickAt(std::pair<int, int> point);

    // Waits until the window has painted itself, then checks that its top-left corner shows one
    // of the theme's ("light", "dark") background colours.
    bool waitForPainted(Window window, const std::string& theme);

    // The main window, waited for by its title's suffix.
    std::optional<Window> waitForMainWindow();

    // The viewport of the main window once its editing page is laid out: the viewport reaches the
    // window's bottom edge (the loading page shows no viewport); empty after the deadline.
    std::optional<ScreenRect> waitForEditingPage(Window main) { return waitForEditingPage(m_driver, main); }
    static std::optional<ScreenRect> waitForEditingPage(ProgramDriver& x, Window main);

    // Starts the program (with `environment` besides the sandbox's) and makes a new project from
    // its welcome window with Ctrl+N: the main window once its editing page is laid out; empty,
    // with the failure recorded, otherwise.
    std::optional<Window> startWithANewProject(const std::map<std::string, std::string>& environment = {});

    // The kit's test hook makes every pixel of a picture cost `pixelNanoseconds`: the environment
    // that says so, and the least a picture of `pixels` then costs. The hook sleeps for every
    // pixel, so a picture started after a moment ends no sooner than that moment plus its cost,
    // however loaded the machine: an answer seen before then did not wait for it.
    [[nodiscard]] static std::map<std::string, std::string> dearPictures(std::int64_t pixelNanoseconds);
    [[nodiscard]] static Clock::duration pictureCost(std::int64_t pixelNanoseconds, std::int64_t pixels);

    // The wheel turned once over the viewport (towards the scene for an even `turn`, away for an
    // odd one): the view shows the turn in small pictures, then, once it stands, draws a whole
    // one and shows nothing new until it has ended. The picture the view's middle stands on and
    // since when it shows: a whole picture under way ends no sooner than that moment plus its
    // cost. Empty, with the failure recorded, when the view does not change or never stands.
    struct StandingView {
        QImage shown;
        Clock::time_point since;
    };
    std::optional<StandingView> turnTheWheel(const ScreenRect& viewport, int turn);
    // The 200 x 200 middle of the viewport, which `turnTheWheel` watches.
    [[nodiscard]] static ScreenRect viewMiddle(const ScreenRect& viewport);

    // Starts the program (with `environment` besides the sandbox's) and opens `project` from its
    // welcome window with Ctrl+O and the Open dialog: the welcome window and the main window, each
    // left empty, with the failure recorded, when it does not come.
    struct OpenedWindows {
        std::optional<Window> welcome;
        std::optional<Window> main;
    };
    OpenedWindows openFromTheWelcomeWindow(const std::filesystem::path& project,
                                           const std::map<std::string, std::string>& environment = {});

    // Opens the command palette on `window`, types `text`, runs the first command found and
    // closes the palette. The forms with a driver drive another program than this run's own.
    void runFromPalette(Window window, const std::string& text);
    void runFromPalette(ProgramDriver& x, Window window, const std::string& text);

    // Chooses a file of the Desktop in the program's file dialog, a new window besides `known`:
    // waits for it, types the file's name, confirms.
    void chooseFile(const std::vector<Window>& known, const std::filesystem::path& file);
    void chooseFile(ProgramDriver& x, const std::vector<Window>& known, const std::filesystem::path& file);

private:
    TempDir m_sandbox;
    ProgramDriver m_driver;
    std::string m_area;
    std::filesystem::path m_output;
    int m_pictures = 0;
};

} // namespace quorin::test
