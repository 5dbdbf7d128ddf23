#include "foundation/system/OwnFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace quorin::foundation {
namespace {

namespace fs = std::filesystem;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isLink(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Whatever stands in the place of one of the program's own files: only a regular file within the
// bound is read; anything else is set aside as it is (a link stays a link, its target untouched),
// or, a folder, left where it is; nothing waits, and the program's write then makes a regular file
// there without going through what stood there.
TEST(OwnFile, WhatIsNoRegularFileWithinTheBoundIsSetAsideAndNeverReadOrWrittenThrough) {
    const test::TempDir dir;
    const fs::path outside = dir.path() / "outside.txt";
    std::ofstream(outside) << "someone else's";
    struct Case {
        const char* what;
        std::function<void(const fs::path& place)> make;
        FileFault fault;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to /dev/zero", [](const fs::path& place) { fs::create_symlink("/dev/zero", place); },
         FileFault::NotRegular, "it is a symbolic link"},
        {"a link to a file elsewhere", [&](const fs::path& place) { fs::create_symlink(outside, place); },
         FileFault::NotRegular, "it is a symbolic link"},
        {"a FIFO", [](const fs::path& place) { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); },
         FileFault::NotRegular, "it is no regular file"},
        {"a file past the bound", [](const fs::path& place) { std::ofstream(place) << std::string(1025, 'x'); },
         FileFault::TooLarge, "it is longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path place = dir.path() / "settings.conf";
        const fs::path aside = dir.path() / "settings.conf.set-aside";
        c.make(place);
        const bool wasLink = isLink(place);

        const OwnFileContents read = readOwnFile(place, 1024);
        EXPECT_EQ(read.fault, c.fault);
        EXPECT_TRUE(read.bytes.empty());
        EXPECT_NE(read.reason.find("was set aside as '" + aside.string() + "': " + c.reason), std::string::npos)
            << read.reason;
        EXPECT_FALSE(fs::exists(fs::symlink_status(place)));
        EXPECT_EQ(isLink(aside), wasLink);
        EXPECT_EQ(readOwnFile(place, 1024).fault, FileFault::Missing) << "the next start finds nothing there";

        // The same thing found again in the place is set aside by the check before a write, and
        // the write makes a regular file of the program's own.
        fs::remove_all(aside);
        c.make(place);
        EXPECT_FALSE(clearOwnFilePlace(place, 1024).empty());
        ASSERT_TRUE(writeOwnFile(place, "mine"));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(place)));
        EXPECT_EQ(contentsOf(place), "mine");
        EXPECT_EQ(contentsOf(outside), "someone else's");
        fs::remove_all(place);
        fs::remove_all(aside);
    }
}

TEST(OwnFile, AFolderInThePlaceIsRefusedAndLeftWhereItIs) {
    const test::TempDir dir;
    const fs::path place = dir.path() / "store";
    fs::create_directory(place);
    std::ofstream(place / "kept.txt") << "kept";
    const OwnFileContents read = readOwnFile(place, 1024);
    EXPECT_EQ(read.fault, FileFault::NotRegular);
    EXPECT_EQ(read.reason, "'" + place.string() + "' is not used: it is a folder");
    EXPECT_EQ(clearOwnFilePlace(place, 1024), read.reason);
    EXPECT_FALSE(writeOwnFile(place, "mine"));
    EXPECT_EQ(contentsOf(place / "kept.txt"), "kept");
    EXPECT_FALSE(fs::exists(dir.path() / "store.set-aside"));
}

TEST(OwnFile, AWriteReplacesALinkItselfAndARegularFileIsReadWhole) {
    const test::TempDir dir;
    const fs::path outside = dir.path() / "outside.txt";
    std::ofstream(outside) << "someone else's";
    const fs::path place = dir.path() / "token";
    fs::create_symlink(outside, place);
    // Written without a look first: the rename replaces the link, never the file it names.
    ASSERT_TRUE(writeOwnFile(place, std::string(3000, 'a'), fs::perms::owner_read | fs::perms::owner_write));
    EXPECT_FALSE(isLink(place));
    EXPECT_EQ(contentsOf(outside), "someone else's");
    EXPECT_EQ(fs::status(place).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const OwnFileContents read = readOwnFile(place, 3000);
    EXPECT_EQ(read.fault, FileFault::None);
    EXPECT_EQ(read.bytes, std::string(3000, 'a'));
    EXPECT_TRUE(read.reason.empty());
    EXPECT_TRUE(clearOwnFilePlace(place, 3000).empty()) << "a regular file within the bound stays";
    // Nothing but the two files is left in the folder: no temporary file.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 2);
    // A write into a folder that does not exist fails and leaves nothing.
    EXPECT_FALSE(writeOwnFile(dir.path() / "missing" / "token", "x"));
}

} // namespace
} // namespace quorin::foundation
