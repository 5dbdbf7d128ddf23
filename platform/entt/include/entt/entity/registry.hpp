// The registry: the entity table plus one storage per component type, created on first use.
// Every change to a component goes through the registry, which fires the storage's signals:
// construction after the component is stored, update after it is written, destruction before
// it is removed. Listeners receive the registry and the entity.
#pragma once

#include "entt/core/type_info.hpp"
#include "entt/entity/entity.hpp"
#include "entt/entity/entity_table.hpp"
#include "entt/entity/sparse_set.hpp"
#include "entt/entity/storage.hpp"
#include "entt/entity/view.hpp"
#include "entt/signal/sigh.hpp"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace entt {

class registry {
public:
    using entity_type = entity;
    using size_type = std::size_t;
    using sink_type = sink<void(registry&, entity)>;

    registry() = default;
    registry(const registry&) = delete;
    registry& operator=(const registry&) = delete;
    registry(registry&&) noexcept = default;
    registry& operator=(registry&&) noexcept = default;
    // Destroys every storage and entity without firing any signal.
    ~registry() = default;

    // --- Entities -------------------------------------------------------------------------

    // A new entity: the first vacant slot of the free list with its pending version, or a new
    // slot with version 0. Throws std::length_error when every index is in use.
    [[nodiscard]] entity create() { return m_entities.create(); }

    // A new entity with the hint's identifier when its slot is free (see entity_table::create).
    [[nodiscard]] entity create(const entity hint) { return m_entities.create(hint); }

    // Removes every component of the entity, each with its storage's destruction signal, in the
    // order in which the storages were created, then releases the identifier: its index comes
    // back later with the next version. A listener that adds a component to the entity while it
    // is being destroyed sees it removed again. An entity that is not valid is left alone.
    void destroy(const entity value) {
        if (!valid(value)) {
            return;
        }
        remove_all(value);
        if (valid(value)) {
            m_entities.release(value);
        }
    }

    // True when the identifier is alive: its index lies within the entity table and the slot
    // holds exactly it, version included.
    [[nodiscard]] bool valid(const entity value) const noexcept { return m_entities.contains(value); }

    // The entity table: size, slots, free-list head, live entities.
    [[nodiscard]] const entity_table& entities() const noexcept { return m_entities; }

    // --- Components -----------------------------------------------------------------------

    // Adds a component built from args (value-initialized when there are none), then fires the
    // construction signal. Throws std::invalid_argument when the entity is not valid or already
    // carries the component. Returns the component as it is after the listeners ran.
    template <typename Type, typename... Args> Type& emplace(const entity value, Args&&... args) {
        if (!valid(value)) {
            throw std::invalid_argument("entt: emplace on an entity that is not valid");
        }
        basic_storage<Type>& storage = assure<Type>();
        if (storage.contains(value)) {
            throw std::invalid_argument("entt: the entity already carries the component");
        }
        storage.emplace(value, std::forward<Args>(args)...);
        storage.m_construct.publish(*this, value);
        return storage.get(value);
    }

    // replace when the entity carries the component (update signal), emplace otherwise
    // (construction signal).
    template <typename Type, typename... Args> Type& emplace_or_replace(const entity value, Args&&... args) {
        if (assure<Type>().contains(value)) {
            return replace<Type>(value, std::forward<Args>(args)...);
        }
        return emplace<Type>(value, std::forward<Args>(args)...);
    }

    // Overwrites the component with one built from args, then fires the update signal. Throws
    // std::out_of_range when the entity lacks the component.
    template <typename Type, typename... Args> Type& replace(const entity value, Args&&... args) {
        basic_storage<Type>& storage = assure<Type>();
        Type replacement = internal::make_component<Type>(std::forward<Args>(args)...);
        storage.get(value) = std::move(replacement);
        storage.m_update.publish(*this, value);
        return storage.get(value);
    }

