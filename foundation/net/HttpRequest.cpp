/*
 * Gives header maps their case-blind order and request methods their printable names.
 */
#include "foundation/net/HttpRequest.h"

#include <algorithm>
#include <cctype>

namespace quorin::foundation {

bool CaseInsensitiveLess::operator()(const std::string& left, const std::string& right) const {
    // "Accept" and "ACCEPT" order neither way, so they count as one key; unsigned char keeps
    // tolower defined for bytes above 127.
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(),
        [](unsigned char a, unsigned char b) { return std::tolower(a) < std::tolower(b); });
}

std::string_view methodName(HttpRequest::Method method) {
    switch (method) {
    case HttpRequest::Method::POST:
        return "POST";
    case HttpRequest::Method::GET:
        return "GET";
    case HttpRequest::Method::PUT:
        return "PUT";
    case HttpRequest::Method::PATCH:
        return "PATCH";
    case HttpRequest::Method::DEL:
        return "DEL";
    }
    // Reached only by a value cast from outside the enumerators.
    return "Unknown";
}

} // namespace quorin::foundation
