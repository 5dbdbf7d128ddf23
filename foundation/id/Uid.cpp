/*
 * Makes identifiers from random bytes and converts them to and from text. Both directions take the
 * bytes in array order, high digit first, so parsing what toString wrote gives the same identifier
 * back.
 */
#include "foundation/id/Uid.h"

#include "foundation/util/Conversions.h"

#include <openssl/rand.h>

#include <ostream>
#include <stdexcept>

namespace quorin::foundation {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

} // namespace

Uid Uid::generate() {
    Bytes bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("The system's random generator failed");
    }
    // The masks overwrite only the fixed bits and leave the others random: 0xff becomes 0x4f here,
    // and 0xbf in byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40); // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80); // variant 1: RFC 4122
    return Uid(bytes);
}

std::optional<Uid> Uid::fromString(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::size_t first = 0;
    std::size_t last = text.size();
    // A closing brace without an opening one stays in the range and is refused as a non-digit.
    if (text.front() == '{') {
        if (text.size() < 2 || text.back() != '}') {
            return std::nullopt;
        }
        first = 1;
        last = text.size() - 1;
    }
    if (first == last) {
        return std::nullopt;
    }

    Bytes bytes{};
    std::size_t filled = 0;
    bool highPending = false;
    for (std::size_t i = first; i < last; ++i) {
        const char character = text[i];
        if (character == '-') {
            continue;
        }
        // A 33rd digit is refused before it could write past the array; dashes were skipped above,
        // so trailing ones still pass.
        if (filled == bytes.size()) {
            return std::nullopt;
        }
        const int value = hexDigitValue(character);
        if (value < 0) {
            return std::nullopt;
        }
        const auto nibble = static_cast<std::uint8_t>(value);
        // Digits come in pairs: for "a7" the first stores 0xa0, the second ORs in 7 to give 0xa7,
        // and only then does filled advance.
        if (highPending) {
            bytes[filled] = static_cast<std::uint8_t>(bytes[filled] | nibble);
            ++filled;
        } else {
            bytes[filled] = static_cast<std::uint8_t>(nibble << 4);
        }
        highPending = !highPending;
    }
    // Only complete bytes count, so 31 digits leave filled at 15 and are refused.
    if (filled < bytes.size()) {
        return std::nullopt;
    }
    return Uid(bytes);
}

std::string Uid::toString() const {
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            text += '-';
        }
        text += kDigits[m_bytes[i] >> 4];
        text += kDigits[m_bytes[i] & 0x0f];
    }
    return text;
}

std::ostream& operator<<(std::ostream& stream, const Uid& uid) {
    return stream << uid.toString();
}

} // namespace quorin::foundation
