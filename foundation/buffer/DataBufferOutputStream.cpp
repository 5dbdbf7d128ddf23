/*
 * Appends stream output straight to the caller's vector: with no put area set, single characters
 * arrive in overflow and blocks in xsputn, and nothing waits for a flush.
 */
#include "foundation/buffer/DataBufferOutputStream.h"

namespace quorin::foundation {

DataBufferOutputStream::DataBufferOutputStream(DataBuffer& target)
    : std::ostream(static_cast<std::streambuf*>(this)), m_target(&target) {}

DataBufferOutputStream::int_type DataBufferOutputStream::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return character;
    }
    m_target->push_back(static_cast<std::uint8_t>(traits_type::to_char_type(character)));
    return character;
}

std::streamsize DataBufferOutputStream::xsputn(const char_type* bytes, std::streamsize count) {
    // A negative count would give insert a range that ends before it starts.
    if (count <= 0) {
        return 0;
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes);
    m_target->insert(m_target->end(), first, first + count);
    return count;
}

} // namespace quorin::foundation
