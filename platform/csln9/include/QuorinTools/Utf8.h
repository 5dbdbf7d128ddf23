#pragma once

#include <cstddef>
#include <string>

namespace Quorin::Utf8 {

// Strict UTF-8 (RFC 3629): no overlong forms, no surrogates, nothing above U+10FFFF, no sequence
// cut short. Decoding stops at the first invalid byte and says where it is, so no caller ever
// reads past the end of what it was given.

// Decodes the code point at text[at] (size bytes in all) and advances at; false, with at left
// unchanged, when the bytes there are not a valid sequence.
[[nodiscard]] bool decode(const char* text, size_t size, size_t& at, char32_t& codePoint);

// Appends the UTF-8 form of a code point; false (nothing appended) for a surrogate or a value
// above U+10FFFF.
[[nodiscard]] bool append(char32_t codePoint, std::string& out);

// Decodes a whole text into out (room for at least size elements, one per code point); returns the
// number of code points, or false when any byte is invalid.
[[nodiscard]] bool toWide(const char* text, size_t size, wchar_t* out, size_t& count);

// Appends the UTF-8 form of wide text (one element per code point); false at the first element
// that is no character (a surrogate, a negative value or one above U+10FFFF).
[[nodiscard]] bool appendWide(const wchar_t* text, size_t count, std::string& out);

// The offset of the first invalid byte, or size when the whole text is valid.
[[nodiscard]] size_t firstInvalid(const char* text, size_t size);

} // namespace Quorin::Utf8
