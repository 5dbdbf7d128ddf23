#pragma once

#include "QrSln/SlnExport.h"

namespace Quorin {

// The library's two diagnostic operations. debugPrint writes printf-style text to the standard
// output as it stands (no prefix, no newline). throwRuntimeError prints
// "Throwing exception: (<text>)" and throws std::runtime_error carrying the text.
SLN_EXPORT void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] SLN_EXPORT void throwRuntimeError(const char* text);

} // namespace Quorin
