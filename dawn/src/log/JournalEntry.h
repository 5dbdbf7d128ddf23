#pragma once

#include "log/LogLevel.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace quorin::dawn {

// One notable event of the document layer's work, as the user's journal keeps it: its level and
// code, the name and category of its source, the message and the local time it was made. The log
// file stores each entry as one text line and reads the last line back to merge quick repeats.
struct JournalEntry {
    // Stamps the entry with the current local time and a repeat count of 1. Line feeds and
    // carriage returns of the message become spaces, so that the entry stays one line.
    JournalEntry(std::uint32_t code, LogLevel level, const std::string& name, const std::string& category,
                 const std::string& message);

    // The text line: time, level name, "[name]", "[category]", count with "x", message. The code
    // is not part of it.
    [[nodiscard]] std::string toString() const;

    // The time text read back as local standard time; -1 when the text is not such a time.
    [[nodiscard]] std::time_t parseTime() const;

    // Fills everything but the code of `entry` from a text line made by toString. Throws
    // std::out_of_range for a line of fewer than six words or without anything after the count,
    // std::invalid_argument or std::out_of_range for a count that is not a 32-bit number.
    static void parseJournalLine(JournalEntry& entry, const std::string& line);

    // "DEBUG", "INFO", "WARNING", "ERROR" or "CRITICAL"; "INFO" for a level without a name.
    [[nodiscard]] static std::string logLevelName(int level);

    // The format of `time`: day/month/year and the 24-hour clock, 19 characters.
    static constexpr const char* timeFormat = "%d/%m/%Y %H:%M:%S";

    std::uint32_t code;
    LogLevel level;
    std::string name;
    std::string category;
    std::string message;
    std::string time;
    std::int32_t count = 1;
    // The file the entry is about, by the name its source gives it, where the interface names it
    // to the user (a file an import left out); empty otherwise. Not part of the text line.
    std::string subject;
};

} // namespace quorin::dawn
