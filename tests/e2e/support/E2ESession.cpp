/*
 * Runs the built program on an X display and steers it from outside with keys, clicks and screen
 * grabs, so that a test sees what a user would see. SetUp prepares the output folder and checks
 * the display server, the helpers then start the program and walk it to a window, and TearDown
 * copies its output and logs beside the pictures. Most helpers go through one driver held by the
 * fixture; overloads taking a driver serve a second one. Waits are bounded by deadlines, and input
 * follows only once a window has been painted and focused.
 */
#include "e2e/support/E2ESession.h"

#include "storage/support/DocumentSystem.h"
#include "support/TestHome.h"

#include "asset/AssetLibrary.h"
#include "document/DocumentImpl.h"
#include "document/ImporterDescriptor.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace quorin::test {

namespace fs = std::filesystem;

// Reads the theme from the source tree, so the expected colour does not come from the running
// program. A key the file lacks gives an invalid colour, whose channels read as 0.
QColor themeColour(const std::string& theme, const std::string& key) {
    const std::string text =
        readWholeFile(fs::path(SOLVANE_SOURCE_DIR) / "dusk/resources/themes" / (theme + ".json"));
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    return QColor(object.value(QString::fromStdString(key)).toString());
}

// The limit is inclusive and holds for each channel alone: with a tolerance of 3, reds of 40 and
// 43 match, 40 and 44 do not, however equal green and blue are. Alpha is not compared.
bool closeColours(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Opens the project with a document system of its own, so the answer reflects what is stored on
// disk, not what a running program holds in memory. An empty result can mean no importers or a
// failed open; the latter also marks the test as failed.
std::vector<std::string> importNamesIn(const fs::path& project) {
    DocumentSystem reader;
    reader.start();
    std::vector<std::string> names;
    if (!reader.document().open(project) || !reader.settle()) {
        ADD_FAILURE() << project << " does not open";
        return names;
    }
    const dawn::AssetLibrary& library = reader.document().assetLibrary();
    for (const foundation::Uid& importer : library.importers()) {
        // An importer without a descriptor is passed over, so there can be fewer names than
        // importers.
        if (const std::optional<dawn::ImporterDescriptor> descriptor = library.importerDescriptor(importer)) {
            names.push_back(descriptor->name);
        }
    }
    return names;
}

namespace {

// A step's picture ("07-import-options.png"), a case's kept log or output, or a run's own file.
bool writtenByARun(const std::string& name) {
    // The length check comes first because three characters are indexed after it. The casts matter
    // too: isdigit is undefined for a negative char, which a non-ASCII file name can contain.
    const bool stepPicture = name.size() > 3 && std::isdigit(static_cast<unsigned char>(name[0])) != 0 &&
                             std::isdigit(static_cast<unsigned char>(name[1])) != 0 && name[2] == '-';
    // Covers both forms TearDown writes, "Case-program.log" for a single run and
    // "Case-program-2.log" for several. A change to those names has to be made here as well.
    const bool log = name.find("-program") != std::string::npos && name.ends_with(".log");
    return stepPicture || log || name.ends_with("-stdout.txt") ||
           name.ends_with("-stderr.txt") || name == "timings.txt" || name == "render.png";
}

} // namespace

// The driver is built from the sandbox's path, so m_sandbox has to be declared before m_driver in
// the class: members are initialised in declaration order, whatever this list says.
E2ESession::E2ESession(std::string area, std::string homeName)
    : m_driver(SOLVANE_PROGRAM_PATH, m_sandbox.path(), std::move(homeName)), m_area(std::move(area)) {}

E2ESession::~E2ESession() = default;

void E2ESession::SetUp() {
    m_output = testOutputDir(fs::path("ui") / m_area);
    // Pictures of an earlier run would mislead whoever looks at this one; the cases of this run
    // add theirs side by side. Only what these runs write goes: the widget tests write their
    // pictures into the same area, maybe at the same time.
    static bool emptied = false;
    // The flag lasts as long as the process, so only the first SetUp clears anything and later
    // cases keep what earlier ones wrote.
    if (!emptied) {
        for (const fs::directory_entry& entry : fs::directory_iterator(m_output)) {
            if (writtenByARun(entry.path().filename().string())) {
                fs::remove_all(entry.path());
            }
        }
        emptied = true;
    }
    fs::create_directories(files());
    // A fatal failure here makes the test framework skip the test body, but TearDown still runs.
    ASSERT_TRUE(m_driver.serverRunning()) << "Xvfb could not be started";
}

void E2ESession::TearDown() {
    std::error_code ignored;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Copying is best effort: an error lands in a code nobody reads, so a file that was never
    // written does not turn a passing test red.
    const auto keep = [&](const fs::path& file, const std::string& suffix) {
        if (!file.empty()) {
            fs::copy_file(file, m_output / (name + "-" + suffix), fs::copy_options::overwrite_existing,
                          ignored);
        }
    };
    keep(m_driver.outputFile(), "stdout.txt");
    keep(m_driver.errorFile(), "stderr.txt");
    // Every run's log on the home: a second instance, or a restart, writes a log of its own. A
    // failed test prints their errors, so that a red run says what the program said.
    std::vector<fs::path> logs;
    // Each run has a folder holding a log of the same name, as in logs/a/a.log. With the error
    // code, a missing logs folder gives an empty loop instead of an exception.
    for (const fs::directory_entry& run : fs::directory_iterator(m_driver.dataFolder() / "logs", ignored)) {
        logs.push_back(run.path() / (run.path().filename().string() + ".log"));
    }
    // Directory order is unspecified; sorting ties the numbers below to the order of the run
    // names.
    std::sort(logs.begin(), logs.end());
    for (std::size_t index = 0; index < logs.size(); ++index) {
        keep(logs[index], logs.size() == 1 ? "program.log" : "program-" + std::to_string(index + 1) + ".log");
        if (HasFailure()) {
            for (const std::string& line : errorLinesOf(logs[index])) {
                std::cout << "program log " << index + 1 << ": " << line << '\n';
            }
        }
    }
}

QImage E2ESession::picture(const std::string& name) {
    return picture(m_driver, name);
}

// Both drivers share one counter, so the file names give the order of steps across them: the first
// picture is "01-...", whichever driver took it. A failed grab or save is recorded without
// stopping the test, and the caller may then receive a null image.
QImage E2ESession::picture(ProgramDriver& x, const std::string& name) {
    const QImage screen = x.grabScreen();
    std::ostringstream file;
    file << std::setw(2) << std::setfill('0') << ++m_pictures << '-' << name << ".png";
    EXPECT_TRUE(!screen.isNull() &&
                screen.save(QString::fromStdString((m_output / file.str()).string()), "PNG"))
        << file.str();
    return screen;
}

std::optional<Window> E2ESession::startProgram(const std::map<std::string, std::string>& environment) {
    if (!m_driver.start({}, environment)) {
        return std::nullopt;
    }
    return m_driver.waitForNewWindow({}, windowDeadline);
}

std::vector<std::string> E2ESession::errorLines() const {
    return errorLinesOf(m_driver.logFile());
}

// Only the third word decides. A line reading "D T ERROR ..." is kept, "D T INFO ... ERROR" is
// not, and a line with fewer than three words, such as the tail of a longer message, is dropped.
std::vector<std::string> E2ESession::errorLinesOf(const fs::path& log) {
    std::vector<std::string> lines;
    std::istringstream text(readWholeFile(log));
    std::string line;
    while (std::getline(text, line)) {
        // "<date> <time> <LEVEL> [name] [category] <count>x <message>"
        std::istringstream words(line);
        std::string date;
        std::string clock;
        std::string level;
        if (words >> date >> clock >> level && (level == "ERROR" || level == "CRITICAL")) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool E2ESession::waitForTheme(const std::string& theme) {
    return ProgramDriver::waitForFile(
        m_driver.settingsFile(),
        [&theme](const std::string& text) {
            // The line breaks on both sides force a whole-line match, so waiting for "dark" is not
            // satisfied by "theme=dark-blue".
            return text.find("\ntheme=" + theme + "\n") != std::string::npos;
        },
        windowDeadline);
}

bool E2ESession::keysTo(Window window, const std::string& keys) {
    return keysTo(m_driver, window, keys);
}

bool E2ESession::keysTo(ProgramDriver& x, Window window, const std::string& keys) {
    // Keys are sent only if the focus succeeded; otherwise they could land in another window.
    return x.focus(window) && x.key(keys);
}

bool E2ESession::clickAt(std::pair<int, int> point) {
    // Afterwards the pointer is parked in the last pixel of a 1920 by 1080 screen, so that it does
    // not rest on what was clicked and change its look.
    return m_driver.click(point.first, point.second) && m_driver.moveMouse(1919, 1079);
}

// False means that the window has no geometry or was not painted. A wrong colour only records a
// failure and still returns true, so the test can go on.
bool E2ESession::waitForPainted(Window window, const std::string& theme) {
    const std::optional<ScreenRect> place = m_driver.geometry(window);
    if (!place || !m_driver.waitForPainted(window)) {
        ADD_FAILURE() << "the window does not paint itself";
        return false;
    }
    // Windows and side panels take the theme's first or second background colour.
    const QColor first = themeColour(theme, "backgroundColorMain1");
    const QColor second = themeColour(theme, "backgroundColorMain2");
    QColor corner;
    // Samples slightly inside the corner and keeps the last colour seen, so the message can name
    // it when the wait runs out.
    const bool themed = m_driver.waitForPixel(place->x + 2, place->y + 2, [&](const QColor& c) {
        corner = c;
        return closeColours(c, first) || closeColours(c, second);
    });
    EXPECT_TRUE(themed) << "the window at " << place->x << ", " << place->y << " shows "
                        << corner.name().toStdString() << ", not " << theme << "'s "
                        << first.name().toStdString() << " or " << second.name().toStdString();
    return true;
}

std::optional<Window> E2ESession::waitForMainWindow() {
    return m_driver.waitForWindow(" - Solvane Nox$", windowDeadline);
}

std::optional<Window>
E2ESession::startWithANewProject(const std::map<std::string, std::string>& environment) {
    const std::optional<Window> welcome = startProgram(environment);
    if (!welcome || !m_driver.waitForPainted(*welcome) || !keysTo(*welcome, "ctrl+n")) {
        ADD_FAILURE() << "no welcome window";
        return std::nullopt;
    }
    const std::optional<Window> main = waitForMainWindow();
    if (!main || !waitForEditingPage(*main)) {
        ADD_FAILURE() << "Ctrl+N shows no main window with its editing page";
        return std::nullopt;
    }
    return main;
}

E2ESession::OpenedWindows E2ESession::openFromTheWelcomeWindow(const fs::path& project,
                                                               const std::map<std::string, std::string>& environment) {
    OpenedWindows opened;
    opened.welcome = startProgram(environment);
    if (!opened.welcome || !m_driver.waitForPainted(*opened.welcome) || !keysTo(*opened.welcome, "ctrl+o")) {
        ADD_FAILURE() << "no welcome window";
        return opened;
    }
    // A fatal assertion inside chooseFile leaves only that function, so this one carries on and
    // waits for the main window regardless. The welcome window is passed as known so that the
    // dialog counts as the new one.
    chooseFile({*opened.welcome}, project);
    opened.main = waitForMainWindow();
    if (!opened.main) {
        ADD_FAILURE() << "the open shows no main window";
    }
    return opened;
}

std::map<std::string, std::string> E2ESession::dearPictures(std::int64_t pixelNanoseconds) {
    return {{"RED_TEST_PIXEL_NANOSECONDS", std::to_string(pixelNanoseconds)}};
}

// The time a picture of that many pixels should take at the given price: 50 ns for each of
// 2,000,000 pixels makes 100 ms.
Clock::duration E2ESession::pictureCost(std::int64_t pixelNanoseconds, std::int64_t pixels) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(pixelNanoseconds * pixels));
}

// A square of 200 by 200 around the centre: for a centre of 960, 540 it starts at 860, 440. It is
// not clipped, so a smaller viewport would let it reach outside.
ScreenRect E2ESession::viewMiddle(const ScreenRect& viewport) {
    return {viewport.centreX() - 100, viewport.centreY() - 100, 200, 200};
}

std::optional<E2ESession::StandingView> E2ESession::turnTheWheel(const ScreenRect& viewport, int turn) {
    using std::chrono::milliseconds;
    ProgramDriver& x = m_driver;
    const ScreenRect middle = viewMiddle(viewport);
    const QImage before = x.grabArea(middle);
    // Buttons 4 and 5 are the wheel's two directions in X11. Even and odd turns alternate, so a
    // series of turns does not drift ever further one way.
    if (!x.click(viewport.centreX(), viewport.centreY(), turn % 2 == 0 ? 4 : 5)) {
        ADD_FAILURE() << "the wheel could not be turned";
        return std::nullopt;
    }
    EXPECT_TRUE(x.waitUntil([&] { return x.grabArea(middle) != before; }, windowDeadline))
        << "the wheel does not change the view";
    StandingView standing{x.grabArea(middle), Clock::now()};
    // Each change restarts the half second of quiet. With changes seen at 100 ms and 300 ms, the
    // wait ends near 800 ms but "since" stays at 300 ms, so callers can time the last change
    // without the quiet period.
    const bool stands = x.waitUntil(
        [&] {
            QImage now = x.grabArea(middle);
            if (now != standing.shown) {
                standing.shown = std::move(now);
                standing.since = Clock::now();
            }
            return Clock::now() - standing.since >= milliseconds(500);
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(stands) << "the view never stands";
    return stands ? std::optional<StandingView>(std::move(standing)) : std::nullopt;
}

std::optional<ScreenRect> E2ESession::waitForEditingPage(ProgramDriver& x, Window main) {
    std::optional<ScreenRect> viewport;
    const bool shown = x.waitUntil(
        [&] {
            const std::optional<ScreenRect> place = x.geometry(main);
            viewport = x.largestForeignChild(main);
            // The page counts as laid out when the child's bottom edge meets the window's: a
            // window at y 40 with height 1000 and a child at y 120 with height 920 both end at
            // 1040. Both are read afresh on each poll, as either may still be resizing.
            return place && viewport && viewport->y + viewport->height == place->y + place->height;
        },
        windowDeadline);
    return shown ? viewport : std::nullopt;
}

void E2ESession::runFromPalette(Window window, const std::string& text) {
    runFromPalette(m_driver, window, text);
}

void E2ESession::runFromPalette(ProgramDriver& x, Window window, const std::string& text) {
    ASSERT_TRUE(keysTo(x, window, "ctrl+shift+p"));
    const std::optional<Window> palette = x.waitForWindow("^Command palette", windowDeadline);
    ASSERT_TRUE(palette) << "Ctrl+Shift+P shows no command palette";
    // On a loaded machine the palette maps before it has drawn and taken the keyboard: keys typed
    // then reach the window below it. A hand types once it sees the palette.
    ASSERT_TRUE(x.waitForPainted(*palette)) << "the command palette is never drawn";
    ASSERT_TRUE(x.focus(*palette));
    // The typed text replaces what the last search left.
    ASSERT_TRUE(x.key("ctrl+a"));
    ASSERT_TRUE(x.type(text));
    ASSERT_TRUE(x.key("Return"));
    // The palette stays open for a next command, unless the command moved the focus to another
    // window; Escape closes it.
    if (!x.waitUntilHidden(*palette, std::chrono::milliseconds(0))) {
        // The result is dropped because the palette may vanish between the check and the key; the
        // wait below decides.
        static_cast<void>(keysTo(x, *palette, "Escape"));
    }
    if (!x.waitUntilHidden(*palette, windowDeadline)) {
        // What stands over or beside it says where the Escape went.
        picture(x, "palette-left-open");
        std::string shown;
        for (const Window each : x.visibleWindows()) {
            shown += " \"" + x.title(each) + "\"";
        }
        ADD_FAILURE() << "Escape leaves the palette open; the windows shown:" << shown;
    }
}

void E2ESession::chooseFile(const std::vector<Window>& known, const fs::path& file) {
    chooseFile(m_driver, known, file);
}

void E2ESession::chooseFile(ProgramDriver& x, const std::vector<Window>& known, const fs::path& file) {
    const std::optional<Window> dialog = x.waitForNewWindow(known, windowDeadline);
    ASSERT_TRUE(dialog) << "no file dialog";
    ASSERT_TRUE(x.waitForPainted(*dialog));
    ASSERT_TRUE(x.focus(*dialog));
    // The file name field has the focus; the dialog starts in the file's folder.
    ASSERT_EQ(file.parent_path(), x.desktop());
    ASSERT_TRUE(x.key("ctrl+a"));
    ASSERT_TRUE(x.type(file.filename().string()));
    // Waits for the typed name to be drawn, so that the picture shows it before Return closes the
    // dialog.
    EXPECT_TRUE(x.waitForPainted(*dialog));
    picture(x, "choose-" + file.stem().string());
    ASSERT_TRUE(x.key("Return"));
    EXPECT_TRUE(x.waitUntilHidden(*dialog, windowDeadline)) << "the file dialog stays";
}

} // namespace quorin::test