    // Calls each function with the component, in order, then fires the update signal. With no
    // function it only fires the signal. Throws std::out_of_range when the entity lacks the
    // component.
    template <typename Type, typename... Func> Type& patch(const entity value, Func&&... func) {
        basic_storage<Type>& storage = assure<Type>();
        Type& component = storage.get(value);
        (std::forward<Func>(func)(component), ...);
        storage.m_update.publish(*this, value);
        return storage.get(value);
    }

    // Removes the listed components the entity carries, each after its destruction signal; the
    // last element of each storage moves into the hole. Returns how many were removed.
    template <typename... Type> size_type remove(const entity value) {
        static_assert(sizeof...(Type) > 0, "name at least one component");
        size_type removed = 0;
        ((removed += remove_one<Type>(value)), ...);
        return removed;
    }

    // As remove, but every listed component must be present: throws std::out_of_range, before
    // removing anything, when one is missing.
    template <typename... Type> void erase(const entity value) {
        static_assert(sizeof...(Type) > 0, "name at least one component");
        if (!all_of<Type...>(value)) {
            throw std::out_of_range("entt: erase of a component the entity lacks");
        }
        (remove_one<Type>(value), ...);
    }

    template <typename... Type> [[nodiscard]] bool all_of(const entity value) const {
        return (assure<std::remove_const_t<Type>>().contains(value) && ...);
    }
    template <typename... Type> [[nodiscard]] bool any_of(const entity value) const {
        return (assure<std::remove_const_t<Type>>().contains(value) || ...);
    }

    // One type: a reference to the component; several: a tuple of references. Throws
    // std::out_of_range when the entity lacks one of them.
    template <typename... Type> [[nodiscard]] decltype(auto) get(const entity value) {
        static_assert(sizeof...(Type) > 0, "name at least one component");
        if constexpr (sizeof...(Type) == 1) {
            return pool<Type...>().get(value);
        } else {
            return std::forward_as_tuple(pool<Type>().get(value)...);
        }
    }
    template <typename... Type> [[nodiscard]] decltype(auto) get(const entity value) const {
        static_assert(sizeof...(Type) > 0, "name at least one component");
        if constexpr (sizeof...(Type) == 1) {
            return std::as_const(assure<std::remove_const_t<Type>...>()).get(value);
        } else {
            return std::forward_as_tuple(std::as_const(assure<std::remove_const_t<Type>>()).get(value)...);
        }
    }

    // One type: a pointer to the component or null; several: a tuple of such pointers.
    template <typename... Type> [[nodiscard]] auto try_get(const entity value) {
        static_assert(sizeof...(Type) > 0, "name at least one component");
        if constexpr (sizeof...(Type) == 1) {
            return pool<Type...>().try_get(value);
        } else {
            return std::make_tuple(pool<Type>().try_get(value)...);
        }
    }
    template <typename... Type> [[nodiscard]] auto try_get(const entity value) const {
        static_assert(sizeof...(Type) > 0, "name at least one component");
        if constexpr (sizeof...(Type) == 1) {
            return std::as_const(assure<std::remove_const_t<Type>...>()).try_get(value);
        } else {
            return std::make_tuple(std::as_const(assure<std::remove_const_t<Type>>()).try_get(value)...);
        }
    }

    // Empties the storages of the listed types, one after the other, each from its last element
    // to its first, firing the destruction signal for every element. Entities stay alive.
    template <typename... Type> void clear() {
        if constexpr (sizeof...(Type) == 0) {
            clear_all();
        } else {
            (clear_one<Type>(), ...);
        }
    }

    // --- Storages, signals, views ---------------------------------------------------------

    // The storage of a component type (created when missing): packed entities in dense order,
    // components, look-ups. Elements are added and removed only through the registry.
    template <typename Type> [[nodiscard]] storage_for_t<Type>& storage() { return pool<Type>(); }
    template <typename Type> [[nodiscard]] const basic_storage<std::remove_const_t<Type>>& storage() const {
        return assure<std::remove_const_t<Type>>();
    }

    template <typename Type> [[nodiscard]] sink_type on_construct() {
        return sink_type{assure<Type>().m_construct};
    }
    template <typename Type> [[nodiscard]] sink_type on_update() {
        return sink_type{assure<Type>().m_update};
    }
    template <typename Type> [[nodiscard]] sink_type on_destroy() {
        return sink_type{assure<Type>().m_destroy};
    }

