/*
 * Turns scene values into XML attributes or element text and back. Writers format numbers so that
 * the matching reader gets the same value, while readers accept a value only if the whole text
 * fits the expected form and otherwise throw through malformed(). A missing attribute is no error:
 * the caller's fallback or a default is used, or the target is left alone. List readers split the
 * text into words first and then group the words, so the order in which a writer emits fields must
 * match its reader. The text form of CSlnUUID is defined here as well.
 */
#include "SlnXml.h"

#include "QuorinTools/QrThrow.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace csln9 {
namespace {

// to_chars ignores the locale and writes the shortest text that reads back to the same value, so
// 0.1 becomes "0.1". 64 characters hold any int64_t or double in this form.
template <typename T> std::string number(T value) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Does not return, so readers can use their values right after a check without another branch. A
// null name stands for the element's text rather than an attribute.
[[noreturn]] void malformed(const XIXMLElement& e, const char* name) {
    Quorin::QrThrow::Signal("Scene file: malformed value of '%s' in <%s>", name ? name : "text",
                            e.GetKey().c_str());
}

// Splits on spaces and parses every item with parse(item) -> bool.
template <typename Parse> void eachWord(std::string_view text, Parse parse) {
    // Runs of blanks count as one separator, and an empty or blank text calls parse not at all.
    // What parse returns is ignored, so a parser has to throw to reject an item. The words are
    // views into text and must not outlive it.
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() &&
               (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r'))
            ++at;
        if (at >= text.size())
            break;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\n' && text[end] != '\t' &&
               text[end] != '\r')
            ++end;
        parse(text.substr(at, end - at));
        at = end;
    }
}

// The whole word must be used up: "12x" fails even though 12 was parsed, and out may then already
// hold the 12. Blanks, a leading "+", an empty word and values outside the range of T fail too.
template <typename T> bool parseNumber(std::string_view word, T& out) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), out);
    return error == std::errc() && end == word.data() + word.size();
}

template <typename T> std::vector<T> numbers(const XIXMLElement& e, const char* name, std::string_view text) {
    std::vector<T> values;
    eachWord(text, [&](std::string_view word) {
        T value{};
        if (!parseNumber(word, value))
            malformed(e, name);
        values.push_back(value);
    });
    return values;
}

// Null means the attribute is missing. An empty attribute gives an empty string, which the number
// readers reject as malformed.
const char* attribute(const XIXMLElement& e, const char* name) {
    const QuorinXML::XIXMLAttribute* a = e.FindAttribute(name);
    return a ? a->GetValue() : nullptr;
}

std::string elementText(const XIXMLElement& e) {
    return e.GetData() ? e.GetData()->GetText() : std::string();
}

} // namespace

// AddAttribute replaces the value of an attribute that already exists, so writing a name twice
// keeps the last value. This holds for all the put functions for attributes.
void putText(XIXMLElement& e, const char* name, const std::string& value) {
    e.AddAttribute(name, value.c_str());
}
void putDouble(XIXMLElement& e, const char* name, double value) {
    e.AddAttribute(name, number(value).c_str());
}
// The 64-bit parameter takes both signed and unsigned 32-bit values unchanged. A value above
// 2147483647 has to be read with getUnsigned(), since getInt() rejects it as out of range.
void putInt(XIXMLElement& e, const char* name, int64_t value) {
    e.AddAttribute(name, number(value).c_str());
}
void putBool(XIXMLElement& e, const char* name, bool value) {
    e.AddAttribute(name, value ? "1" : "0");
}

void putPoint(XIXMLElement& e, const char* name, const CSlnPoint& p) {
    e.AddAttribute(name, (number(p.x) + " " + number(p.y) + " " + number(p.z)).c_str());
}

// Four decimal numbers in the order c0 to c3, such as "255 128 0 255".
void putColor(XIXMLElement& e, const char* name, const CSlnColor& c) {
    e.AddAttribute(name,
                   (number(c.c0) + " " + number(c.c1) + " " + number(c.c2) + " " + number(c.c3)).c_str());
}

void putUUID(XIXMLElement& e, const char* name, const CSlnUUID& id) {
    e.AddAttribute(name, id.toText().c_str());
}

void putTime(XIXMLElement& e, const char* name, const ISlnTime& t) {
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.getYear(), t.getMonth(), t.getDay(),
                  t.getHour(), t.getMinute());
    e.AddAttribute(name, text);
}

std::string getText(const XIXMLElement& e, const char* name, const std::string& fallback) {
    const char* value = attribute(e, name);
    return value ? std::string(value) : fallback;
}

