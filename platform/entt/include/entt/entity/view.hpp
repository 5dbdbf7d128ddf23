// Views: the entities that carry every one of a list of components and none of a list of
// excluded ones. A view holds pointers to the storages; it is cheap to make and to copy.
#pragma once

#include "entt/entity/entity.hpp"
#include "entt/entity/sparse_set.hpp"
#include "entt/entity/storage.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace entt {

template <typename... Type> struct get_t { explicit constexpr get_t() = default; };

template <typename... Type> struct exclude_t { explicit constexpr exclude_t() = default; };

// The components a view leaves out: registry.view<A>(entt::exclude<B, C>).
template <typename... Type> inline constexpr exclude_t<Type...> exclude{};

template <typename, typename> class basic_view;

// Iteration is driven by the smallest of the included storages (the first listed wins a tie),
// chosen when an iteration starts, and walks its packed array from the last element to the
// first. Removing the current entity, or entities already visited, from any storage during the
// iteration is safe; entities added meanwhile to the driving storage are not visited. Other
// changes to the driving storage during an iteration never cause undefined behaviour but may
// make the iteration skip or repeat entities.
template <typename... Get, typename... Exclude> class basic_view<get_t<Get...>, exclude_t<Exclude...>> {
    static_assert(sizeof...(Get) > 0, "a view needs at least one component");

public:
    using size_type = std::size_t;

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = entity;
        using difference_type = std::ptrdiff_t;
        using pointer = const entity*;
        using reference = entity;

        iterator() noexcept = default;

        [[nodiscard]] entity operator*() const noexcept { return m_current; }

        iterator& operator++() {
            if (m_pos == 0) {
                return *this;
            }
            advance(std::min(m_pos - 1, m_driver->size()));
            return *this;
        }
        iterator operator++(int) {
            iterator previous = *this;
            ++*this;
            return previous;
        }

        [[nodiscard]] bool operator==(const iterator& other) const noexcept { return m_pos == other.m_pos; }

    private:
        friend class basic_view;

        iterator(const basic_view* view, const sparse_set* driver, const size_type remaining)
            : m_view{view}, m_driver{driver} {
            advance(remaining);
        }

        // Moves to the last accepted entity below position remaining, or to the end.
        void advance(size_type remaining) {
            while (remaining > 0) {
                --remaining;
                const entity candidate = m_driver->data()[remaining];
                if (m_view->contains(candidate)) {
                    m_pos = remaining + 1;
                    m_current = candidate;
                    return;
                }
            }
            m_pos = 0;
            m_current = null;
        }

        const basic_view* m_view = nullptr;
        const sparse_set* m_driver = nullptr;
        size_type m_pos = 0; // position of the current entity plus one; 0 at the end
        entity m_current = null;
    };

    basic_view() noexcept = default;
    basic_view(storage_for_t<Get>&... get, const storage_for_t<Exclude>&... excluded) noexcept
        : m_get{&get...}, m_exclude{&excluded...} {}

    // True when the entity carries every included component and none of the excluded ones.
    [[nodiscard]] bool contains(const entity value) const noexcept {
        const bool all =
            std::apply([value](const auto*... set) { return (set->contains(value) && ...); }, m_get);
        const bool none =
            std::apply([value](const auto*... set) { return (!set->contains(value) && ...); }, m_exclude);
        return all && none;
    }

    // An upper bound of the number of entities: the size of the smallest included storage.
    [[nodiscard]] size_type size_hint() const noexcept { return driver().size(); }

    [[nodiscard]] iterator begin() const {
        const sparse_set& set = driver();
        return iterator{this, &set, set.size()};
    }
    [[nodiscard]] iterator end() const noexcept { return iterator{}; }

    // The first entity the iteration yields, or null when the view is empty.
    [[nodiscard]] entity front() const { return *begin(); }

    // Components of an entity the view contains: one type gives a reference, several a tuple of
    // references. Without types, every included component. Throws std::out_of_range when the
    // entity lacks one of them.
    template <typename... Type> [[nodiscard]] decltype(auto) get(const entity value) const {
        if constexpr (sizeof...(Type) == 0) {
            return std::apply([value](auto*... set) { return std::forward_as_tuple(set->get(value)...); },
                              m_get);
        } else if constexpr (sizeof...(Type) == 1) {
            return (std::get<storage_for_t<Type>*>(m_get)->get(value), ...);
        } else {
            return std::forward_as_tuple(get<Type>(value)...);
        }
    }

    // Calls func for every entity of the view, in iteration order, as func(entity, components...)
    // when it accepts that, otherwise as func(components...).
    template <typename Func> void each(Func func) const {
        const sparse_set& set = driver();
        for (size_type remaining = set.size();;) {
            remaining = std::min(remaining, set.size());
            if (remaining == 0) {
                return;
            }
            --remaining;
            const entity value = set.data()[remaining];
            if (!contains(value)) {
                continue;
            }
            if constexpr (std::is_invocable_v<Func&, entity, Get&...>) {
                std::apply([&](auto*... storage) { func(value, storage->get(value)...); }, m_get);
            } else {
                std::apply([&](auto*... storage) { func(storage->get(value)...); }, m_get);
            }
        }
    }

private:
    [[nodiscard]] const sparse_set& driver() const noexcept {
        const std::array<const sparse_set*, sizeof...(Get)> sets = std::apply(
            [](const auto*... set) { return std::array<const sparse_set*, sizeof...(Get)>{set...}; }, m_get);
        return **std::min_element(sets.begin(), sets.end(), [](const sparse_set* a, const sparse_set* b) {
            return a->size() < b->size();
        });
    }

    std::tuple<storage_for_t<Get>*...> m_get{};
    std::tuple<const storage_for_t<Exclude>*...> m_exclude{};
};

} // namespace entt
