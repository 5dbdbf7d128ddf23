/*
 * Fills an identifier with random bytes from getrandom, asking again for the rest after a short
 * read, and then sets the version and variant bits.
 */
#include "SlnGuid.h"

#include <stdexcept>
#include <sys/random.h>

namespace QrSln {

CSlnUUID newGuid() {
    CSlnUUID id;
    size_t got = 0;
    while (got < sizeof id.bytes) {
        const ssize_t n = ::getrandom(id.bytes + got, sizeof id.bytes - got, 0);
        if (n <= 0)
            throw std::runtime_error("Can't create UUID");
        got += static_cast<size_t>(n);
    }
    // The other bits stay random: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
    id.bytes[6] = static_cast<unsigned char>((id.bytes[6] & 0x0F) | 0x40);
    id.bytes[8] = static_cast<unsigned char>((id.bytes[8] & 0x3F) | 0x80);
    return id;
}

} // namespace QrSln
