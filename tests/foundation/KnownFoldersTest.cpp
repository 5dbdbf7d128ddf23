/*
 * Checks which folders localAppDataPath() and desktopPath() return and that these folders exist
 * after the call. The fixture gives each of its tests a fresh home through setHomeOverride, so a
 * test first writes files below home() and then calls the function. Results have to follow the
 * state of the home at each call, because one test rewrites the user-dirs file between calls.
 * Failures are expected as std::runtime_error with an exact message.
 */
#include "foundation/system/KnownFolders.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace quorin::foundation {
namespace {

namespace fs = std::filesystem;

// Points the home folder at a fresh temporary folder for one test and back afterwards.
class KnownFolders : public testing::Test {
protected:
    void SetUp() override {
        // Read before the override is set; afterwards homeDirectory() would give the temporary
        // folder and TearDown would restore that.
        m_previousHome = homeDirectory();
        setHomeOverride(m_home.path());
    }
    // GoogleTest calls this before the fixture's destructor, so the override no longer names
    // m_home's path when that member is destroyed.
    void TearDown() override { setHomeOverride(m_previousHome); }

    [[nodiscard]] const fs::path& home() const { return m_home.path(); }

    void writeFile(const fs::path& relative, const std::string& content) const {
        // An ofstream creates no folders, so the parents come first. The unnamed stream closes at
        // the end of its statement, which puts the content in the file before the test goes on.
        fs::create_directories((home() / relative).parent_path());
        std::ofstream(home() / relative) << content;
    }

    void writeUserDirs(const std::string& content) const { writeFile(".config/user-dirs.dirs", content); }

private:
    test::TempDir m_home;
    fs::path m_previousHome;
};

// The whole message must match. An exception of another type is not caught here and fails the test
// in GoogleTest instead.
void expectRuntimeError(const std::function<void()>& call, const std::string& message) {
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), message);
    }
}

// Uses no fixture, so no override is set here and the folder lies below whatever home is in force
// for the test process.
TEST(KnownFolderPaths, UseTheTestHome) {
    EXPECT_EQ(fs::path(localAppDataPath()), homeDirectory() / ".local/share");
    EXPECT_TRUE(fs::is_directory(localAppDataPath()));
}

TEST_F(KnownFolders, LocalAppDataIsCreatedBelowTheHome) {
    const fs::path expected = home() / ".local/share";
    // Without this check the later is_directory would not show that the call itself made the
    // folder.
    ASSERT_FALSE(fs::exists(expected));
    EXPECT_EQ(fs::path(localAppDataPath()), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    // An existing folder is returned as it is, with what it holds.
    writeFile(".local/share/kept.txt", "x");
    EXPECT_EQ(fs::path(localAppDataPath()), expected);
    EXPECT_TRUE(fs::exists(expected / "kept.txt"));
}

TEST_F(KnownFolders, FoldersThatCannotBeCreatedThrow) {
    // A regular file named .local cannot hold share, and one named Desktop occupies the default
    // desktop name, which applies because this home has no user-dirs file.
    writeFile(".local", "a file where the folder should be");
    writeFile("Desktop", "a file where the folder should be");
    expectRuntimeError([] { (void)localAppDataPath(); }, "LocalAppData could not be found");
    expectRuntimeError([] { (void)desktopPath(); }, "Failed to find Desktop folder");
}

TEST_F(KnownFolders, DesktopFollowsTheUserDirsFile) {
    struct Case {
        const char* name;
        const char* userDirs; // nullptr: no file
        const char* expected; // below the home
    };
    // Rows expecting "Desktop" show the fallback for a missing or unusable setting. In the escape
    // row the file holds My \"Desk\" \$1 after $HOME/, and removing each backslash gives My "Desk"
    // $1. In the blanks row the spaces and the final slash are dropped, giving Work/Desk.
    const Case cases[] = {
        {"no file", nullptr, "Desktop"},
        {"no desktop line", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "Desktop"},
        {"renamed desktop",
         "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
         "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
         "Schreibtisch"},
        {"blanks around the sign", "  XDG_DESKTOP_DIR = \"$HOME/Work/Desk/\"\n", "Work/Desk"},
        {"escaped characters", "XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\" \\$1\"\n", "My \"Desk\" $1"},
        {"last setting wins", "XDG_DESKTOP_DIR=\"$HOME/First\"\nXDG_DESKTOP_DIR=\"$HOME/Second\"\n",
         "Second"},
        {"commented out", "#XDG_DESKTOP_DIR=\"$HOME/Hidden\"\n", "Desktop"},
        {"relative value", "XDG_DESKTOP_DIR=\"Relative\"\n", "Desktop"},
        {"other variable", "XDG_DESKTOP_DIR=\"$HOMEWORK/Desk\"\n", "Desktop"},
        {"no quotes", "XDG_DESKTOP_DIR=$HOME/Unquoted\n", "Desktop"},
        {"no closing quote", "XDG_DESKTOP_DIR=\"$HOME/Open\n", "Desktop"},
        {"longer key", "XDG_DESKTOP_DIRS=\"$HOME/Other\"\n", "Desktop"},
        {"the home itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one home, so the previous row's file must go. Removing a file that is not
        // there returns false and does not throw, as in the first row.
        fs::remove(home() / ".config/user-dirs.dirs");
        if (c.userDirs != nullptr) {
            writeUserDirs(c.userDirs);
        }
        // Appending an empty path would add a trailing separator, and the result would compare
        // unequal to home().
        const fs::path expected = *c.expected == '\0' ? home() : home() / c.expected;
        EXPECT_EQ(fs::path(desktopPath()), expected);
        EXPECT_TRUE(fs::is_directory(expected));
    }
}

TEST_F(KnownFolders, DesktopMayBeAnAbsolutePath) {
    const test::TempDir elsewhere;
    const fs::path desk = elsewhere.path() / "shared" / "desk";
    // Neither shared nor desk exists yet, so the call has to create both levels.
    writeUserDirs("XDG_DESKTOP_DIR=\"" + desk.string() + "\"\n");
    EXPECT_EQ(fs::path(desktopPath()), desk);
    EXPECT_TRUE(fs::is_directory(desk));
}

} // namespace
} // namespace quorin::foundation
