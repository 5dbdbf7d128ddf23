#pragma once

// Makes the user's desktop folder impossible to find or make while it lives, the way a
// read-only home does (also for a test run by root): the user-dirs file names a desktop below
// a regular file. The test main's temporary HOME is changed only inside it.
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quorin::test {

class UnwritableDesktop {
public:
    UnwritableDesktop() {
        const std::filesystem::path home = std::getenv("HOME");
        m_settings = home / ".config" / "user-dirs.dirs";
        m_blocker = home / "not-a-folder";
        std::filesystem::create_directories(m_settings.parent_path());
        std::ofstream(m_blocker) << "a file where the desktop's parent folder should be";
        std::ofstream(m_settings) << "XDG_DESKTOP_DIR=\"$HOME/not-a-folder/Desktop\"\n";
    }
    ~UnwritableDesktop() {
        std::error_code ignored;
        std::filesystem::remove(m_settings, ignored);
        std::filesystem::remove(m_blocker, ignored);
    }
    UnwritableDesktop(const UnwritableDesktop&) = delete;
    UnwritableDesktop& operator=(const UnwritableDesktop&) = delete;

private:
    std::filesystem::path m_settings;
    std::filesystem::path m_blocker;
};

} // namespace quorin::test
