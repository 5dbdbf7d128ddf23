#pragma once

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace quorin::foundation {

// A hard failure named by one value of an error enumeration. Callers that catch it decide by the
// value; the reason, when the thrower gives one, is the human-readable text of what went wrong
// (the file and the cause) that reaches the journal and the user. Without a reason its text is
// the same for every value.
template <typename E>
requires std::is_enum_v<E>
class Exception : public std::exception {
public:
    explicit Exception(E value) noexcept : m_value(value) {}
    Exception(E value, std::string reason)
        : m_value(value), m_reason(std::make_shared<const std::string>(std::move(reason))) {}

    [[nodiscard]] E value() const noexcept { return m_value; }
    [[nodiscard]] bool hasReason() const noexcept { return m_reason != nullptr; }
    [[nodiscard]] const char* what() const noexcept override {
        return m_reason ? m_reason->c_str() : "Unknown exception";
    }

private:
    E m_value;
    // Shared, so that copying the exception never throws.
    std::shared_ptr<const std::string> m_reason;
};

} // namespace quorin::foundation
