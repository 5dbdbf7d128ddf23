#pragma once

#include "foundation/system/RegularFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorin::foundation {

// The rule for the files the program keeps in its own folders (its settings, the online
// configuration, the sign-in): the program reads there only a regular file of bounded size, never
// through a symbolic link, and writes there only a regular file of its own, made beside the place
// and renamed into it, so that no write goes through a link to somewhere else. Whatever else
// stands in such a place (a link, a FIFO, a device, a file past the bound) is set aside: renamed
// to "<name>.set-aside" (the entry itself, never what a link leads to), and the reason is handed
// back for the log; the caller then goes on with its defaults. A folder is only refused: nothing
// goes through it, and it may hold what someone keeps.

// The suffix of what was set aside.
inline constexpr std::string_view kSetAsideSuffix = ".set-aside";

struct OwnFileContents {
    // None: `bytes` hold the file. Missing: nothing stands there (the defaults serve). Anything
    // else: what stood there was set aside, or could not be read.
    FileFault fault = FileFault::None;
    std::string bytes;
    // What happened to what stood there, for the log; empty for None and Missing.
    std::string reason;
};

// Leaves at `path` nothing or a regular file of at most `maxBytes`; anything else is set aside.
// The reason for the log when something was, empty otherwise.
[[nodiscard]] std::string clearOwnFilePlace(const std::filesystem::path& path, std::uint64_t maxBytes);

// The whole of the own file at `path`, read as the rule says; nothing is read through a link and
// nothing waits.
[[nodiscard]] OwnFileContents readOwnFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// Writes `bytes` as the regular file at `path` with `permissions` (set before any byte is
// written): a new file in the same folder renamed over the place, which replaces a link or a FIFO
// standing there, never what it leads to. False, with the place as it was, when it fails.
[[nodiscard]] bool writeOwnFile(const std::filesystem::path& path, std::string_view bytes,
                                std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                                                     std::filesystem::perms::owner_write);

} // namespace quorin::foundation
