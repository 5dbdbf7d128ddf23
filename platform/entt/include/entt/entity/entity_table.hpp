// The registry's entity table: one slot per index ever used. A live slot holds its entity's
// identifier; a vacant slot holds the all-ones version and, in its index bits, the next vacant
// slot of the free list (all ones at the end of the list). Vacant slots are kept in a doubly
// linked free list so that a slot can also be taken out of the middle of it, which creating an
// entity from a saved identifier does.
#pragma once

#include "entt/entity/entity.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace entt {

class entity_table {
    using traits = entt_traits<entity>;

public:
    using size_type = std::size_t;

    // The largest number of slots: index 0xFFFFF is the null index and never used.
    static constexpr size_type max_size = traits::entity_mask;

    // Number of slots, live and vacant.
    [[nodiscard]] size_type size() const noexcept { return m_slots.size(); }
    // The slots, index 0 first: a live slot's identifier, or a vacant slot's free-list link.
    [[nodiscard]] const entity* data() const noexcept { return m_slots.data(); }
    // Number of live entities.
    [[nodiscard]] size_type alive() const noexcept { return m_alive; }
    // Index of the first slot of the free list (the one the next create() takes), or 0xFFFFF
    // when the list is empty.
    [[nodiscard]] std::uint32_t free_list() const noexcept { return m_head; }

    // True when the index lies within the table and its slot holds exactly this identifier.
    [[nodiscard]] bool contains(const entity value) const noexcept {
        const std::uint32_t index = to_entity(value);
        return index < m_slots.size() && m_slots[index] == value;
    }

    // Calls func(entity) for every live entity, lowest index first.
    template <typename Func> void each(Func func) const {
        for (size_type index = 0; index < m_slots.size(); ++index) {
            const entity value = m_slots[index];
            if (!is_vacant(value)) {
                func(value);
            }
        }
    }

    // Takes the first slot of the free list with its pending version, or appends a slot with
    // version 0 when the list is empty. Throws std::length_error when the table is full.
    entity create() {
        if (m_head != traits::entity_mask) {
            const std::uint32_t index = m_head;
            unlink(index);
            return occupy(index, m_links[index].version);
        }
        if (m_slots.size() >= max_size) {
            throw std::length_error("entt: no entity identifier left");
        }
        m_slots.push_back(entity{});
        m_links.push_back(link{});
        return occupy(static_cast<std::uint32_t>(m_slots.size() - 1), 0);
    }

    // Creates the entity with the hint's identifier when its slot is available:
    // - a null index (all ones) gives create();
    // - an index beyond the table grows the table up to it; the slots in between become vacant
    //   (version 0), pushed on the free list so that the lowest of them comes first;
    // - a vacant slot is taken out of the free list and receives the hint, version included;
    // - a live slot (whatever its version) gives create().
    // A hint with the all-ones version, which no live entity may carry, receives version 0.
    entity create(const entity hint) {
        const std::uint32_t index = to_entity(hint);
        if (index == traits::entity_mask) {
            return create();
        }
        const std::uint16_t requested = to_version(hint);
        const std::uint16_t version = requested == traits::version_mask ? std::uint16_t{0} : requested;
        if (index >= m_slots.size()) {
            grow(index + size_type{1});
            unlink(index);
            return occupy(index, version);
        }
        if (!is_vacant(m_slots[index])) {
            return create();
        }
        unlink(index);
        return occupy(index, version);
    }

    // Releases a live entity: its slot becomes vacant and first on the free list, and will come
    // back with the next version (the all-ones version is skipped).
    void release(const entity value) {
        if (!contains(value)) {
            throw std::invalid_argument("entt: releasing an entity that is not alive");
        }
        const std::uint32_t index = to_entity(value);
        m_links[index].version = traits::next_version(to_version(value));
        push_front(index);
        --m_alive;
    }

    // Releases every live entity, highest index first, so that the lowest index comes first on
    // the free list afterwards.
    void release_all() {
        for (size_type index = m_slots.size(); index-- > 0;) {
            if (!is_vacant(m_slots[index])) {
                release(m_slots[index]);
            }
        }
    }

private:
    struct link {
        std::uint32_t previous = traits::entity_mask;
        std::uint16_t version = 0;
    };

    [[nodiscard]] static bool is_vacant(const entity value) noexcept {
        return to_version(value) == traits::version_mask;
    }
    [[nodiscard]] static entity vacant(const std::uint32_t next) noexcept {
        return traits::construct(next, traits::version_mask);
    }

    entity occupy(const std::uint32_t index, const std::uint16_t version) {
        m_slots[index] = traits::construct(index, version);
        m_links[index].version = version;
        ++m_alive;
        return m_slots[index];
    }

    void grow(const size_type size) {
        const size_type first = m_slots.size();
        m_slots.resize(size);
        m_links.resize(size);
        for (size_type index = size; index-- > first;) {
            m_links[index].version = 0;
            push_front(static_cast<std::uint32_t>(index));
        }
    }

    void push_front(const std::uint32_t index) {
        m_slots[index] = vacant(m_head);
        m_links[index].previous = traits::entity_mask;
        if (m_head != traits::entity_mask) {
            m_links[m_head].previous = index;
        }
        m_head = index;
    }

    void unlink(const std::uint32_t index) {
        const std::uint32_t next = to_entity(m_slots[index]);
        const std::uint32_t previous = m_links[index].previous;
        if (previous == traits::entity_mask) {
            m_head = next;
        } else {
            m_slots[previous] = vacant(next);
        }
        if (next != traits::entity_mask) {
            m_links[next].previous = previous;
        }
    }

    std::vector<entity> m_slots;
    std::vector<link> m_links;
    std::uint32_t m_head = traits::entity_mask;
    size_type m_alive = 0;
};

} // namespace entt
