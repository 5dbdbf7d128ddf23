#pragma once

#include "QrSln/CSlnSimpleString.h"
#include "QrSln/SlnExport.h"
#include "QrSln/TSlnMemBuffer.h"

#include <string>

namespace QrSln {

// Conversions between UTF-8 and the platform's wide text. On this platform wchar_t is 32 bits and
// wide text holds one code point per element (UTF-32); the "utf16" names are kept from the
// interface. Both directions are strict: invalid UTF-8 (overlong forms, surrogates, values above
// U+10FFFF, a sequence cut short, stray continuation bytes) and invalid wide values (surrogates,
// values above U+10FFFF) are reported by exception, never replaced and never read past.
class SLN_EXPORT CSlnUtfTool {
public:
    CSlnUtfTool& operator=(const CSlnUtfTool&) = default;
    CSlnUtfTool& operator=(CSlnUtfTool&&) = default;

    // Null throws std::invalid_argument; invalid text throws std::runtime_error.
    static CSlnSimpleString toUtf8(const wchar_t* text);
    static std::string toUtf8(const std::wstring& text);
    static std::wstring toUtf16(const char* text);
    static std::wstring toUtf16(const std::string& text);

private:
    friend class CSlnFileReadStream;
    friend class CSlnFileWriteStream;
    // A new zero-terminated wide buffer; the caller deletes it.
    static TSlnMemBuffer<wchar_t>* _toUtf16(const char* text);
};

} // namespace QrSln
