/*
 * Collects values into one growing byte vector, so that a test can spell out an expected layout
 * field by field; the adders return the builder and can be chained.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quorin::test {

// Builds expected byte layouts by hand: little-endian numbers, u64-counted strings.
class Bytes {
public:
    // Copies the value as it lies in memory, so the width follows T and the byte order is the
    // host's.
    template <typename T> Bytes& num(T value) {
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        m_bytes.insert(m_bytes.end(), raw, raw + sizeof(T));
        return *this;
    }
    Bytes& u8(std::uint8_t value) { return num(value); }
    Bytes& u32(std::uint32_t value) { return num(value); }
    Bytes& u64(std::uint64_t value) { return num(value); }
    Bytes& f32(float value) { return num(value); }
    Bytes& f64(double value) { return num(value); }
    // The count is in bytes, without a terminator: "ab" adds 8 + 2 = 10 bytes.
    Bytes& str(const std::string& text) {
        u64(text.size());
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    Bytes& raw(const std::vector<std::uint8_t>& bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    [[nodiscard]] const std::vector<std::uint8_t>& get() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace quorin::test
