#pragma once

#include <QString>

#include <filesystem>

namespace quorin::dusk {

// The one crossing between the interface's texts and file-system paths. The document layer
// stores paths as UTF-8 bytes; a conversion through wide strings would go through the C++
// locale, which is "C" in the program and fails on the first letter outside ASCII.
[[nodiscard]] std::filesystem::path toFilePath(const QString& text);
[[nodiscard]] QString fromFilePath(const std::filesystem::path& path);

} // namespace quorin::dusk
