/*
 * Converts between UTF-8 bytes, code points and wide strings, one wchar_t per code point.
 * Everything rests on decode() and append(), which both refuse surrogates and values above
 * 0x10FFFF; the other functions loop over them and stop at the first failure.
 */
#include "QuorinTools/Utf8.h"

namespace Quorin::Utf8 {

// Moves at past the character only on success. On failure at still points to the lead byte, which
// firstInvalid() relies on.
bool decode(const char* text, size_t size, size_t& at, char32_t& codePoint) {
    if (at >= size)
        return false;
    const auto byte = [&](size_t i) {
        return static_cast<unsigned char>(text[i]);
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    }
    size_t length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    // The lead byte gives the length and the top bits, and minimum is the smallest value that
    // needs that length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return false; // a continuation byte, an overlong lead (C0, C1) or F5..FF
    }
    if (size - at < length)
        return false;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return false;
        // Each following byte adds six bits: E2 82 AC gives 2, then 130, then 8364, which is
        // U+20AC.
        value = (value << 6) | (next & 0x3F);
    }
    // Stops forms that the lead byte alone does not rule out: E0 80 80 is overlong, ED A0 80 is a
    // surrogate, F4 90 80 80 is 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    codePoint = value;
    at += length;
    return true;
}

// Leaves out untouched when it refuses c.
bool append(char32_t c, std::string& out) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}

// Writes no terminator. out needs room for up to size elements, since a character takes at least
// one byte. After a failure count covers the part converted so far.
bool toWide(const char* text, size_t size, wchar_t* out, size_t& count) {
    size_t at = 0;
    count = 0;
    while (at < size) {
        char32_t codePoint = 0;
        if (!decode(text, size, at, codePoint))
            return false;
        out[count++] = static_cast<wchar_t>(codePoint);
    }
    return true;
}

// After a failure out keeps the characters appended before the bad one.
bool appendWide(const wchar_t* text, size_t count, std::string& out) {
    for (size_t i = 0; i < count; ++i) {
        if (text[i] < 0 || !append(static_cast<char32_t>(text[i]), out))
            return false;
    }
    return true;
}

// Gives size when the whole text is valid. A character cut off by the end counts as invalid from
// its lead byte.
size_t firstInvalid(const char* text, size_t size) {
    size_t at = 0;
    char32_t ignored = 0;
    while (at < size) {
        if (!decode(text, size, at, ignored))
            return at;
    }
    return size;
}

} // namespace Quorin::Utf8
