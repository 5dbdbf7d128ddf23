#pragma once

#include "foundation/buffer/DataBuffer.h"

#include <istream>
#include <streambuf>

namespace quorin::foundation {

// An input stream over a buffer it neither owns nor copies, so that the serialization archives
// can read a chunk straight from memory. The buffer must outlive the stream and keep its size
// while the stream reads. There is no putback and no positioning: seeking or asking for the
// position gives -1, so readers consume the bytes strictly in order.
class DataBufferInputStream : private std::streambuf, public std::istream {
public:
    explicit DataBufferInputStream(const DataBuffer& source);
    DataBufferInputStream(const DataBufferInputStream&) = delete;
    DataBufferInputStream& operator=(const DataBufferInputStream&) = delete;

protected:
    using int_type = std::streambuf::int_type;
    using char_type = std::streambuf::char_type;
    using traits_type = std::streambuf::traits_type;

    std::streamsize showmanyc() override;
    int_type underflow() override;
    int_type uflow() override;

private:
    const std::uint8_t* m_begin;
    const std::uint8_t* m_end;
    const std::uint8_t* m_current;
};

} // namespace quorin::foundation
