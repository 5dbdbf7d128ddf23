/*
 * Turns file paths into file URLs and back, with optional parameters after a question mark.
 * Quorin::FileURL converts the path part; the code here adds or removes the query and fills the
 * parameter map. Bad input is reported by exceptions.
 */
#include "QrSln/CSlnURLTool.h"

#include "QuorinTools/FileURL.h"

#include <stdexcept>
#include <string_view>

namespace QrSln {
namespace {

constexpr std::string_view kScheme = "file://";

// Adds the parameters of a query (the text after its "?") to the map; a key already there keeps
// its value.
void readQuery(std::string_view query, CSlnURLTool::Parameters& parameters) {
    size_t at = 0;
    while (true) {
        // Without a further '&', find returns npos, and min turns that into the end of the query.
        const size_t end = std::min(query.find('&', at), query.size());
        const std::string_view parameter = query.substr(at, end - at);
        const size_t equals = parameter.find('=');
        // An empty piece is refused too, so "a=1&" throws, after a has already been added. Only
        // the first '=' splits: "a=b=c" gives a the value "b=c".
        if (parameter.empty() || equals == std::string_view::npos)
            throw std::invalid_argument("URL parameter is invalid");
        parameters.emplace(CSlnSimpleString(std::string(parameter.substr(0, equals))),
                           CSlnSimpleString(std::string(parameter.substr(equals + 1))));
        if (end == query.size())
            return;
        at = end + 1;
    }
}

} // namespace

CSlnSimpleString CSlnURLTool::path2URL(const char* path) {
    if (!path)
        throw std::invalid_argument("CSlnURLTool::path2URL : path is NULL");
    return CSlnSimpleString(Quorin::FileURL::fromPath(path));
}

CSlnSimpleString CSlnURLTool::path2URL(const char* path, const Parameters& parameters) {
    if (!path)
        throw std::invalid_argument("CSlnURLTool::path2URL : path is NULL");
    std::string url = Quorin::FileURL::fromPath(path);
    if (!parameters.empty()) {
        char separator = '?';
        // Nothing is escaped here, so keys and values must not contain '&' or '?', nor keys '=',
        // if URL2Path is to read them back.
        for (const auto& [key, value] : parameters) {
            url += separator;
            url += key.c_str() ? key.c_str() : "";
            url += '=';
            url += value.c_str() ? value.c_str() : "";
            separator = '&';
        }
    }
    return CSlnSimpleString(std::move(url));
}

CSlnSimpleString CSlnURLTool::URL2Path(const char* url, Parameters* parameters) {
    if (!url)
        throw std::invalid_argument("CSlnURLTool::URL2Path : URL invalid");
    std::string_view rest(url);
    if (rest.substr(0, kScheme.size()) != kScheme)
        throw std::invalid_argument("CSlnURLTool::URL2Path : URL invalid");
    rest.remove_prefix(kScheme.size());
    std::string_view query;
    // The last question mark starts the query; earlier ones stay in the path. Without a map the
    // query is cut off unchecked.
    if (const size_t mark = rest.rfind('?'); mark != std::string_view::npos) {
        query = rest.substr(mark + 1);
        rest = rest.substr(0, mark);
        if (parameters)
            readQuery(query, *parameters);
    }
    std::string path;
    // The path is converted only after the cut, so a question mark that comes out of an escape is
    // not taken for the query's start.
    switch (Quorin::FileURL::toPath(rest, path)) {
    case Quorin::FileURL::Error::None:
        break;
    case Quorin::FileURL::Error::InvalidHex:
        throw std::runtime_error("CSlnURLTool::Hex2Int: Invalid hex value");
    case Quorin::FileURL::Error::NulByte:
        throw std::invalid_argument("CSlnURLTool::URL2Path : URL invalid");
    }
    return CSlnSimpleString(std::move(path));
}

} // namespace QrSln
