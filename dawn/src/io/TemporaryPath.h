#pragma once

#include <filesystem>
#include <string_view>

namespace quorin::dawn {

// A path in `folder` whose name is `pattern` with every "$" replaced by a random character of
// "0123456789abcdefghijklmnopqrstuvwxyz". A pattern without "$" gives the same name every time.
// Nothing is created: a caller that needs a file of its own creates it exclusively.
[[nodiscard]] std::filesystem::path
makeTemporaryPath(std::string_view pattern,
                  const std::filesystem::path& folder = std::filesystem::temp_directory_path());

} // namespace quorin::dawn
