/*
 * Turns arbitrary text into one file name by steps whose order matters: forbidden bytes are
 * replaced, the length is cut, the end is trimmed, and only then are emptiness and device names
 * handled. Cutting can expose a trailing dot, and trimming can leave a device name or nothing.
 */
#include "foundation/system/FileNames.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace quorin::foundation {
namespace {

bool isForbidden(unsigned char c) {
    constexpr std::string_view kForbidden = "<>:\"/\\|?*";
    return c < 0x20 || c == 0x7F || kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// Windows opens the device instead of a file for these names, with or without an extension.
bool isDeviceName(std::string_view name) {
    // Only the part before the first dot counts: "con.tar.gz" is compared as "CON".
    const std::string_view stem = name.substr(0, name.find('.'));
    std::string upper(stem);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    constexpr std::array<std::string_view, 4> kDevices{"CON", "PRN", "AUX", "NUL"};
    if (std::find(kDevices.begin(), kDevices.end(), upper) != kDevices.end()) {
        return true;
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '1' &&
           upper[3] <= '9';
}

// Cuts at `limit` bytes, stepping back over UTF-8 continuation bytes so no character is split.
void cutUtf8(std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return;
    }
    std::size_t end = limit;
    // text[end] is the first byte dropped. With limit 199 and a three-byte character at 198 to
    // 200, `end` steps back to 198 and the whole character goes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
}

void dropTrailingDotsAndSpaces(std::string& text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
        text.pop_back();
    }
}

} // namespace

std::string safeFileName(std::string_view name, std::string_view fallback) {
    std::string result;
    result.reserve(name.size());
    for (const char c : name) {
        result.push_back(isForbidden(static_cast<unsigned char>(c)) ? '_' : c);
    }
    // One byte stays free for the '_' that a device name gains below.
    cutUtf8(result, kMaxSafeFileNameBytes - 1);
    dropTrailingDotsAndSpaces(result);
    if (result.empty()) {
        return std::string(fallback);
    }
    if (isDeviceName(result)) {
        // Without a dot, find gives npos and min picks the end: "CON" becomes "CON_", while
        // "con.txt" becomes "con_.txt".
        result.insert(std::min(result.find('.'), result.size()), 1, '_');
    }
    return result;
}

} // namespace quorin::foundation
