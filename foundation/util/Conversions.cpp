/*
 * Converts camera angles and focal lengths, UTF-16 text and hexadecimal digits, and joins strings.
 * Both camera functions take half the same diagonal and convert between degrees and radians around
 * the trigonometry. The text conversion merges surrogate pairs into code points before encoding
 * them, and bad input throws, so no partial result is returned.
 */
#include "foundation/util/Conversions.h"

#include <cerrno>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace quorin::foundation {

namespace {

double fullFrameDiagonal() {
    static const double diagonal = std::sqrt(1872.0);
    return diagonal;
}

double radiansFromDegrees(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
double degreesFromRadians(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

[[noreturn]] void throwConversionError(int code) {
    throw std::runtime_error("UTF16 to UTF8 failed with error code: " + std::to_string(code));
}

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xd800 && unit <= 0xdbff;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// The ranges pick one to four bytes: the first carries the length mark and top bits, each later
// one six bits. For example, 0x20ac becomes e2 82 ac.
void appendUtf8(char32_t codePoint, std::string& out) {
    const auto byte = [&out](char32_t value) {
        out += static_cast<char>(static_cast<unsigned char>(value));
    };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xc0 | codePoint >> 6);
        byte(0x80 | (codePoint & 0x3f));
    } else if (codePoint < 0x10000) {
        byte(0xe0 | codePoint >> 12);
        byte(0x80 | (codePoint >> 6 & 0x3f));
        byte(0x80 | (codePoint & 0x3f));
    } else {
        byte(0xf0 | codePoint >> 18);
        byte(0x80 | (codePoint >> 12 & 0x3f));
        byte(0x80 | (codePoint >> 6 & 0x3f));
        byte(0x80 | (codePoint & 0x3f));
    }
}

} // namespace

// At 90 degrees the tangent is 1, so the result is about 21.63 + 0.5 = 22.13.
double focalLengthFromFov(double fovDegrees) {
    return fullFrameDiagonal() / 2.0 / std::tan(radiansFromDegrees(fovDegrees) / 2.0) + 0.5;
}

double fovFromFocalLength(double focalLength) {
    return 2.0 * degreesFromRadians(std::atan(fullFrameDiagonal() / 2.0 / focalLength));
}

std::string toUtf8(const char16_t* text) {
    if (text == nullptr) {
        throwConversionError(EINVAL);
    }
    std::string result;
    for (const char16_t* at = text; *at != u'\0'; ++at) {
        const char16_t unit = *at;
        if (isLowSurrogate(unit)) {
            throwConversionError(EILSEQ);
        }
        if (!isHighSurrogate(unit)) {
            appendUtf8(unit, result);
            continue;
        }
        // The current unit is not the terminator, so this read stays inside the text; a terminator
        // found here is refused as an unpaired half.
        const char16_t next = at[1];
        if (!isLowSurrogate(next)) {
            throwConversionError(EILSEQ);
        }
        // Each half supplies ten bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
        appendUtf8(0x10000 + ((static_cast<char32_t>(unit) - 0xd800) << 10) +
                       (static_cast<char32_t>(next) - 0xdc00),
                   result);
        // Without this step the loop would meet the low half alone and throw.
        ++at;
    }
    return result;
}

int hexDigitValue(char character) {
    if (character >= '0' && character <= '9') {
        return character - '0';
    }
    if (character >= 'a' && character <= 'f') {
        return character - 'a' + 10;
    }
    if (character >= 'A' && character <= 'F') {
        return character - 'A' + 10;
    }
    return -1;
}

// Empty parts keep their separators: "a", "" and "b" with "," give "a,,b".
std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string result;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            result += separator;
        }
        result += parts[i];
    }
    return result;
}

} // namespace quorin::foundation
