// Process-wide dense indices for types, without RTTI: each type draws the next number the first
// time it asks, and keeps it in a function-local static, so later look-ups are one load.
#pragma once

#include <atomic>
#include <cstddef>

namespace entt {

namespace internal {
[[nodiscard]] inline std::size_t next_type_index() noexcept {
    static std::atomic<std::size_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed);
}
} // namespace internal

// `type_index<T>::value()`: a small number unique to T within the process. Callers strip
// const and references first; `T` and `const T` would otherwise get different numbers.
template <typename Type> struct type_index {
    [[nodiscard]] static std::size_t value() noexcept {
        static const std::size_t index = internal::next_type_index();
        return index;
    }
};

} // namespace entt
