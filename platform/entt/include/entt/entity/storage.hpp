// The storage of one component type: a sparse set of the entities that carry the component and
// the components themselves, kept in the same packed order in pages that never move, plus the construction, update and
// destruction signals of the type. Only the registry adds and removes elements, so that every
// change goes through its signals.
#pragma once

#include "entt/entity/entity.hpp"
#include "entt/entity/sparse_set.hpp"
#include "entt/signal/sigh.hpp"

#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace entt {

class registry;

namespace internal {

// The components of one storage in fixed-size pages that never move: adding a component never
// relocates the others, so a reference to a component stays valid while other entities get the
// same type (the document's observers and scripts hold such references across edits). Elements
// are constructed in place; only the last one is ever destroyed.
template <typename Type> class paged_array {
public:
    using size_type = std::size_t;
    // Elements per page: about 16 KiB of components, at least one.
    static constexpr size_type page_size = sizeof(Type) >= 16384 ? 1 : 16384 / sizeof(Type);

    paged_array() = default;
    paged_array(const paged_array&) = delete;
    paged_array& operator=(const paged_array&) = delete;
    ~paged_array() {
        while (m_size != 0) {
            pop_back();
        }
        for (Type* page : m_pages) {
            std::allocator<Type>{}.deallocate(page, page_size);
        }
    }

    [[nodiscard]] size_type size() const noexcept { return m_size; }
    [[nodiscard]] Type& operator[](const size_type pos) noexcept { return m_pages[pos / page_size][pos % page_size]; }
    [[nodiscard]] const Type& operator[](const size_type pos) const noexcept {
        return m_pages[pos / page_size][pos % page_size];
    }
    [[nodiscard]] Type& back() noexcept { return (*this)[m_size - 1]; }

    // Builds the new last element from the prvalue that `make` returns. On failure nothing has
    // changed (a page allocated for it stays, empty).
    template <typename Make> void push_back(Make&& make) {
        if (m_size / page_size == m_pages.size()) {
            m_pages.reserve(m_pages.size() + 1);
            m_pages.push_back(std::allocator<Type>{}.allocate(page_size));
        }
        ::new (static_cast<void*>(slot(m_size))) Type(std::forward<Make>(make)());
        ++m_size;
    }

    // Destroys the last element. Pages stay allocated for later elements.
    void pop_back() noexcept {
        --m_size;
        std::destroy_at(slot(m_size));
    }

private:
    [[nodiscard]] Type* slot(const size_type pos) noexcept { return m_pages[pos / page_size] + pos % page_size; }

    std::vector<Type*> m_pages;
    size_type m_size = 0;
};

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
        m_payload.push_back([&] { return internal::make_component<Type>(std::forward<Args>(args)...); });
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

    internal::paged_array<Type> m_payload;
    signal_type m_construct;
    signal_type m_update;
    signal_type m_destroy;
};

// The storage a view or a registry hands out for a possibly const-qualified component type.
template <typename Type>
using storage_for_t = std::conditional_t<std::is_const_v<Type>,
                                         const basic_storage<std::remove_const_t<Type>>, basic_storage<Type>>;

} // namespace entt
