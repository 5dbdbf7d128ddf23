// Scripts of the user's that never end, given with "-s" to the real program on an X server of the
// test's own: the program draws and answers while they run, a box with Cancel shows after a
// second, its Cancel stops the script within a second, the quit keys end the program even while
// a step of `task` spins, and a FIFO given as the script is refused without holding the start.
// The pictures go to test-output/ui/script.
#include "e2e/support/E2ESession.h"

#include <QImage>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The box of a running script: its title, and how long the hand may wait for it and for Cancel.
const std::string kScriptBox = "^Lua Script$";
constexpr std::chrono::seconds kBoxDeadline{20};
constexpr milliseconds kCancelBound{1000};

class ScriptRunE2E : public E2ESession {
protected:
    ScriptRunE2E() : E2ESession("script") {}

    fs::path writeScript(const std::string& name, const std::string& text) {
        fs::create_directories(files());
        const fs::path path = files() / name;
        std::ofstream(path) << text;
        return path;
    }

    // Waits until the program's error output holds `part`.
    bool errorOutputShows(const std::string& part) {
        return ProgramDriver::waitForFile(
            driver().errorFile(), [&part](const std::string& text) { return text.find(part) != std::string::npos; },
            windowDeadline);
    }
};

TEST_F(ScriptRunE2E, AScriptThatNeverEndsShowsABoxWhoseCancelStopsItAndTheProgramGoesOn) {
    ProgramDriver& x = driver();
    const fs::path script = writeScript("spin.lua", "while true do end\n");
    ASSERT_TRUE(x.start({"-s", script.string()}));
    const std::optional<Window> main = waitForMainWindow();
    ASSERT_TRUE(main) << "no main window";
    ASSERT_TRUE(waitForEditingPage(*main)) << "the main window is not drawn while the script runs";
    const std::optional<Window> box = x.waitForWindow(kScriptBox, kBoxDeadline);
    ASSERT_TRUE(box) << "no box with Cancel while the script runs";
    ASSERT_TRUE(x.waitForPainted(*box));
    picture("script-running");

    // Cancel sits at the box's bottom-right corner, inside its margins.
    const std::optional<ScreenRect> place = x.geometry(*box);
    ASSERT_TRUE(place);
    const auto clicked = Clock::now();
    ASSERT_TRUE(clickAt({place->x + place->width - 16 - 24, place->y + place->height - 12 - 12}));
    ASSERT_TRUE(x.waitUntilHidden(*box, windowDeadline));
    const auto waited = std::chrono::duration_cast<milliseconds>(Clock::now() - clicked);
    EXPECT_LT(waited, kCancelBound) << "Cancel took " << waited.count() << " ms";
    EXPECT_TRUE(errorOutputShows("the script was stopped: it was cancelled"));
    picture("script-cancelled");

    // The program goes on and ends on Ctrl+Q.
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
}

TEST_F(ScriptRunE2E, TheQuitKeysEndTheProgramWhileAStepOfTaskSpins) {
    ProgramDriver& x = driver();
    const fs::path script = writeScript("task.lua", "task(function(seconds) while true do end end)\n");
    ASSERT_TRUE(x.start({"-s", script.string()}));
    ASSERT_TRUE(waitForMainWindow()) << "no main window";
    const std::optional<Window> box = x.waitForWindow(kScriptBox, kBoxDeadline);
    ASSERT_TRUE(box) << "no box with Cancel while the step runs";
    ASSERT_TRUE(x.waitForPainted(*box));
    ASSERT_TRUE(keysTo(*box, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
    EXPECT_TRUE(errorOutputShows("the script was stopped: the program is quitting"));
}

TEST_F(ScriptRunE2E, AFifoGivenAsTheScriptIsRefusedAndTheProgramStarts) {
    ProgramDriver& x = driver();
    fs::create_directories(files());
    const fs::path fifo = files() / "fifo.lua";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(x.start({"-s", fifo.string()}));
    const std::optional<Window> main = waitForMainWindow();
    ASSERT_TRUE(main) << "no main window";
    ASSERT_TRUE(waitForEditingPage(*main)) << "the main window is not drawn";
    EXPECT_TRUE(errorOutputShows("cannot open " + fifo.string() + ": it is no regular file"));
    ASSERT_TRUE(keysTo(*main, "ctrl+q"));
    EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "Ctrl+Q does not end the program";
}

} // namespace
} // namespace quorin::test
