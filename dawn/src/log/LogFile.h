#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

namespace quorin::dawn {

class SystemInfo;
struct JournalEntry;

// The run's log file: a start line, the report on the machine, one line per journal entry and a
// closing line. Each run writes its own file in a folder of the same name inside "logs/" of the
// data directory; opening a file prunes the oldest run folders so that ten entries remain there.
// A repeat of the last entry within 5 seconds rewrites that line with a higher count.
class LogFile {
public:
    // Begins every run folder's and log file's name; the pruning removes only what it begins.
    static constexpr std::string_view namePrefix = "SolvaneNox_log_";
    // How many entries the log folder keeps, the new run's folder included.
    static constexpr std::size_t keptEntries = 10;

    // Opens the file of a run starting now, on this machine. Raises std::filesystem::filesystem_error
    // when the folders cannot be made or the log folder cannot be listed; a file that cannot be
    // opened leaves a silent log.
    explicit LogFile(const std::filesystem::path& root);
    // The same for a run starting at `startTime`, reporting on `info`.
    LogFile(const std::filesystem::path& root, std::time_t startTime, SystemInfo& info);
    // Writes the closing line.
    ~LogFile();

    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Adds the entry's line, or raises the repeat count of the last line when the entry repeats it.
    void write(const JournalEntry& entry);
    // The same for each entry in turn, written out at once at the end.
    void write(std::span<const JournalEntry> entries);

    // Where this run's file lies.
    [[nodiscard]] const std::filesystem::path& filePath() const;

    // Whether a folder or file name is one of a run: the prefix, the start time
    // ("%Y-%m-%d-%H%M%S") and, for a later run of the same second, "-" and a number.
    [[nodiscard]] static bool isRunName(std::string_view name);

private:
    struct Impl;
    LogFile(const std::filesystem::path& root, std::time_t startTime, SystemInfo* info);

    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dawn
