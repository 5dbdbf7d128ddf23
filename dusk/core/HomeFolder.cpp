/*
 * Settles which home folder the process uses. takeHomeOption reads the choice from the arguments,
 * useHomeFolder applies a given folder, and usePasswordDatabaseHome serves a run without one. Both
 * work through environment variables, so they must run before other code reads and keeps those
 * values.
 */
#include "dusk/core/HomeFolder.h"

#include "foundation/system/KnownFolders.h"

#include <cstdlib>
#include <string_view>

namespace quorin::dusk {

namespace {
constexpr std::string_view homeOption = "--home";
constexpr std::string_view homePrefix = "--home=";
} // namespace

HomeOption takeHomeOption(int& argc, char** argv) {
    HomeOption result;
    // Argument 0 stays in place and the kept words move down over those taken out: prog --home /x
    // a becomes prog a, with argc 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        std::optional<std::string_view> value;
        if (word == homeOption) {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) {
                result.error = "--home needs a folder";
                continue;
            }
            value = argv[++i];
        } else if (word.starts_with(homePrefix)) {
            value = word.substr(homePrefix.size());
            if (value->empty()) {
                result.error = "--home needs a folder";
                continue;
            }
        } else {
            argv[kept++] = argv[i];
            continue;
        }
        // Resolved against the current folder at once, so a later change of folder does not move
        // it: x/../y given in /w becomes /w/y. When the option is repeated, the last folder wins.
        result.folder = std::filesystem::absolute(std::filesystem::path(*value)).lexically_normal();
    }
    argc = kept;
    // Restores the null pointer that C guarantees at argv[argc].
    argv[argc] = nullptr;
    return result;
}

void useHomeFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const fs::path temporary = folder / "tmp";
    const fs::path runtime = temporary / "runtime";
    fs::create_directories(runtime);
    // The XDG rules want the runtime folder open to its owner alone; replace also drops wider
    // rights left on an existing folder.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    foundation::setHomeOverride(folder);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / ".cache").c_str(), 1);
    setenv("TMPDIR", temporary.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The desktop and documents folders follow HOME unless user-dirs names others; a value
    // inherited from the caller's session must not lead outside the folder.
    unsetenv("XDG_DESKTOP_DIR");
    unsetenv("XDG_DOCUMENTS_DIR");
}

void usePasswordDatabaseHome() {
    const std::filesystem::path home = foundation::homeDirectory();
    // With no home found, HOME keeps its inherited value.
    if (!home.empty()) {
        setenv("HOME", home.c_str(), 1);
    }
}

} // namespace quorin::dusk
