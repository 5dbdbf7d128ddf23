#pragma once

// Drives the built program as a user would, on an X server of the driver's own: starts Xvfb and
// the program in a sandbox home, waits for its windows, types, clicks and drags with xdotool,
// reads window titles and geometry, and grabs the screen. Shared by the self-test run, the
// end-to-end tests and the start-up benchmark. Every wait has a deadline; nothing sleeps.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QColor;
class QImage;

namespace quorin::test {

using Clock = std::chrono::steady_clock;
using Window = unsigned long;

// Waits for a child to end, at most `deadline` long; its exit status, or -1 when it ended by a
// signal or outlived the deadline (it is then killed).
[[nodiscard]] int waitForExit(pid_t child, std::chrono::milliseconds deadline);

// The whole text of a file; empty when it cannot be read.
[[nodiscard]] std::string readWholeFile(const std::filesystem::path& path);

// Asks `window` on `display` (":<number>") to close as a window manager's close button does
// (WM_DELETE_WINDOW), from a connection of its own: for a test's own windows on its own server.
bool requestWindowClose(const std::string& display, Window window);

// An Xvfb of its own on a display it picks itself (-displayfd), 1920 x 1080 x 24, so that no
// window of another test shares the screen and input sent there reaches no other program. A
// loaded machine may start it slowly: each start has a generous deadline, and a start that fails
// or outlives it is tried once more before the server counts as not started.
class XServer {
public:
    // How long one start may take before it is given up.
    static constexpr std::chrono::seconds startDeadline{60};

