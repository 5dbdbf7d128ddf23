// The library's diagnostic print and its throw helper.
#include "QrSln/SlnDiagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace Quorin {

void debugPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Diagnostics interleave with other output of the process in the order they were made.
    std::fflush(stdout);
}

void throwRuntimeError(const char* text) {
    debugPrint("Throwing exception: (%s)\n", text);
    throw std::runtime_error(text);
}

} // namespace Quorin
