#pragma once

#include "log/LogLevel.h"

#include <string>
#include <string_view>

namespace quorin::dawn {

// The name of a journal level as journal lines show it; a level without a name is shown as
// "INFO", the name of LogLevel::Info.
[[nodiscard]] std::string logLevelName(LogLevel level);
// The level of a name (exact, case-sensitive); LogLevel::Info for any other text.
[[nodiscard]] LogLevel logLevelFromName(std::string_view name);

} // namespace quorin::dawn
