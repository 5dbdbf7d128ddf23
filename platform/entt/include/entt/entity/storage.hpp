// The storage of one component type: a sparse set of the entities that carry the component and
// the components themselves, kept in the same packed order, plus the construction, update and
// destruction signals of the type. Only the registry adds and removes elements, so that every
// change goes through its signals.
#pragma once

#include "entt/entity/entity.hpp"
#include "entt/entity/sparse_set.hpp"
#include "entt/signal/sigh.hpp"

#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace entt {

class registry;

namespace internal {
// Builds a component from arguments: aggregates from braces (unless a constructor fits the
// arguments), other types from parentheses. No arguments value-initializes.
template <typename Type, typename... Args> [[nodiscard]] Type make_component(Args&&... args) {
    if constexpr (std::is_aggregate_v<Type> && !std::is_constructible_v<Type, Args...>) {
        return Type{std::forward<Args>(args)...};
    } else {
        return Type(std::forward<Args>(args)...);
    }
}
} // namespace internal

template <typename Type> class basic_storage final : public sparse_set {
    static_assert(std::is_same_v<Type, std::remove_cvref_t<Type>>, "components are plain object types");
    static_assert(std::is_move_constructible_v<Type> && std::is_move_assignable_v<Type>,
                  "components must be movable");
    static_assert(!std::is_same_v<Type, bool>, "bool components would be packed bits");

public:
    using value_type = Type;
    using signal_type = sigh<void(registry&, entity)>;

    // The component of the entity; throws std::out_of_range when the entity lacks it.
    [[nodiscard]] Type& get(const entity value) { return m_payload[index(value)]; }
    [[nodiscard]] const Type& get(const entity value) const { return m_payload[index(value)]; }

    // The component of the entity, or null when the entity lacks it.
    [[nodiscard]] Type* try_get(const entity value) noexcept {
        const size_type pos = position(value);
        return pos == npos ? nullptr : &m_payload[pos];
    }
    [[nodiscard]] const Type* try_get(const entity value) const noexcept {
        const size_type pos = position(value);
        return pos == npos ? nullptr : &m_payload[pos];
    }

private:
    friend class registry;

    // Appends the entity with its component. On failure nothing has changed.
    template <typename... Args> void emplace(const entity value, Args&&... args) {
        m_payload.push_back(internal::make_component<Type>(std::forward<Args>(args)...));
        try {
            push(value);
        } catch (...) {
            m_payload.pop_back();
            throw;
        }
    }

    // Removes the entity and its component; the last element moves into the hole.
    void erase(const entity value) {
        const size_type pos = index(value);
        if (pos + 1 != m_payload.size()) {
            m_payload[pos] = std::move(m_payload.back());
        }
        m_payload.pop_back();
        swap_and_pop(pos);
    }

    std::vector<Type> m_payload;
    signal_type m_construct;
    signal_type m_update;
    signal_type m_destroy;
};

// The storage a view or a registry hands out for a possibly const-qualified component type.
template <typename Type>
using storage_for_t = std::conditional_t<std::is_const_v<Type>,
                                         const basic_storage<std::remove_const_t<Type>>, basic_storage<Type>>;

} // namespace entt
