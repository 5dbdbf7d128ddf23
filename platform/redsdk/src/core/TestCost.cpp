/*
 * Sleeps in proportion to a pixel count when RED_TEST_HOOKS is defined, and otherwise does
 * nothing.
 */
#include "core/TestCost.h"

#ifdef RED_TEST_HOOKS
#include <chrono>
#include <cstdlib>
#include <thread>
#endif

namespace RED::detail {

#ifdef RED_TEST_HOOKS
void spendTestCost(const char* variable, long long pixels) {
    const char* value = std::getenv(variable);
    if (value == nullptr) {
        return;
    }
    char* end = nullptr;
    const long long nanoseconds = std::strtoll(value, &end, 10);
    // No leading number means no delay. With 50 in the variable, 1000 pixels sleep for 50000
    // nanoseconds.
    if (end == value || nanoseconds <= 0 || pixels <= 0) {
        return;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(nanoseconds * pixels));
}
#else
void spendTestCost(const char* /*variable*/, long long /*pixels*/) {}
#endif

} // namespace RED::detail
