#include "foundation/system/KnownFolders.h"

#include "foundation/system/RegularFile.h"

#include <pwd.h>
#include <unistd.h>

#include <sstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace quorin::foundation {

namespace {
std::mutex overrideMutex;
std::filesystem::path& homeOverride() {
    static std::filesystem::path path;
    return path;
}
} // namespace

std::filesystem::path homeDirectory() {
    {
        std::lock_guard lock(overrideMutex);
        if (!homeOverride().empty()) {
            return homeOverride();
        }
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
        result->pw_dir == nullptr) {
        return {};
    }
    return result->pw_dir;
}

void setHomeOverride(const std::filesystem::path& home) {
    std::lock_guard lock(overrideMutex);
    homeOverride() = home;
}

namespace {

// The longest user-dirs.dirs read; the file names a handful of folders.
constexpr std::uint64_t kMaxUserDirsBytes = std::uint64_t{1} << 20U;

// The home folder when it can be built on: known and absolute.
std::optional<std::filesystem::path> usableHome() {
    std::filesystem::path home = homeDirectory();
    if (home.empty() || !home.is_absolute()) {
        return std::nullopt;
    }
    return home;
}

// Makes sure `folder` exists as a folder; false when it cannot be made.
bool ensureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error);
}

// The value of one `XDG_DESKTOP_DIR="..."` line with the shell's backslash escapes undone, or
// nothing when the line sets something else or is not in that form.
std::optional<std::string> desktopValue(std::string_view line) {
    constexpr std::string_view key = "XDG_DESKTOP_DIR";
    const auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            line.remove_prefix(1);
        }
    };
    skipBlanks();
    if (!line.starts_with(key)) {
        return std::nullopt;
    }
    line.remove_prefix(key.size());
    skipBlanks();
    if (!line.starts_with('=')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with('"')) {
        return std::nullopt;
    }
    line.remove_prefix(1);

    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            return value;
        }
        if (line[i] == '\\' && i + 1 < line.size()) {
            ++i;
        }
        value += line[i];
    }
    return std::nullopt; // no closing quote
}

// `path` in normal form without a trailing separator ("/a/b/" becomes "/a/b").
std::filesystem::path normalFolder(const std::filesystem::path& path) {
    std::filesystem::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// The folder a user-dirs value names: "$HOME" or "$HOME/..." below the home folder, or an
// absolute path. Anything else is not a form the file may hold.
std::optional<std::filesystem::path> resolveUserDir(const std::string& value,
                                                    const std::filesystem::path& home) {
    constexpr std::string_view homeVariable = "$HOME";
    if (value.starts_with(homeVariable)) {
        const std::string_view rest = std::string_view(value).substr(homeVariable.size());
        if (!rest.empty() && rest.front() != '/') {
            return std::nullopt;
        }
        return normalFolder(home / std::filesystem::path(rest).relative_path());
    }
    if (value.starts_with('/')) {
        return normalFolder(value);
    }
    return std::nullopt;
}

// The desktop folder named by the user's user-dirs.dirs; the last valid setting wins, as when
// the shell sources the file.
std::optional<std::filesystem::path> configuredDesktop(const std::filesystem::path& home) {
    // The user's file, read as outside input: a FIFO or a device there would hold the program.
    FileContents read = readRegularFile(home / ".config" / "user-dirs.dirs", kMaxUserDirsBytes);
    std::istringstream file(std::move(read.bytes));
    std::optional<std::filesystem::path> desktop;
    for (std::string line; std::getline(file, line);) {
        if (const auto value = desktopValue(line)) {
            if (auto folder = resolveUserDir(*value, home)) {
                desktop = std::move(folder);
            }
        }
    }
    return desktop;
}

} // namespace

std::string localAppDataPath() {
    const auto home = usableHome();
    if (!home) {
        throw std::runtime_error("LocalAppData could not be found");
    }
    const std::filesystem::path folder = *home / ".local" / "share";
    if (!ensureFolder(folder)) {
        throw std::runtime_error("LocalAppData could not be found");
    }
    return folder.string();
}

std::string desktopPath() {
    const auto home = usableHome();
    if (!home) {
        throw std::runtime_error("Failed to find Desktop folder");
    }
    const std::filesystem::path folder = configuredDesktop(*home).value_or(*home / "Desktop");
    if (!ensureFolder(folder)) {
        throw std::runtime_error("Failed to find Desktop folder");
    }
    return folder.string();
}

} // namespace quorin::foundation
