/*
 * Converts levels to names and back through one constant table, so both directions share the same
 * pairs.
 */
#include "log/LogLevelNames.h"

#include "document/NameTable.h"

namespace quorin::dawn {
namespace {

constexpr NamedValue<LogLevel> kLevelNames[] = {
    {LogLevel::Debug, "DEBUG"}, {LogLevel::Info, "INFO"},         {LogLevel::Warning, "WARNING"},
    {LogLevel::Error, "ERROR"}, {LogLevel::Critical, "CRITICAL"},
};
// The last two arguments are the fallbacks: Info for an unknown name, "INFO" for an unlisted
// level.
constexpr NameTable<LogLevel> kLevelTable{kLevelNames, LogLevel::Info, "INFO"};

} // namespace

std::string logLevelName(LogLevel level) {
    return kLevelTable.toString(level);
}

LogLevel logLevelFromName(std::string_view name) {
    return kLevelTable.fromString(name);
}

} // namespace quorin::dawn
