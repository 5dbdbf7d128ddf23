#include "QrSln/CSlnUtf8Transcoder.h"

#include "QrSln/TSlnStackArray.h"
#include "QuorinTools/Utf8.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>

namespace QrSln {
namespace {

constexpr size_t kRoom = 512;
constexpr const char* kToUnicode = "CSlnUtf8Transcoder: Can't translate to unicode";
constexpr const char* kToOS = "CSlnUtf8Transcoder: Can't translate to OS";

// The iconv name of a Windows code page.
std::string charsetOf(uint32_t codePage) {
    switch (codePage) {
    case 0:
    case 65001:
        return "UTF-8";
    case 20127:
        return "ASCII";
    case 936:
        return "GBK";
    case 950:
        return "BIG5";
    default:
        break;
    }
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    return "CP" + std::to_string(codePage);
}

class Converter {
public:
    Converter(const std::string& to, const std::string& from, const char* failure)
        : m_handle(iconv_open(to.c_str(), from.c_str())), m_failure(failure) {
        if (m_handle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(failure);
    }
    ~Converter() { iconv_close(m_handle); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts size bytes into out (room bytes); returns the bytes written, or room + 1 when
    // out is too small. Any other failure throws.
    size_t run(const char* in, size_t size, char* out, size_t room) {
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* input = const_cast<char*>(in);
        char* output = out;
        size_t inLeft = size;
        size_t outLeft = room;
        if (iconv(m_handle, &input, &inLeft, &output, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                return room + 1;
            throw std::runtime_error(m_failure);
        }
        if (iconv(m_handle, nullptr, nullptr, &output, &outLeft) == static_cast<size_t>(-1))
            return errno == E2BIG ? room + 1 : throw std::runtime_error(m_failure);
        return room - outLeft;
    }

private:
    iconv_t m_handle;
    const char* m_failure;
};

// Converts into a stack array of first elements (in the object's room for short texts); when
// that is too small, once more into one of second elements.
template <typename T>
std::basic_string<T> convert(Converter& converter, const char* in, size_t size, size_t first, size_t second,
                             const char* failure) {
    for (const size_t count : {first, second}) {
        TSlnStackArray<T, kRoom> out(count + 1);
        const size_t room = count * sizeof(T);
        const size_t written = converter.run(in, size, reinterpret_cast<char*>(out.data()), room);
        if (written <= room) {
            const size_t length = written / sizeof(T);
            out[length] = T{};
            return std::basic_string<T>(out.data(), length);
        }
    }
    throw std::runtime_error(failure);
}

} // namespace

std::string CSlnUtf8Transcoder::toUtf8(const char* text) const {
    if (!text)
        throw std::invalid_argument("CSlnUtf8Transcoder: inOS is NULL");
    const size_t size = std::strlen(text);
    if (size == 0)
        return {};
    // Code page to wide text (one element per code point), then wide text to UTF-8.
    Converter decoder("WCHAR_T", charsetOf(m_codePage), kToUnicode);
    const std::wstring wide = convert<wchar_t>(decoder, text, size, size, 4 * size, kToUnicode);
    std::string utf8;
    utf8.reserve(wide.size());
    if (!Quorin::Utf8::appendWide(wide.data(), wide.size(), utf8))
        throw std::runtime_error(kToUnicode);
    return utf8;
}

std::string CSlnUtf8Transcoder::toUtf8(const std::string& text) const {
    return toUtf8(text.c_str());
}

std::string CSlnUtf8Transcoder::toOS(const char* text) const {
    if (!text)
        throw std::invalid_argument("CSlnUtf8Transcoder: inUtf8 is NULL");
    const size_t size = std::strlen(text);
    if (size == 0)
        return {};
    // UTF-8 to wide text, strictly, then wide text to the code page.
    TSlnStackArray<wchar_t, kRoom> wide(size + 1);
    size_t count = 0;
    if (!Quorin::Utf8::toWide(text, size, wide.data(), count))
        throw std::runtime_error(kToOS);
    wide[count] = L'\0';
    Converter encoder(charsetOf(m_codePage), "WCHAR_T", kToOS);
    return convert<char>(encoder, reinterpret_cast<const char*>(wide.data()), count * sizeof(wchar_t), count,
                         4 * count, kToOS);
}

std::string CSlnUtf8Transcoder::toOS(const std::string& text) const {
    return toOS(text.c_str());
}

} // namespace QrSln
