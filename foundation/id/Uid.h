#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <type_traits>

namespace quorin::foundation {

// A 128-bit identifier of importers, imported files, media-store items and media packages. The
// bytes are kept in text order, the order in which the text form prints them
// ("00112233-4455-6677-8899-aabbccddeeff"); the all-zero value is the null identifier.
class Uid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    Uid() = default;
    explicit Uid(const Bytes& bytes) : m_bytes(bytes) {}

    // A new random identifier (RFC 4122 version 4) from the system's cryptographic generator.
    [[nodiscard]] static Uid generate();

    // Reads 32 hexadecimal digits of either case, optionally in braces, with dashes anywhere
    // between them. Malformed text gives no value.
    [[nodiscard]] static std::optional<Uid> fromString(const std::string& text);

    // The 36-character form: lowercase digits in groups of 8-4-4-4-12, no braces.
    [[nodiscard]] std::string toString() const;

    [[nodiscard]] bool isNull() const { return high() == 0 && low() == 0; }
    [[nodiscard]] bool isValid() const { return !isNull(); }

    [[nodiscard]] const Bytes& bytes() const { return m_bytes; }

    // The identifier as two 64-bit halves, bytes 0-7 and 8-15 read most significant first, so
    // that ordering by the halves is the order of the text forms.
    [[nodiscard]] std::uint64_t high() const { return half(0); }
    [[nodiscard]] std::uint64_t low() const { return half(8); }

    friend bool operator==(const Uid& a, const Uid& b) { return a.high() == b.high() && a.low() == b.low(); }
    friend bool operator<(const Uid& a, const Uid& b) {
        return a.high() != b.high() ? a.high() < b.high() : a.low() < b.low();
    }

private:
    [[nodiscard]] std::uint64_t half(std::size_t first) const {
        std::uint64_t value = 0;
        for (std::size_t i = first; i < first + 8; ++i) {
            value = value << 8 | m_bytes[i];
        }
        return value;
    }

    Bytes m_bytes{};
};

static_assert(sizeof(Uid) == 16 && std::is_trivially_copyable_v<Uid>);

// Writes the text form of toString, whatever the stream's format flags.
std::ostream& operator<<(std::ostream& stream, const Uid& uid);

} // namespace quorin::foundation

template <> struct std::hash<quorin::foundation::Uid> {
    std::size_t operator()(const quorin::foundation::Uid& uid) const noexcept {
        const std::uint64_t low = uid.low();
        return static_cast<std::size_t>(
            uid.high() ^ (low + 0x9e3779b97f4a7c15ULL + (uid.high() << 6) + (uid.high() >> 2)));
    }
};
