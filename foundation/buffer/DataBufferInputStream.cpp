/*
 * Serves a byte buffer to istream readers through its own pointers and leaves the streambuf's get
 * area unset, so reads fall through to the overrides here.
 */
#include "foundation/buffer/DataBufferInputStream.h"

namespace quorin::foundation {

DataBufferInputStream::DataBufferInputStream(const DataBuffer& source)
    : std::istream(static_cast<std::streambuf*>(this)), m_begin(source.data()),
      m_end(source.data() + source.size()), m_current(m_begin) {}

std::streamsize DataBufferInputStream::showmanyc() {
    return m_end - m_current;
}

DataBufferInputStream::int_type DataBufferInputStream::underflow() {
    if (m_current == m_end) {
        return traits_type::eof();
    }
    // The conversion goes through unsigned char, so a 0xff byte comes out as 255 and differs from
    // eof.
    return traits_type::to_int_type(static_cast<char>(*m_current));
}

// The default uflow would advance the unset get area, so this one moves m_current itself.
DataBufferInputStream::int_type DataBufferInputStream::uflow() {
    if (m_current == m_end) {
        return traits_type::eof();
    }
    return traits_type::to_int_type(static_cast<char>(*m_current++));
}

} // namespace quorin::foundation
