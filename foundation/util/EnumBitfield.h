#pragma once

#include <cstdint>
#include <type_traits>

namespace quorin::foundation {

template <typename E>
concept ScopedEnum = std::is_enum_v<E> && !std::is_convertible_v<E, std::underlying_type_t<E>>;

template <ScopedEnum E> [[nodiscard]] constexpr std::underlying_type_t<E> toUnderlying(E value) noexcept {
    return static_cast<std::underlying_type_t<E>>(value);
}

// True when the two sets of flags share at least one bit.
template <ScopedEnum E> [[nodiscard]] constexpr bool hasAnyFlag(E value, E flags) noexcept {
    return (toUnderlying(value) & toUnderlying(flags)) != 0;
}

// True when every bit of flags is set in value.
template <ScopedEnum E> [[nodiscard]] constexpr bool hasAllFlags(E value, E flags) noexcept {
    return (toUnderlying(value) & toUnderlying(flags)) == toUnderlying(flags);
}

// A set of flags of one enumeration held in 32 bits, for options passed by value. Each flag is
// one bit of the enumeration's value; bits that name no flag are carried along unchanged.
template <typename E>
requires std::is_enum_v<E>
class EnumBitfield {
public:
    constexpr EnumBitfield() noexcept = default;
    // One flag, so that a single option can be passed where a set is expected.
    constexpr EnumBitfield(E flag) noexcept : m_bits(static_cast<std::uint32_t>(flag)) {}

    [[nodiscard]] static constexpr EnumBitfield fromBits(std::uint32_t bits) noexcept {
        EnumBitfield result;
        result.m_bits = bits;
        return result;
    }

    constexpr EnumBitfield& add(E flag) noexcept {
        m_bits |= static_cast<std::uint32_t>(flag);
        return *this;
    }
    constexpr EnumBitfield& remove(E flag) noexcept {
        m_bits &= ~static_cast<std::uint32_t>(flag);
        return *this;
    }
    // True when every bit of `flag` is in the set.
    [[nodiscard]] constexpr bool has(E flag) const noexcept {
        const auto bits = static_cast<std::uint32_t>(flag);
        return (m_bits & bits) == bits;
    }
    [[nodiscard]] constexpr bool empty() const noexcept { return m_bits == 0; }
    [[nodiscard]] constexpr std::uint32_t bits() const noexcept { return m_bits; }

    [[nodiscard]] constexpr EnumBitfield operator|(E flag) const noexcept {
        return EnumBitfield(*this).add(flag);
    }
    [[nodiscard]] friend constexpr bool operator==(EnumBitfield, EnumBitfield) noexcept = default;

private:
    std::uint32_t m_bits = 0;
};

} // namespace quorin::foundation

// Gives a scoped enumeration that is used as a set of bit flags the operators |, &, ^, ~ and
// their assignments. Write it at namespace scope in the namespace of the enumeration (or of the
// class it is nested in), so that argument-dependent lookup finds the operators everywhere.
#define QUORIN_ENUM_BITFIELD(E)                                                                              \
    [[nodiscard]] constexpr E operator|(E a, E b) noexcept {                                                 \
        return static_cast<E>(::quorin::foundation::toUnderlying(a) |                                        \
                              ::quorin::foundation::toUnderlying(b));                                        \
    }                                                                                                        \
    [[nodiscard]] constexpr E operator&(E a, E b) noexcept {                                                 \
        return static_cast<E>(::quorin::foundation::toUnderlying(a) &                                        \
                              ::quorin::foundation::toUnderlying(b));                                        \
    }                                                                                                        \
    [[nodiscard]] constexpr E operator^(E a, E b) noexcept {                                                 \
        return static_cast<E>(::quorin::foundation::toUnderlying(a) ^                                        \
                              ::quorin::foundation::toUnderlying(b));                                        \
    }                                                                                                        \
    [[nodiscard]] constexpr E operator~(E a) noexcept {                                                      \
        return static_cast<E>(~::quorin::foundation::toUnderlying(a));                                       \
    }                                                                                                        \
    constexpr E& operator|=(E& a, E b) noexcept {                                                            \
        return a = a | b;                                                                                    \
    }                                                                                                        \
    constexpr E& operator&=(E& a, E b) noexcept {                                                            \
        return a = a & b;                                                                                    \
    }                                                                                                        \
    constexpr E& operator^=(E& a, E b) noexcept {                                                            \
        return a = a ^ b;                                                                                    \
    }
