#pragma once

#include <cstdint>

namespace quorin::dawn {

// Severity of a journal entry; a higher value is more severe. Written to files by name
// ("DEBUG", "INFO", "WARNING", "ERROR", "CRITICAL").
enum class LogLevel : std::uint32_t {
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
    Critical = 4,
};

} // namespace quorin::dawn
