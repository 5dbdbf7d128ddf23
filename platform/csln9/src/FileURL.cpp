/*
 * Converts between paths and URLs in a single pass over the bytes each way, with no shared state.
 * fromPath accepts every input, while toPath returns an error code and hands its result over only
 * on success, so a refused text leaves the caller's string as it was.
 */
#include "QuorinTools/FileURL.h"

namespace Quorin::FileURL {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string fromPath(std::string_view path) {
    std::string url = "file://";
    if (!path.empty() && path.front() != '/')
        url += '/';
    for (const char c : path) {
        switch (c) {
        case ' ':
            url += "%20";
            break;
        case '%':
            url += "%25";
            break;
        case '?':
            url += "%3F";
            break;
        case '\\':
            url += "%5C";
            break;
        default:
            url += c;
        }
    }
    return url;
}

Error toPath(std::string_view rest, std::string& path) {
    if (!rest.empty() && rest.front() != '/') {
        const size_t slash = rest.find('/');
        if (slash != std::string_view::npos)
            rest.remove_prefix(slash);
    }
    std::string out;
    out.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            out += rest[i];
            continue;
        }
        // A missing digit counts as invalid, so "%4" at the end is refused without reading past
        // it. "%41" gives 4 * 16 + 1 = 65, the letter A.
        const int high = i + 1 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0)
            return Error::InvalidHex;
        const int byte = high * 16 + low;
        if (byte == 0)
            return Error::NulByte;
        out += static_cast<char>(byte);
        // Skips the two digits; decoded bytes are not scanned again, so "%2541" becomes "%41".
        i += 2;
    }
    path = std::move(out);
    return Error::None;
}

} // namespace Quorin::FileURL
