// The main of every test program: points HOME and the XDG folders at a temporary root, so that
// nothing a test runs can read or write the real user's folders, then runs the cases.
#include "TempDir.h"

#include "foundation/system/KnownFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path home = quorin::test::testRoot() / "home";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    quorin::foundation::setHomeOverride(home);

    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    fs::remove_all(quorin::test::testRoot(), ignored);
    return result;
}
