#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorin::foundation {

// The longest file name, in bytes, that safeFileName returns: room for an extension within the
// 255 bytes that file systems allow for one name.
inline constexpr std::size_t kMaxSafeFileNameBytes = 200;

// Turns text that names something in the document (a camera, a view) into one file name that
// stays inside the folder it is joined to, on every system the program runs on: path separators,
// control characters and the characters a Windows file name cannot hold (< > : " | ? *) become
// '_', trailing dots and spaces go (Windows drops them), a device name (CON, NUL, COM1, ...)
// gains a '_' before its extension, and a long name is cut at kMaxSafeFileNameBytes without splitting a UTF-8
// character. `fallback` is returned when nothing usable is left (empty, "." or "..").
[[nodiscard]] std::string safeFileName(std::string_view name, std::string_view fallback);

} // namespace quorin::foundation
