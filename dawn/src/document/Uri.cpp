#include "document/Uri.h"

#include <utility>

namespace quorin::dawn {
namespace {

constexpr std::string_view kSeparator = "://";
constexpr std::string_view kLineBreaks = "\r\n";
constexpr std::size_t npos = std::string_view::npos;

bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::size_t wordEnd(std::string_view text, std::size_t begin) {
    std::size_t end = begin;
    while (end < text.size() && isWordCharacter(text[end])) {
        ++end;
    }
    return end;
}

// Reads every name=value pair of the query from left to right; a later pair replaces an earlier
// one of the same name.
Uri::Parameters readParameters(std::string_view query) {
    Uri::Parameters parameters;
    std::size_t position = 0;
    while (position < query.size()) {
        if (!isWordCharacter(query[position])) {
            ++position;
            continue;
        }
        const std::size_t nameEnd = wordEnd(query, position);
        const bool hasValue =
            nameEnd + 1 < query.size() && query[nameEnd] == '=' && isWordCharacter(query[nameEnd + 1]);
        if (!hasValue) {
            position = nameEnd;
            continue;
        }
        const std::size_t valueEnd = wordEnd(query, nameEnd + 1);
        parameters[std::string(query.substr(position, nameEnd - position))] =
            std::string(query.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        position = valueEnd;
    }
    return parameters;
}

// The pieces of an address text: scheme "://" path ["#" fragment [query]].
struct Pieces {
    std::string_view scheme;
    std::string_view path;
    std::string_view fragment;
    std::string_view query;
};

// Splits a text the way a backtracking match of "(.+)://([^#]+)(#([^?]+)(.+)?)?" over the whole
// text would: the scheme is the longest prefix before a "://" whose rest is a valid
// path-fragment-query, and "." accepts no line break (so the scheme and the query hold none).
// It is written out by hand because the standard regex engine recurses once per character and
// overflows the stack on texts of some hundred thousand characters, which a damaged file can
// hold. Separators are tried from the last one leftwards; everything the tests of one separator
// need is found in one pass over the text, so long texts cost linear time.
std::optional<Pieces> split(std::string_view text) {
    const std::size_t firstBreak = text.find_first_of(kLineBreaks);
    const std::size_t lastBreak = text.find_last_of(kLineBreaks);
    // A query begins at the first "?" after the fragment's first character; it holds a line
    // break exactly when some "?" after the "#" lies before the last line break.
    const std::size_t lastQuestionBeforeBreak = lastBreak == npos ? npos : text.rfind('?', lastBreak);

    std::size_t hash = npos;
    std::size_t hashSearchedFrom = text.size();
    for (std::size_t separator = text.rfind(kSeparator); separator != npos && separator > 0;
         separator = text.rfind(kSeparator, separator - 1)) {
        const std::size_t pathBegin = separator + kSeparator.size();
        const std::size_t found = text.substr(pathBegin, hashSearchedFrom - pathBegin).find('#');
        if (found != npos) {
            hash = pathBegin + found;
        }
        hashSearchedFrom = pathBegin;

        const bool schemeHasBreak = firstBreak < separator;
        const bool pathIsEmpty = pathBegin == text.size() || text[pathBegin] == '#';
        if (schemeHasBreak || pathIsEmpty) {
            continue;
        }
        const std::string_view scheme = text.substr(0, separator);
        if (hash == npos) {
            return Pieces{scheme, text.substr(pathBegin), {}, {}};
        }
        const bool fragmentIsEmpty = hash + 1 == text.size() || text[hash + 1] == '?';
        const bool queryHasBreak = lastQuestionBeforeBreak != npos && lastQuestionBeforeBreak > hash;
        if (fragmentIsEmpty || queryHasBreak) {
            continue;
        }
        const std::size_t question = text.find('?', hash + 1);
        const std::size_t fragmentEnd = question == npos ? text.size() : question;
        return Pieces{scheme, text.substr(pathBegin, hash - pathBegin),
                      text.substr(hash + 1, fragmentEnd - hash - 1), text.substr(fragmentEnd)};
    }
    return std::nullopt;
}

} // namespace

Uri::Uri(const std::string& scheme, const std::string& path, const std::string& fragment,
         Parameters parameters)
    : m_scheme(scheme), m_path(path), m_fragment(fragment),
      m_location(fragment.empty() ? path : path + "#" + fragment), m_parameters(std::move(parameters)) {
    m_text = m_scheme + std::string(kSeparator) + m_location;
    char joint = '?';
    for (const auto& [key, value] : m_parameters) {
        m_text += joint;
        m_text += key;
        m_text += '=';
        m_text += value;
        joint = '&';
    }
}

std::optional<Uri> Uri::parse(std::string_view text) {
    const std::optional<Pieces> pieces = split(text);
    if (!pieces) {
        return std::nullopt;
    }
    Uri uri;
    uri.m_scheme = pieces->scheme;
    uri.m_path = pieces->path;
    uri.m_fragment = pieces->fragment;
    uri.m_location = uri.m_path + "#" + uri.m_fragment;
    uri.m_parameters = readParameters(pieces->query);
    uri.m_text = text;
    return uri;
}

std::string Uri::parameter(const std::string& key, const std::string& fallback) const {
    const auto found = m_parameters.find(key);
    return found == m_parameters.end() ? fallback : found->second;
}

} // namespace quorin::dawn
