#pragma once

#include "foundation/buffer/DataBuffer.h"

#include <ostream>
#include <streambuf>

namespace quorin::foundation {

// An output stream that appends to a buffer it does not own, so that the serialization archives
// can write a chunk straight into memory. Writing never clears the buffer: bytes go after what it
// already holds. There is no positioning: seeking or asking for the position gives -1.
class DataBufferOutputStream : private std::streambuf, public std::ostream {
public:
    explicit DataBufferOutputStream(DataBuffer& target);
    DataBufferOutputStream(const DataBufferOutputStream&) = delete;
    DataBufferOutputStream& operator=(const DataBufferOutputStream&) = delete;

protected:
    using int_type = std::streambuf::int_type;
    using char_type = std::streambuf::char_type;
    using traits_type = std::streambuf::traits_type;

    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char_type* bytes, std::streamsize count) override;

private:
    DataBuffer* m_target;
};

} // namespace quorin::foundation