// The text must be exactly one number, without blanks around it. The point and color readers split
// into words and so tolerate extra blanks.
double getDouble(const XIXMLElement& e, const char* name, double fallback) {
    const char* value = attribute(e, name);
    if (!value)
        return fallback;
    double out = 0.0;
    if (!parseNumber(std::string_view(value), out))
        malformed(e, name);
    return out;
}

int32_t getInt(const XIXMLElement& e, const char* name, int32_t fallback) {
    const char* value = attribute(e, name);
    if (!value)
        return fallback;
    int32_t out = 0;
    if (!parseNumber(std::string_view(value), out))
        malformed(e, name);
    return out;
}

uint32_t getUnsigned(const XIXMLElement& e, const char* name, uint32_t fallback) {
    const char* value = attribute(e, name);
    if (!value)
        return fallback;
    uint32_t out = 0;
    if (!parseNumber(std::string_view(value), out))
        malformed(e, name);
    return out;
}

// Accepts just the two forms that putBool() writes. "true" is malformed.
bool getBool(const XIXMLElement& e, const char* name, bool fallback) {
    const char* value = attribute(e, name);
    if (!value)
        return fallback;
    const std::string_view text(value);
    if (text != "0" && text != "1")
        malformed(e, name);
    return text == "1";
}

CSlnPoint getPoint(const XIXMLElement& e, const char* name, const CSlnPoint& fallback) {
    const char* value = attribute(e, name);
    if (!value)
        return fallback;
    const std::vector<double> v = numbers<double>(e, name, value);
    if (v.size() != 3)
        malformed(e, name);
    return {v[0], v[1], v[2]};
}

CSlnColor getColor(const XIXMLElement& e, const char* name, const CSlnColor& fallback) {
    const char* value = attribute(e, name);
    if (!value)
        return fallback;
    // Read as unsigned, wider than the stored bytes, so that 300 arrives as 300 and is refused
    // below instead of being cut. A negative number already fails in the parser.
    const std::vector<unsigned> v = numbers<unsigned>(e, name, value);
    if (v.size() != 4 || v[0] > 255 || v[1] > 255 || v[2] > 255 || v[3] > 255)
        malformed(e, name);
    return {static_cast<unsigned char>(v[0]), static_cast<unsigned char>(v[1]),
            static_cast<unsigned char>(v[2]), static_cast<unsigned char>(v[3])};
}

// A missing attribute gives a default-constructed id, but an empty one is malformed because its
// length is not 32.
CSlnUUID getUUID(const XIXMLElement& e, const char* name) {
    CSlnUUID id;
    const char* value = attribute(e, name);
    if (value && !CSlnUUID::fromText(value, id))
        malformed(e, name);
    return id;
}

// A missing attribute leaves out as it was. The setters run only after every check, so a malformed
// value never changes it in part.
void getTime(const XIXMLElement& e, const char* name, ISlnTime& out) {
    const char* value = attribute(e, name);
    if (!value)
        return;
    // "YYYY-MM-DD hh:mm": five integers (each may be negative) and their four separators.
    const char* at = value;
    const char* end = value + std::strlen(value);
    int32_t fields[5] = {};
    const char separators[5] = {'-', '-', ' ', ':', '\0'};
    for (int i = 0; i < 5; ++i) {
        const auto [stop, error] = std::from_chars(at, end, fields[i]);
        // stop is compared with end before it is read. The first four numbers must be followed by
        // their separator, the fifth by the end of the text.
        if (error != std::errc() || (i < 4 ? (stop == end || *stop != separators[i]) : stop != end))
            malformed(e, name);
        // Steps over exactly one separator, so in "2024--5-01 00:00" the month is read as -5 and
        // then fails the range check.
        at = stop + (i < 4 ? 1 : 0);
    }
    // A date of the calendar: year 1 to 9999, month 1 to 12, a day of that month, hour 0 to 23,
    // minute 0 to 59. Readers of dates (variant ranges, heliodons) compute with them.
    const auto [year, month, day, hour, minute] = fields;
    // 2024 and 2000 are leap years, 1900 is not, so "2024-02-29 10:30" passes and "2023-02-29
    // 10:30" is malformed.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it is used as an index. The short-circuit keeps month - 1 within
    // 0 to 11.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kMonthLengths[month - 1] + (month == 2 && leap ? 1 : 0) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59)
        malformed(e, name);
    out.setYear(fields[0]);
    out.setMonth(fields[1]);
    out.setDay(fields[2]);
    out.setHour(fields[3]);
    out.setMinute(fields[4]);
}

