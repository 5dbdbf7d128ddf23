#pragma once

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
