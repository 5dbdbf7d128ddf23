/*
 * Holds a text in a heap buffer that each string owns alone, or no buffer for a null text. Copies
 * go through copyText, moves pass the pointer on, and the destructor frees it. Comparisons read
 * the text up to its first zero.
 */
#include "QrSln/CSlnSimpleString.h"

#include <cstring>

namespace QrSln {

template class TSlnMemBuffer<char>;
template class TSlnMemBuffer<wchar_t>;

namespace {

TSlnMemBuffer<char>* copyText(const char* text, size_t size) {
    auto* buffer = new TSlnMemBuffer<char>(size + 1);
    std::memcpy(buffer->data(), text, size);
    return buffer;
}

// Null counts as empty, so a string made from null equals one made from "".
int compare(const CSlnSimpleString& a, const CSlnSimpleString& b) {
    return std::strcmp(a.c_str() ? a.c_str() : "", b.c_str() ? b.c_str() : "");
}

} // namespace

CSlnSimpleString::CSlnSimpleString(const char* text)
    : m_buffer(text ? copyText(text, std::strlen(text)) : nullptr) {}

CSlnSimpleString::CSlnSimpleString(std::string&& text) : m_buffer(copyText(text.data(), text.size())) {
    text.clear();
}

// Copies through c_str(), so the copy ends at the first zero character.
CSlnSimpleString::CSlnSimpleString(const CSlnSimpleString& other) : CSlnSimpleString(other.c_str()) {}

CSlnSimpleString::CSlnSimpleString(CSlnSimpleString&& other) noexcept : m_buffer(other.m_buffer) {
    other.m_buffer = nullptr;
}

// The copy is made before the swap: if allocating throws, this string keeps its text.
CSlnSimpleString& CSlnSimpleString::operator=(const CSlnSimpleString& other) {
    if (this != &other) {
        CSlnSimpleString copy(other);
        std::swap(m_buffer, copy.m_buffer);
    }
    return *this;
}

// The old buffer passes to other, whose destructor frees it.
CSlnSimpleString& CSlnSimpleString::operator=(CSlnSimpleString&& other) noexcept {
    std::swap(m_buffer, other.m_buffer);
    return *this;
}

CSlnSimpleString::~CSlnSimpleString() {
    delete m_buffer;
}

bool operator<(const CSlnSimpleString& a, const CSlnSimpleString& b) {
    return compare(a, b) < 0;
}

bool operator==(const CSlnSimpleString& a, const CSlnSimpleString& b) {
    return compare(a, b) == 0;
}

} // namespace QrSln
