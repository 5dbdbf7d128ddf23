#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorin::dawn {

class LoggerFront;

// Where the picture of an imported view goes: the user's desktop folder, in a file named after
// the view made safe the way every render file name is, followed by ".png". None when the
// desktop folder cannot be found or made (a read-only home, say), with the reason in `reason`:
// the importers then keep the view without a picture.
[[nodiscard]] std::optional<std::filesystem::path> viewPicturePath(const std::string& viewName,
                                                                   std::string& reason);
// The same, or the empty path after the warning "The picture of the view <name> cannot be
// written: <reason>" with `code` in the importer's journal.
[[nodiscard]] std::filesystem::path viewPicturePath(const std::string& viewName, LoggerFront& logger,
                                                    std::uint32_t code);

} // namespace quorin::dawn
