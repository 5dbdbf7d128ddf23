#pragma once

#include <string>
#include <string_view>

// The one rule by which paths of this platform (POSIX) and "file://" URLs convert into each other.
//
// Path to URL: "file://", then the path with these escapes, every other byte (UTF-8 sequences
// included) copied unchanged: space "%20", "%" "%25", "?" "%3F", backslash "%5C" (a backslash
// is an ordinary file-name character here). An absolute path "/a b" gives "file:///a%20b"; a
// relative path gets a "/" in front, so it comes back rooted ("a" -> "file:///a" -> "/a"); the
// empty path gives "file://".
//
// URL to path (the text after "file://", without its query): a text beginning with "/" is the
// path; otherwise everything before its first "/" is a host name and is dropped
// ("file://host/dir/a" -> "/dir/a"), and a text without "/" is the path as it stands. "%" with
// two hexadecimal digits gives that byte; "%00" is refused, since a path cannot hold it.
namespace Quorin::FileURL {

enum class Error { None, InvalidHex, NulByte };

[[nodiscard]] std::string fromPath(std::string_view path);
// Decodes the part of a URL after "file://" (query already split off) into a path.
[[nodiscard]] Error toPath(std::string_view rest, std::string& path);

} // namespace Quorin::FileURL
