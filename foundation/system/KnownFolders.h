#pragma once

#include <filesystem>
#include <string>

namespace quorin::foundation {

// The user's home folder, taken from the password database (never from environment variables),
// or the override set by the test harness.
[[nodiscard]] std::filesystem::path homeDirectory();

// Replaces the home folder for the rest of the process; tests point it at a temporary folder.
// An empty path restores the password database's answer.
void setHomeOverride(const std::filesystem::path& home);

// The user's local application-data folder (the XDG data home, ~/.local/share), created when
// missing. Throws std::runtime_error("LocalAppData could not be found") when it cannot be made.
[[nodiscard]] std::string localAppDataPath();

// The user's desktop folder (the XDG desktop folder, ~/Desktop unless user-dirs.dirs names
// another), created when missing. Throws std::runtime_error("Failed to find Desktop folder").
[[nodiscard]] std::string desktopPath();

} // namespace quorin::foundation
