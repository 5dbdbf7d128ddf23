// A sparse set of entities: a packed (dense) array of the entities it holds, and a sparse array,
// paged, that maps an entity's index to its position in the packed array. Adding, removing and
// finding an entity are constant time; walking the packed array touches only held entities.
#pragma once

#include "entt/entity/entity.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace entt {

// The entity part of every component storage. Removal is swap-and-pop: the last entity of the
// packed array moves into the hole, so packed order is insertion order only until something
// is removed.
class sparse_set {
public:
    using size_type = std::size_t;
    using iterator = const entity*;
    using reverse_iterator = std::reverse_iterator<iterator>;

    sparse_set() = default;
    sparse_set(const sparse_set&) = delete;
    sparse_set& operator=(const sparse_set&) = delete;
    sparse_set(sparse_set&&) noexcept = default;
    sparse_set& operator=(sparse_set&&) noexcept = default;
    virtual ~sparse_set() = default;

    // True when the set holds exactly this identifier (index and version).
    [[nodiscard]] bool contains(const entity value) const noexcept { return position(value) != npos; }

    // Position of the entity in the packed array; throws std::out_of_range when it is absent.
    [[nodiscard]] size_type index(const entity value) const {
        const size_type pos = position(value);
        if (pos == npos) {
            throw std::out_of_range("entt: entity not in the set");
        }
        return pos;
    }

    [[nodiscard]] size_type size() const noexcept { return m_packed.size(); }
    [[nodiscard]] bool empty() const noexcept { return m_packed.empty(); }

    // The packed array, in dense order: data()[0] is the first element, data()[size() - 1] the
    // last.
    [[nodiscard]] const entity* data() const noexcept { return m_packed.data(); }

    // Dense order, first element first.
    [[nodiscard]] iterator begin() const noexcept { return m_packed.data(); }
    [[nodiscard]] iterator end() const noexcept { return m_packed.data() + m_packed.size(); }
    // Reverse dense order, last element first.
    [[nodiscard]] reverse_iterator rbegin() const noexcept { return reverse_iterator{end()}; }
    [[nodiscard]] reverse_iterator rend() const noexcept { return reverse_iterator{begin()}; }

protected:
    static constexpr size_type npos = static_cast<size_type>(-1);

    // Position of the entity in the packed array, npos when absent.
    [[nodiscard]] size_type position(const entity value) const noexcept {
        const std::uint32_t* slot = find_slot(to_entity(value));
        if (slot == nullptr || *slot == absent || m_packed[*slot] != value) {
            return npos;
        }
        return *slot;
    }

    // Appends the entity to the packed array. The caller makes sure it is absent.
    void push(const entity value) {
        std::uint32_t& slot = assure_slot(to_entity(value));
        m_packed.push_back(value);
        slot = static_cast<std::uint32_t>(m_packed.size() - 1);
    }

    // Removes the entity at pos: the last entity moves into its place.
    void swap_and_pop(const size_type pos) noexcept {
        const entity removed = m_packed[pos];
        const entity last = m_packed.back();
        m_packed[pos] = last;
        *find_slot(to_entity(last)) = static_cast<std::uint32_t>(pos);
        *find_slot(to_entity(removed)) = absent;
        m_packed.pop_back();
    }

private:
    static constexpr size_type page_size = 4096;
    static constexpr std::uint32_t absent = 0xFFFFFFFFu;

    [[nodiscard]] const std::uint32_t* find_slot(const std::uint32_t index) const noexcept {
        const size_type page = index / page_size;
        if (page >= m_sparse.size() || !m_sparse[page]) {
            return nullptr;
        }
        return &m_sparse[page][index % page_size];
    }
    [[nodiscard]] std::uint32_t* find_slot(const std::uint32_t index) noexcept {
        return const_cast<std::uint32_t*>(std::as_const(*this).find_slot(index));
    }

    std::uint32_t& assure_slot(const std::uint32_t index) {
        const size_type page = index / page_size;
        if (page >= m_sparse.size()) {
            m_sparse.resize(page + 1);
        }
        if (!m_sparse[page]) {
            m_sparse[page] = std::make_unique_for_overwrite<std::uint32_t[]>(page_size);
            std::fill_n(m_sparse[page].get(), page_size, absent);
        }
        return m_sparse[page][index % page_size];
    }

    std::vector<std::unique_ptr<std::uint32_t[]>> m_sparse;
    std::vector<entity> m_packed;
};

} // namespace entt
