#pragma once

#include "QrSln/SlnExport.h"
#include "QrSln/TSlnMemBuffer.h"

#include <string>

namespace QrSln {

// The string that the library's exported functions return by value: one buffer of
// zero-terminated UTF-8 text, or none (the null string). Whoever holds the string owns it;
// destroying it frees the text through the buffer's virtual destructor, inside this library.
class SLN_EXPORT CSlnSimpleString {
public:
    CSlnSimpleString() = default;
    // Null gives the null string; any other text is copied with its terminating zero.
    CSlnSimpleString(const char* text);
    // Copies the text (never null; an empty text gives an empty string) and leaves the source
    // empty.
    explicit CSlnSimpleString(std::string&& text);
    CSlnSimpleString(const CSlnSimpleString& other);
    CSlnSimpleString(CSlnSimpleString&& other) noexcept;
    CSlnSimpleString& operator=(const CSlnSimpleString& other);
    CSlnSimpleString& operator=(CSlnSimpleString&& other) noexcept;
    ~CSlnSimpleString();

    // The text, or null for the null string.
    [[nodiscard]] const char* c_str() const { return m_buffer ? m_buffer->data() : nullptr; }
    [[nodiscard]] bool isNull() const { return m_buffer == nullptr; }

    // Byte-wise order of the texts as unsigned values, like strcmp; the null string orders as
    // the empty text.
    friend SLN_EXPORT bool operator<(const CSlnSimpleString& a, const CSlnSimpleString& b);
    friend SLN_EXPORT bool operator==(const CSlnSimpleString& a, const CSlnSimpleString& b);

private:
    TSlnMemBuffer<char>* m_buffer = nullptr;
};

} // namespace QrSln
