#pragma once

#include <exception>
#include <type_traits>

namespace quorin::foundation {

// A hard failure named by one value of an error enumeration. It carries no message: callers
// that catch it decide by the value, and its text is the same for every value.
template <typename E>
requires std::is_enum_v<E>
class Exception : public std::exception {
public:
    explicit Exception(E value) noexcept : m_value(value) {}

    [[nodiscard]] E value() const noexcept { return m_value; }
    [[nodiscard]] const char* what() const noexcept override { return "Unknown exception"; }

private:
    E m_value;
};

} // namespace quorin::foundation
