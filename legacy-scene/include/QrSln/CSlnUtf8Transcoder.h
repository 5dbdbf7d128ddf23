#pragma once

#include "QrSln/SlnExport.h"

#include <cstdint>
#include <string>

namespace QrSln {

// Converts texts between UTF-8 and a Windows code page, by the code page's number: 1250 to 1258,
// 437, 850 and the other "CP" tables of the C library's iconv, 932, 936, 949 and 950, 20127
// (ASCII), 28591 to 28599 (ISO-8859-1 to -9) and 65001 (UTF-8). Code page 0, the system's ANSI
// code page on Windows, is UTF-8 on this platform. Bytes that are not text of the code page, and
// characters that the code page cannot hold, are reported by exception, never replaced.
class SLN_EXPORT CSlnUtf8Transcoder {
public:
    explicit CSlnUtf8Transcoder(uint32_t codePage = 0) : m_codePage(codePage) {}
    CSlnUtf8Transcoder& operator=(const CSlnUtf8Transcoder&) = default;

    // From the code page to UTF-8. Null throws std::invalid_argument; a failure std::runtime_error
    // "CSlnUtf8Transcoder: Can't translate to unicode".
    [[nodiscard]] std::string toUtf8(const char* text) const;
    [[nodiscard]] std::string toUtf8(const std::string& text) const;
    // From UTF-8 to the code page; a failure throws "CSlnUtf8Transcoder: Can't translate to OS".
    [[nodiscard]] std::string toOS(const char* text) const;
    [[nodiscard]] std::string toOS(const std::string& text) const;

    [[nodiscard]] uint32_t codePage() const { return m_codePage; }

private:
    uint32_t m_codePage;
};

} // namespace QrSln