void putPoints(XIXMLElement& e, const std::vector<CSlnPoint>& values) {
    std::string text;
    for (const CSlnPoint& p : values) {
        text += text.empty() ? "" : " ";
        text += number(p.x) + " " + number(p.y) + " " + number(p.z);
    }
    // An empty list adds no data at all. getPoints() takes missing data as empty text and gives an
    // empty list back.
    if (!values.empty())
        e.AddData(text.c_str());
}

void putCorners(XIXMLElement& e, const std::vector<SSlnCorner>& values) {
    std::string text;
    for (const SSlnCorner& c : values) {
        text += text.empty() ? "" : " ";
        // Seven words per corner. getCorners() picks them by position, so both must change
        // together.
        text += number(c.vertex) + " " + number(c.flags) + " " + number(c.u) + " " + number(c.v) + " " +
                number(c.nx) + " " + number(c.ny) + " " + number(c.nz);
    }
    if (!values.empty())
        e.AddData(text.c_str());
}

void putUUIDs(XIXMLElement& e, const std::vector<CSlnUUID>& values) {
    std::string text;
    for (const CSlnUUID& id : values) {
        if (!text.empty())
            text += ' ';
        text += id.toText();
    }
    if (!values.empty())
        e.AddData(text.c_str());
}

std::vector<CSlnPoint> getPoints(const XIXMLElement& e) {
    const std::vector<double> v = numbers<double>(e, nullptr, elementText(e));
    // Six numbers make two points, seven are malformed.
    if (v.size() % 3 != 0)
        malformed(e, nullptr);
    std::vector<CSlnPoint> points;
    points.reserve(v.size() / 3);
    for (size_t i = 0; i < v.size(); i += 3)
        points.emplace_back(v[i], v[i + 1], v[i + 2]);
    return points;
}

std::vector<SSlnCorner> getCorners(const XIXMLElement& e) {
    std::vector<SSlnCorner> corners;
    std::vector<std::string_view> words;
    // Kept in a named variable because words holds views into it until the last corner is parsed.
    const std::string text = elementText(e);
    eachWord(text, [&](std::string_view word) { words.push_back(word); });
    if (words.size() % 7 != 0)
        malformed(e, nullptr);
    for (size_t i = 0; i < words.size(); i += 7) {
        SSlnCorner c;
        if (!parseNumber(words[i], c.vertex) || !parseNumber(words[i + 1], c.flags) ||
            !parseNumber(words[i + 2], c.u) || !parseNumber(words[i + 3], c.v) ||
            !parseNumber(words[i + 4], c.nx) || !parseNumber(words[i + 5], c.ny) ||
            !parseNumber(words[i + 6], c.nz))
            malformed(e, nullptr);
        corners.push_back(c);
    }
    return corners;
}

std::vector<CSlnUUID> getUUIDs(const XIXMLElement& e) {
    std::vector<CSlnUUID> ids;
    eachWord(elementText(e), [&](std::string_view word) {
        CSlnUUID id;
        // The word is copied into a string because fromText() measures its input up to the
        // terminating null, and a view into the list does not end there.
        if (!CSlnUUID::fromText(std::string(word).c_str(), id))
            malformed(e, nullptr);
        ids.push_back(id);
    });
    return ids;
}

// The reference points into the tree and is valid as long as the element e owns the child.
const XIXMLElement& child(const XIXMLElement& e, const char* name) {
    const XIXMLElement* found = e.FindElement(name);
    if (!found)
        Quorin::QrThrow::Signal("Scene file: <%s> has no <%s>", e.GetKey().c_str(), name);
    return *found;
}

} // namespace csln9

std::string CSlnUUID::toText() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // High half of the byte first: 0xA7 becomes "A7". 16 bytes give 32 digits without separators.
    for (const unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Takes upper and lower case digits. out is assigned only when all 16 pairs are good.
bool CSlnUUID::fromText(const char* text, CSlnUUID& out) {
    if (!text || std::strlen(text) != 32)
        return false;
    CSlnUUID id;
    for (size_t i = 0; i < 16; ++i) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text + 2 * i, text + 2 * i + 2, value, 16);
        // Both characters of the pair must be used, so "1G" and "0x" are refused although each
        // starts with a digit.
        if (error != std::errc() || end != text + 2 * i + 2)
            return false;
        id.bytes[i] = static_cast<unsigned char>(value);
    }
    out = id;
    return true;
}
