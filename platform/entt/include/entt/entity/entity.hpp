// Entity identifiers: a 32-bit value whose low 20 bits index the registry's entity table and
// whose high 12 bits count how often that slot has been reused (the version).
#pragma once

#include <cstdint>

namespace entt {

// An entity identifier. Its value is meaningful only to the registry that made it.
enum class entity : std::uint32_t {};

template <typename> struct entt_traits;

// Layout of `entt::entity`: 20 index bits, 12 version bits.
template <> struct entt_traits<entity> {
    using value_type = entity;
    using entity_type = std::uint32_t;
    using version_type = std::uint16_t;

    static constexpr entity_type entity_mask = 0xFFFFFu;
    static constexpr entity_type version_mask = 0xFFFu;
    static constexpr int entity_shift = 20;

    [[nodiscard]] static constexpr entity_type to_integral(const value_type value) noexcept {
        return static_cast<entity_type>(value);
    }
    [[nodiscard]] static constexpr entity_type to_entity(const value_type value) noexcept {
        return to_integral(value) & entity_mask;
    }
    [[nodiscard]] static constexpr version_type to_version(const value_type value) noexcept {
        return static_cast<version_type>(to_integral(value) >> entity_shift);
    }
    // The identifier with this index and version; extra bits of either are dropped.
    [[nodiscard]] static constexpr value_type construct(const entity_type index,
                                                        const entity_type version) noexcept {
        return value_type{(index & entity_mask) | ((version & version_mask) << entity_shift)};
    }
    // The version a slot gets when its entity is released: one more, never the all-ones
    // version, which marks a vacant slot.
    [[nodiscard]] static constexpr version_type next_version(const version_type version) noexcept {
        const auto next = static_cast<version_type>((version + 1u) & version_mask);
        return next == version_mask ? version_type{0} : next;
    }
};

// The whole 32-bit value.
[[nodiscard]] constexpr std::uint32_t to_integral(const entity value) noexcept {
    return entt_traits<entity>::to_integral(value);
}
// The index part (low 20 bits).
[[nodiscard]] constexpr std::uint32_t to_entity(const entity value) noexcept {
    return entt_traits<entity>::to_entity(value);
}
// The version part (high 12 bits).
[[nodiscard]] constexpr std::uint16_t to_version(const entity value) noexcept {
    return entt_traits<entity>::to_version(value);
}

// The null entity: all 32 bits set. An entity compares equal to it when its index part is all
// ones, whatever its version, so a field holding any such value counts as unset.
struct null_t {
    [[nodiscard]] constexpr operator entity() const noexcept { return entity{0xFFFFFFFFu}; }
    [[nodiscard]] constexpr bool operator==(null_t) const noexcept { return true; }
    [[nodiscard]] friend constexpr bool operator==(const null_t, const entity value) noexcept {
        return to_entity(value) == entt_traits<entity>::entity_mask;
    }
};
inline constexpr null_t null{};

// The tombstone: an entity compares equal to it when its version part is all ones, the version
// that marks a vacant slot and that no live entity ever carries.
struct tombstone_t {
    [[nodiscard]] constexpr operator entity() const noexcept { return entity{0xFFFFFFFFu}; }
    [[nodiscard]] constexpr bool operator==(tombstone_t) const noexcept { return true; }
    [[nodiscard]] friend constexpr bool operator==(const tombstone_t, const entity value) noexcept {
        return to_version(value) == entt_traits<entity>::version_mask;
    }
};
inline constexpr tombstone_t tombstone{};

} // namespace entt
