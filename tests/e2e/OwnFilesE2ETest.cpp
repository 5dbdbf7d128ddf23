// The program's own files replaced by something else before a start, with the real program on an
// X server of the test's own: a FIFO or a link to /dev/zero where the data folder's "online.json"
// is, a FIFO or a link to a file elsewhere where the settings file is. The program starts, sets
// each aside with its reason, and writes its settings as a regular file of its own, never through
// the link. The pictures go to test-output/ui/own-files.
#include "e2e/support/E2ESession.h"

#include <QImage>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>

namespace quorin::test {
namespace {

namespace fs = std::filesystem;

class OwnFilesE2E : public E2ESession {
protected:
    OwnFilesE2E() : E2ESession("own-files") {}
};

TEST_F(OwnFilesE2E, TheProgramStartsOverWhatIsNoRegularFileInThePlaceOfItsOwnFiles) {
    const auto fifo = [](const fs::path& place) { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); };
    const auto toDevZero = [](const fs::path& place) { fs::create_symlink("/dev/zero", place); };
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> online;
        bool settingsLink;
    };
    const Case cases[] = {
        {"online-fifo-settings-link", fifo, true},
        {"online-dev-zero-settings-fifo", toDevZero, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramDriver& x = driver();
        const fs::path online = x.dataFolder() / "online.json";
        const fs::path settings = x.settingsFile();
        const fs::path elsewhere = files() / "elsewhere.conf";
        // What an earlier case left: the places, what was set aside, the run's log.
        for (const fs::path& place : {online, settings}) {
            fs::remove(place);
            fs::remove(place.string() + ".set-aside");
        }
        fs::remove_all(x.dataFolder() / "logs");
        const auto errorsBefore = fs::exists(x.errorFile()) ? fs::file_size(x.errorFile()) : 0;
        fs::create_directories(online.parent_path());
        fs::create_directories(settings.parent_path());
        fs::create_directories(files());
        std::ofstream(elsewhere) << "[interface]\ntheme=Dark\n";
        c.online(online);
        if (c.settingsLink) {
            fs::create_symlink(elsewhere, settings);
        } else {
            fifo(settings);
        }

        const std::optional<Window> welcome = startProgram();
        ASSERT_TRUE(welcome) << "the program shows no window";
        ASSERT_TRUE(x.waitForPainted(*welcome));
        picture(c.name);
        // The settings are written at the start (the theme the program applies): a regular file
        // of the program's own, and the file elsewhere as it was.
        ASSERT_TRUE(x.waitUntil([&] { return fs::is_regular_file(fs::symlink_status(settings)); }, windowDeadline));
        EXPECT_EQ(readWholeFile(elsewhere), "[interface]\ntheme=Dark\n");
        EXPECT_TRUE(fs::exists(fs::symlink_status(fs::path(settings.string() + ".set-aside"))));
        EXPECT_TRUE(fs::exists(fs::symlink_status(fs::path(online.string() + ".set-aside"))));
        EXPECT_FALSE(fs::exists(fs::symlink_status(online)));
        const std::string errors = readWholeFile(x.errorFile()).substr(errorsBefore);
        EXPECT_NE(errors.find("'" + settings.string() + "' was set aside"), std::string::npos) << errors;

        // Closing the one window ends the program.
        ASSERT_TRUE(x.requestClose(*welcome));
        EXPECT_EQ(x.waitForExit(exitDeadline), 0) << "the close does not end the program";
        const std::string log = readWholeFile(x.logFile());
        EXPECT_NE(log.find("'" + online.string() + "' was set aside"), std::string::npos) << log;
    }
}

} // namespace
} // namespace quorin::test