    XServer();
    // `program` is started in Xvfb's place with Xvfb's arguments; each start may take `deadline`.
    XServer(const std::string& program, std::chrono::milliseconds deadline);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":<number>", or empty when the server could not be started.
    [[nodiscard]] const std::string& display() const { return m_display; }
    // Why the last start failed; empty when the server runs.
    [[nodiscard]] const std::string& failure() const { return m_failure; }

private:
    pid_t m_pid = 0;
    std::string m_display;
    std::string m_failure;
};

// A rectangle on the screen, in root-window pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    [[nodiscard]] int centreX() const { return x + width / 2; }
    [[nodiscard]] int centreY() const { return y + height / 2; }
    [[nodiscard]] bool contains(int px, int py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// What the program's main window adds to the project's name in its title.
inline const std::string kMainTitleSuffix = " - Solvane Nox";

// The sizes the interface fixes, from which widget positions follow given a window's geometry.
namespace layout {
// The sidebar's column of section buttons: its width, and each button's side.
inline constexpr int sidebarColumn = 40;
inline constexpr int sectionButton = 40;
// The page beside a sidebar's column, and the right sidebar.
inline constexpr int sidebarPage = 338;
inline constexpr int toolBarHeight = 48;
inline constexpr int treeRowHeight = 32;
// Where a render window opens.
inline constexpr int renderWindowX = 100;
inline constexpr int renderWindowY = 100;
// A browser page's band above its tree (margins of 14 around a search line of 32, and a
// separator of 1), and the top of the tree given the editing page's top (the viewport's).
inline constexpr int browserHeaderHeight = 14 + 32 + 14 + 1;
[[nodiscard]] inline int browserTreeTop(const ScreenRect& viewport) {
    return viewport.y + browserHeaderHeight;
}
// The width field of the render window's first panel, from the window's top-left corner.
inline constexpr int renderWidthFieldX = 95;
inline constexpr int renderWidthFieldY = 410;
[[nodiscard]] inline std::pair<int, int> renderWidthFieldCentre(const ScreenRect& renderWindow) {
    return {renderWindow.x + renderWidthFieldX, renderWindow.y + renderWidthFieldY};
}
// The render window's "Render All" button, from the window's bottom-right corner.
[[nodiscard]] inline std::pair<int, int> renderAllCentre(const ScreenRect& renderWindow) {
    return {renderWindow.x + renderWindow.width - 91, renderWindow.y + renderWindow.height - 31};
}
// A point of the tool bar's bare ground: above the viewport's left part, right of the
// navigation buttons (which end within the sidebar's width) and left of the centred selectors.
[[nodiscard]] inline std::pair<int, int> toolBarGap(const ScreenRect& viewport) {
    return {viewport.x + 20, viewport.y - toolBarHeight / 2};
}
// The account's avatar at the tool bar's right end (the bar's side margin of 16, the avatar's
// side of 28), given the main window and its viewport.
[[nodiscard]] inline std::pair<int, int> toolBarAccountCentre(const ScreenRect& mainWindow, const ScreenRect& viewport) {
    return {mainWindow.x + mainWindow.width - 16 - 28 / 2, viewport.y - toolBarHeight / 2};
}
// The left sidebar's top group, counted downwards from the top of the editing page, which the
// main viewport shares.
enum class TopSection { SceneGraph = 0, Camera = 1, Environment = 2, MediaStore = 3, Resource = 4 };
// The centre of a button of the left sidebar's top group, given the main window and its viewport.
[[nodiscard]] inline std::pair<int, int> topSectionCentre(const ScreenRect& mainWindow,
                                                          const ScreenRect& viewport, TopSection section) {
    return {mainWindow.x + sidebarColumn / 2,
            viewport.y + sectionButton * static_cast<int>(section) + sectionButton / 2};
}
// The left sidebar's bottom group, counted upwards from the window's bottom edge.
enum class BottomSection { TaskManager = 0, ProjectSettings = 1, Library = 2, AuxiliaryView = 3 };
// The centre of a button of the left sidebar's bottom group of a main window.
[[nodiscard]] inline std::pair<int, int> bottomSectionCentre(const ScreenRect& mainWindow,
                                                             BottomSection section) {
    const int fromBottom = static_cast<int>(section);
    return {mainWindow.x + sidebarColumn / 2,
            mainWindow.y + mainWindow.height - sectionButton * fromBottom - sectionButton / 2};
}
} // namespace layout

// A program under test and the X server it runs on. The sandbox holds the program's home (HOME,
// the XDG folders and the temporary folder point there too) and the files its output goes to.
class ProgramDriver {
public:
    // `sandbox` must exist; the program's home is "<sandbox>/<homeName>".
    ProgramDriver(std::filesystem::path program, std::filesystem::path sandbox,
                  std::string homeName = "home folder");
    ~ProgramDriver();
    ProgramDriver(const ProgramDriver&) = delete;
    ProgramDriver& operator=(const ProgramDriver&) = delete;

    [[nodiscard]] bool serverRunning() const { return !m_server.display().empty(); }
    [[nodiscard]] const std::string& display() const { return m_server.display(); }
    [[nodiscard]] const std::filesystem::path& sandbox() const { return m_sandbox; }
    [[nodiscard]] std::filesystem::path home() const { return m_sandbox / m_homeName; }
    // The Desktop folder of the program's home, where its file dialogs start.
    [[nodiscard]] std::filesystem::path desktop() const { return home() / "Desktop"; }
    [[nodiscard]] std::filesystem::path outputFile() const { return m_sandbox / "stdout.txt"; }
    [[nodiscard]] std::filesystem::path errorFile() const { return m_sandbox / "stderr.txt"; }
    // The program's settings file and its data folder.
    [[nodiscard]] std::filesystem::path settingsFile() const {
        return home() / ".config/Tessary/Solvane Nox.conf";
    }
    [[nodiscard]] std::filesystem::path dataFolder() const { return home() / ".local/share/Tessary"; }
    // The log file of the program's run; empty while there is none or more than one.
    [[nodiscard]] std::filesystem::path logFile() const;

    // Starts the program with "--home <home>" and `arguments`, in `workFolder` (the sandbox when
    // empty), with `environment` set besides the sandbox's. False when it could not be started.
    bool start(const std::vector<std::string>& arguments = {},
               const std::map<std::string, std::string>& environment = {},
               const std::filesystem::path& workFolder = {});
    [[nodiscard]] pid_t pid() const { return m_child; }
    [[nodiscard]] bool running() const;
    // Waits for the program to end; its exit status, or -1 after the deadline (it is killed).
    int waitForExit(std::chrono::milliseconds deadline);

    // Runs a helper (xdotool, timeout) on the driver's display; its exit status and standard
    // output. It is killed after the deadline.
    struct Result {
        int status = -1;
        std::string output;
    };
    Result run(std::vector<std::string> words, std::chrono::milliseconds deadline = std::chrono::seconds(30));

    // The first visible window whose _NET_WM_NAME matches the regular expression (xdotool's
    // --name), waited for with `xdotool search --sync`; nothing after the deadline.
    std::optional<Window> waitForWindow(const std::string& namePattern,
                                        std::chrono::milliseconds deadline = std::chrono::seconds(60));
    // The program's visible top-level windows, bottom to top; its native child windows (such as
    // a viewport's), tool tips and popup menus left out.
    std::vector<Window> visibleWindows();
    // The first visible top-level window of the program that is not in `known`, waited for.
    std::optional<Window> waitForNewWindow(const std::vector<Window>& known,
                                           std::chrono::milliseconds deadline = std::chrono::seconds(60));
    // Waits until the window is no longer mapped; false after the deadline.
    bool waitUntilHidden(Window window, std::chrono::milliseconds deadline = std::chrono::seconds(60));
    // Waits, on the X server's property notifications, until the window's _NET_WM_NAME satisfies
    // `accept`; the last title read.
    std::string waitForTitle(Window window, const std::function<bool(const std::string&)>& accept,
                             std::chrono::milliseconds deadline = std::chrono::seconds(60));
    // Waits until `condition` holds, asking again on each X event the driver hears and at
    // least every 100 ms; false after the deadline.
    bool waitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds deadline = std::chrono::seconds(60));
    // The names a window's title showed until the program ends or the deadline passes, in order,
    // repeats dropped.
    std::vector<std::string> followTitles(Window window, Clock::time_point deadline);

    // The window's _NET_WM_NAME (Qt's current title; WM_NAME lags one title behind).
    [[nodiscard]] std::string title(Window window);
    // The window's place on the screen and size; empty when it is gone.
    [[nodiscard]] std::optional<ScreenRect> geometry(Window window);
    // The largest mapped child window below `window` that belongs to another client than the
    // window itself: a foreign window embedded in the widget tree, such as a render view.
    [[nodiscard]] std::optional<ScreenRect> largestForeignChild(Window window);

    // Waits until the window has painted itself. A window of the program paints no background
    // of its own when it maps, so until it paints the screen shows what was there before: the
    // driver gives it a marker background, clears it (which asks the program to paint it
    // again) and waits until the marker is gone from the window's top-left corner.
    bool waitForPainted(Window window, std::chrono::milliseconds deadline = std::chrono::seconds(60));

    // Input, each one xdotool call; false when xdotool failed.
    bool focus(Window window);
    // Key chords in xdotool's names, separated by spaces ("ctrl+a BackSpace").
    bool key(const std::string& keys);
    bool type(const std::string& text);
    bool click(int x, int y, int button = 1);
    bool moveMouse(int x, int y);
    // Presses at `from`, moves to `to` in steps (so that a drag starts and the target sees the
    // pointer arrive), and releases there.
    bool drag(int fromX, int fromY, int toX, int toY);
    // Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW).
    bool requestClose(Window window);
    // Hands the program the press and release of `keys` (one chord in xdotool's names,
    // "ctrl+o") as the X server hands over a key typed while `addressee` had the keyboard:
    // addressed to that window. They travel through `carrier`, a window of the program that is
    // still there, so that the program reads them after `addressee` has gone, as it reads keys
    // typed just before a window closed.
    bool keyAddressedTo(Window carrier, Window addressee, const std::string& keys);
    // Sends `window` the ping a window manager sends (_NET_WM_PING) and waits for its answer,
    // which the program gives from the same event loop that takes keys and clicks: how long the
    // answer took, or nothing when none came before the deadline.
    std::optional<std::chrono::milliseconds> ping(Window window, std::chrono::milliseconds deadline);

    // Waits until `accept` holds for the text of `file`, read again whenever something in its
    // folder is written or renamed; false after the deadline.
    static bool waitForFile(const std::filesystem::path& file,
                            const std::function<bool(const std::string&)>& accept,
                            std::chrono::milliseconds deadline = std::chrono::seconds(60));

    // The whole screen, read from the root window; a part of it; one pixel's colour.
    [[nodiscard]] QImage grabScreen();
    [[nodiscard]] QImage grabArea(const ScreenRect& area);
    [[nodiscard]] QColor pixel(int x, int y);
    // Waits until the pixel at (x, y) has a colour that `accept` takes; false after the deadline.
    bool waitForPixel(int x, int y, const std::function<bool(const QColor&)>& accept,
                      std::chrono::milliseconds deadline = std::chrono::seconds(60));
    // Saves the screen as a PNG; false when it could not be written.
    bool saveScreen(const std::filesystem::path& file);

private:
    std::filesystem::path m_program;
    std::filesystem::path m_sandbox;
    std::string m_homeName;
    XServer m_server;
    pid_t m_child = 0;
    bool m_lettersBound = false;
    struct Connection;
    std::unique_ptr<Connection> m_x;
    Connection& x();
};

} // namespace quorin::test
