#pragma once

#include <cstdint>
#include <source_location>
#include <string>

namespace quorin::foundation {

// Where a diagnostic comes from: the source file's path as the compiler names it, the qualified
// function and the line. Build it at the call site with SourceLocation::current() (its default
// argument captures the caller) or through the QUORIN_* macros below.
struct SourceLocation {
    const char* file = "";
    const char* function = "";
    std::uint32_t line = 0;

    [[nodiscard]] static constexpr SourceLocation
    current(const std::source_location& location = std::source_location::current()) {
        return {location.file_name(), location.function_name(), location.line()};
    }
};

// Writes one diagnostic line, "[thread] file:line - message", to the standard output and to the
// debugger's channel (the standard error here) through the process-wide program logger, which
// the first call creates. Never throws. These diagnostics are for developers; the user's journal
// and log file are a separate channel.
void log(const SourceLocation& location, const std::string& message);

// Return true at once when the condition holds; otherwise log "Failed axiom: <text>" or
// "Failed verification: '<text>'" and return false. Neither throws, aborts nor breaks into a
// debugger: callers ignore the result or use it to leave early.
bool axiom(bool condition, const SourceLocation& location, const char* text);
bool verify(bool condition, const SourceLocation& location, const char* text);

} // namespace quorin::foundation

#define QUORIN_HERE ::quorin::foundation::SourceLocation::current()
#define QUORIN_LOG(message) ::quorin::foundation::log(QUORIN_HERE, (message))
#define QUORIN_AXIOM(condition)                                                                              \
    ::quorin::foundation::axiom(static_cast<bool>(condition), QUORIN_HERE, #condition)
#define QUORIN_VERIFY(condition)                                                                             \
    ::quorin::foundation::verify(static_cast<bool>(condition), QUORIN_HERE, #condition)
