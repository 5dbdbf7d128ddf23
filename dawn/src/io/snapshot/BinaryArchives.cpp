/*
 * Measures what the input stream still holds and rejects counts too large for it.
 */
#include "io/snapshot/BinaryArchives.h"

#include <string>

namespace quorin::dawn {

std::uint64_t InputArchive::remaining() {
    const std::streamsize left = m_stream.rdbuf()->in_avail();
    return left > 0 ? static_cast<std::uint64_t>(left) : 0;
}

void InputArchive::requireRoom(std::uint64_t count, std::uint64_t elementBytes) {
    const std::uint64_t left = remaining();
    // Dividing avoids the overflow that multiplying a huge count could cause: with 10 bytes left
    // and 4-byte elements, 10 / 4 = 2, so a count of 3 throws.
    if (elementBytes == 0 || count <= left / elementBytes) {
        return;
    }
    throw cereal::Exception("Count " + std::to_string(count) + " of elements of at least " +
                            std::to_string(elementBytes) + " bytes exceeds the " + std::to_string(left) +
                            " bytes left");
}

} // namespace quorin::dawn
