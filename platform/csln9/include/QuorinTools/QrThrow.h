#pragma once

#include <stdexcept>
#include <string>

namespace Quorin {

// What every throw helper of the utility library raises: a runtime error carrying the message.
class XCException : public std::runtime_error {
public:
    explicit XCException(const std::string& message) : std::runtime_error(message) {}
};

// Throw helpers. The messages are printf formats; the formatted text is the exception's text.
namespace QrThrow {

[[noreturn]] void Signal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void IfNULL(const void* pointer);
void IfNULL(const void* pointer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void IfFalse(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace QrThrow
} // namespace Quorin
