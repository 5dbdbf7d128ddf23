#pragma once

#include <functional>
#include <string>

namespace Quorin {

// The utility library's reporter: warnings and typed messages, formatted like printf. They go to
// the standard error stream unless a sink has been installed (tests and hosts install one).
class XCReporter {
public:
    using Sink = std::function<void(int type, const std::string& text)>;

    // Type of the messages that Warning sends to the sink.
    static constexpr int kWarning = -1;

    static void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Message(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Replaces the sink and returns the previous one; an empty sink restores the standard error.
    static Sink SetSink(Sink sink);
};

} // namespace Quorin
