#pragma once

#include <filesystem>
#include <string>

namespace quorin::dawn {

// Where the picture of an imported view goes: the user's desktop folder, in a file named after
// the view made safe the way every render file name is, followed by ".png".
// Throws when the desktop folder cannot be found.
[[nodiscard]] std::filesystem::path viewPicturePath(const std::string& viewName);

} // namespace quorin::dawn
