/*
 * Converts between UTF-8 and wide text, throwing on null or untranslatable input. The string
 * overloads go through the pointer versions, so a text ends at its first zero character.
 */
#include "QrSln/CSlnUtfTool.h"

#include "QuorinTools/Utf8.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <stdexcept>

namespace QrSln {

static_assert(sizeof(wchar_t) == 4, "wide text is one code point per element on this platform");

// The caller owns the returned buffer and must delete it. Until the conversion has succeeded a
// unique_ptr holds it, so a throw leaks nothing.
TSlnMemBuffer<wchar_t>* CSlnUtfTool::_toUtf16(const char* text) {
    if (!text)
        throw std::invalid_argument("CSlnUtfTool::toUtf16 - inUtf8 is NULL");
    const size_t size = std::strlen(text);
    // A UTF-8 text of n bytes holds at most n code points.
    auto buffer = std::make_unique<TSlnMemBuffer<wchar_t>>(size + 1);
    size_t count = 0;
    if (!Quorin::Utf8::toWide(text, size, buffer->data(), count))
        throw std::runtime_error("CSlnUtfTool::toUtf16 - Can't translate to utf-16");
    buffer->data()[count] = L'\0';
    return buffer.release();
}

std::wstring CSlnUtfTool::toUtf16(const char* text) {
    const std::unique_ptr<TSlnMemBuffer<wchar_t>> buffer(_toUtf16(text));
    return std::wstring(buffer->data());
}

std::wstring CSlnUtfTool::toUtf16(const std::string& text) {
    return toUtf16(text.c_str());
}

CSlnSimpleString CSlnUtfTool::toUtf8(const wchar_t* text) {
    if (!text)
        throw std::invalid_argument("CSlnUtfTool::toUtf8 - inUtf16 is NULL");
    std::string utf8;
    if (!Quorin::Utf8::appendWide(text, std::wcslen(text), utf8))
        throw std::runtime_error("CSlnUtfTool::toUtf8: Can't translate to utf-8");
    return CSlnSimpleString(std::move(utf8));
}

// The temporary string lives until the result has been copied from it. Empty text gets a buffer as
// well, so c_str() has something to point at.
std::string CSlnUtfTool::toUtf8(const std::wstring& text) {
    return toUtf8(text.c_str()).c_str();
}

} // namespace QrSln
