/*
 * Captures what log(), axiom(), verify() and their macros write to standard output and standard
 * error, and compares both streams with the exact text expected. A test fixes the source location
 * first, runs the logging inside captureOutput, then builds the expected line from the same
 * location and the current thread id. Logging must therefore happen on the test's own thread,
 * except in the concurrent test, which matches lines against a pattern instead.
 */
#include "foundation/diagnostics/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <latch>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace quorin::foundation {
namespace {

// What the program logger wrote to the standard output and to the standard error, which stands
// in for the debugger's channel, while `action` ran.
struct Output {
    std::string standardOutput;
    std::string debuggerOutput;
};

// GoogleTest permits one capture per stream at a time, so calls must not be nested. The action has
// to return normally, since the captures end only after it.
template <typename Action> Output captureOutput(Action&& action) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    Output output;
    output.standardOutput = testing::internal::GetCapturedStdout();
    output.debuggerOutput = testing::internal::GetCapturedStderr();
    return output;
}

// In a thread with id 4242, the arguments "LogTest.cpp", 77 and "message" give "[4242]
// LogTest.cpp:77 - message\r\n". The id is that of the caller, so call this on the thread that
// logged.
std::string expectedLine(const std::string& file, std::uint32_t line, const std::string& message) {
    std::ostringstream text;
    text << '[' << gettid() << "] " << file << ':' << line << " - " << message << "\r\n";
    return text.str();
}

// Compares the entire capture, so any extra output on either stream fails, and an empty line
// demands silence.
void expectOnBothSinks(const Output& output, const std::string& line) {
    EXPECT_EQ(output.standardOutput, line);
    EXPECT_EQ(output.debuggerOutput, line);
}

using Check = bool (*)(bool, const SourceLocation&, const char*);

TEST(Log, FailedChecksLogTheirFixedMessageOnBothSinks) {
    struct Case {
        const char* name;
        Check check;
        const char* text;
        const char* message;
    };
    // The verification message puts quotes around its text and the axiom message does not. The
    // braces row would come out changed if the text were treated as a format string.
    const Case cases[] = {
        {"axiom", axiom, "0 == code", "Failed axiom: 0 == code"},
        {"verification", verify, "singleton.get()", "Failed verification: 'singleton.get()'"},
        {"text with braces", axiom, "set{}.empty()", "Failed axiom: set{}.empty()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceLocation here = SourceLocation::current();
        // Starts as true so that the later check proves the call returned false.
        bool result = true;
        const Output output = captureOutput([&] { result = c.check(false, here, c.text); });
        EXPECT_FALSE(result);
        expectOnBothSinks(output, expectedLine("LogTest.cpp", here.line, c.message));
    }
}

TEST(Log, ChecksThatHoldLogNothing) {
    bool axiomResult = false;
    bool verifyResult = false;
    const Output output = captureOutput([&] {
        axiomResult = axiom(true, SourceLocation::current(), "0 == code");
        verifyResult = verify(true, SourceLocation::current(), "0 == code");
    });
    EXPECT_TRUE(axiomResult);
    EXPECT_TRUE(verifyResult);
    expectOnBothSinks(output, "");
}

TEST(Log, MacrosPassTheConditionTextAndTheCallersLine) {
    std::uint32_t axiomLine = 0;
    const Output output = captureOutput([&] {
        axiomLine = __LINE__ + 1;
        QUORIN_AXIOM(1 + 1 == 3);
        // A condition that holds adds no output, so the expected text contains the axiom line
        // alone. Reaching this statement also shows that a failed axiom lets the program continue.
        EXPECT_TRUE(QUORIN_VERIFY(2 > 1));
    });
    expectOnBothSinks(output, expectedLine("LogTest.cpp", axiomLine, "Failed axiom: 1 + 1 == 3"));
}

TEST(Log, MessagesAreWrittenAsGiven) {
    struct Case {
        const char* name;
        std::string message;
    };
    // An empty message still produces a full line, ending in " - \r\n".
    const Case cases[] = {
        {"plain", "Failed to initialize the render engine"},
        {"empty", ""},
        {"format braces are not expanded", "{} and {0}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SourceLocation here = SourceLocation::current();
        const Output output = captureOutput([&] { log(here, c.message); });
        expectOnBothSinks(output, expectedLine("LogTest.cpp", here.line, c.message));
    }
}

TEST(Log, ShowsOnlyTheBaseNameOfTheSourcePath) {
    struct Case {
        const char* path;
        const char* baseName;
    };
    // The name starts after the last slash or backslash, whichever comes later. On Linux
    // std::filesystem splits only at '/', so its filename() would leave the second path whole.
    const Case cases[] = {
        {"/home/builder/src/dawn/heliodon/SunPosition.cpp", "SunPosition.cpp"},
        {"C:\\src\\dawn\\heliodon\\SunPosition.cpp", "SunPosition.cpp"},
        {"C:\\src/dawn\\mixed/SunPosition.cpp", "SunPosition.cpp"},
        {"SunPosition.cpp", "SunPosition.cpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The function name in the middle does not appear in the expected line; only path and line
        // number do.
        const SourceLocation location{c.path, "quorin::dawn::sunPosition", 77};
        const Output output = captureOutput([&] { log(location, "message"); });
        expectOnBothSinks(output, expectedLine(c.baseName, 77, "message"));
    }
}

TEST(Log, ConcurrentCallersWriteWholeLines) {
    // With 25 messages each, 200 lines are due on each sink. The pattern below accepts a single
    // digit for the thread, so this count must not exceed 10.
    constexpr int threadCount = 8;
    constexpr int messagesPerThread = 25;
    const Output output = captureOutput([&] {
        std::latch start(threadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([&start, t] {
                // No thread logs until all eight have arrived, which makes overlapping writes
                // likely.
                start.arrive_and_wait();
                for (int m = 0; m < messagesPerThread; ++m) {
                    log(SourceLocation::current(),
                        "thread " + std::to_string(t) + " message " + std::to_string(m));
                }
            });
        }
        // Joining inside the action completes all writes before the capture ends, and keeps the
        // latch alive while threads use it.
        for (auto& thread : threads) {
            thread.join();
        }
    });

    const std::regex line(R"(\[\d+\] LogTest\.cpp:\d+ - thread \d message \d+)");
    for (const std::string* text : {&output.standardOutput, &output.debuggerOutput}) {
        std::istringstream lines(*text);
        int count = 0;
        // getline removes the '\n' and leaves the '\r', which is checked and popped before
        // matching. Two messages run together would break the pattern or the count. The empty
        // check comes first because back() on an empty string is undefined.
        for (std::string entry; std::getline(lines, entry, '\n'); ++count) {
            ASSERT_FALSE(entry.empty());
            ASSERT_EQ(entry.back(), '\r');
            entry.pop_back();
            EXPECT_TRUE(std::regex_match(entry, line)) << entry;
        }
        EXPECT_EQ(count, threadCount * messagesPerThread);
    }
}

} // namespace
} // namespace quorin::foundation