    // The entities that carry every Get and no Exclude: registry.view<A, B>(entt::exclude<C>).
    template <typename... Get, typename... Exclude>
    [[nodiscard]] basic_view<get_t<Get...>, exclude_t<Exclude...>>
    view(exclude_t<Exclude...> = exclude_t<Exclude...>{}) {
        return basic_view<get_t<Get...>, exclude_t<Exclude...>>{pool<Get>()...,
                                                                std::as_const(pool<Exclude>())...};
    }
    template <typename... Get, typename... Exclude>
    [[nodiscard]] basic_view<get_t<Get...>, exclude_t<Exclude...>>
    view(exclude_t<Exclude...> = exclude_t<Exclude...>{}) const {
        static_assert((std::is_const_v<Get> && ...), "a const registry gives views of const components");
        return basic_view<get_t<Get...>, exclude_t<Exclude...>>{
            std::as_const(assure<std::remove_const_t<Get>>())...,
            std::as_const(assure<std::remove_const_t<Exclude>>())...};
    }

private:
    struct pool_entry {
        std::unique_ptr<sparse_set> set;
        size_type (*remove)(registry&, entity) = nullptr;
    };

    // The storage of a type, created on first use. Storages live behind unique pointers, so
    // references to them stay valid while other storages are created.
    template <typename Type> basic_storage<Type>& assure() const {
        static_assert(std::is_same_v<Type, std::remove_cvref_t<Type>>, "components are plain object types");
        const size_type id = type_index<Type>::value();
        if (id >= m_pools.size()) {
            m_pools.resize(id + 1);
        }
        pool_entry& entry = m_pools[id];
        if (!entry.set) {
            m_order.reserve(m_order.size() + 1);
            entry.set = std::make_unique<basic_storage<Type>>();
            entry.remove = &registry::remove_erased<Type>;
            m_order.push_back(id);
        }
        return static_cast<basic_storage<Type>&>(*entry.set);
    }

    template <typename Type> storage_for_t<Type>& pool() { return assure<std::remove_const_t<Type>>(); }

    template <typename Type> static size_type remove_erased(registry& owner, const entity value) {
        return owner.remove_one<Type>(value);
    }

    template <typename Type> size_type remove_one(const entity value) {
        basic_storage<Type>& storage = assure<Type>();
        if (!storage.contains(value)) {
            return 0;
        }
        storage.m_destroy.publish(*this, value);
        if (storage.contains(value)) {
            storage.erase(value);
        }
        return 1;
    }

    template <typename Type> void clear_one() {
        basic_storage<Type>& storage = assure<Type>();
        while (!storage.empty()) {
            remove_one<Type>(storage.data()[storage.size() - 1]);
        }
    }

    // Removes the entity from every storage, storages in creation order, until none holds it.
    // Indices are used throughout because listeners may create storages meanwhile.
    void remove_all(const entity value) {
        for (bool removed = true; removed;) {
            removed = false;
            for (size_type pos = 0; pos < m_order.size(); ++pos) {
                const pool_entry& entry = m_pools[m_order[pos]];
                if (entry.set->contains(value)) {
                    entry.remove(*this, value);
                    removed = true;
                }
            }
        }
    }

    // Empties every storage, in creation order, each from its last element to its first, until
    // all are empty; then releases every entity.
    void clear_all() {
        for (bool removed = true; removed;) {
            removed = false;
            for (size_type pos = 0; pos < m_order.size(); ++pos) {
                for (;;) {
                    const pool_entry& entry = m_pools[m_order[pos]];
                    if (entry.set->empty()) {
                        break;
                    }
                    entry.remove(*this, entry.set->data()[entry.set->size() - 1]);
                    removed = true;
                }
            }
        }
        m_entities.release_all();
    }

    entity_table m_entities;
    mutable std::vector<pool_entry> m_pools; // indexed by type_index
    mutable std::vector<size_type> m_order;  // type indices in creation order
};

} // namespace entt
