/*
 * Keeps a test program's files inside its temporary root by redirecting the home and XDG folders
 * there, and removes that root at the end. Output meant to be kept goes to a separate folder set
 * at build time.
 */
#include "TestHome.h"

#include "TempDir.h"

#include "foundation/system/KnownFolders.h"

#include <cstdlib>

namespace quorin::test {

void isolateUserFolders() {
    namespace fs = std::filesystem;
    const fs::path home = testRoot() / "home";
    fs::create_directories(home);
    // The final 1 replaces a value already set; programs started later with this environment
    // inherit it.
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    foundation::setHomeOverride(home);
}

void removeTestRoot() {
    // A failed removal is ignored, so it does not change the test result.
    std::error_code ignored;
    std::filesystem::remove_all(testRoot(), ignored);
}

std::filesystem::path testOutputDir(const std::filesystem::path& subfolder) {
    const std::filesystem::path dir = std::filesystem::path(SOLVANE_TEST_OUTPUT_DIR) / subfolder;
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace quorin::test
