#pragma once

#include <span>

namespace quorin::dawn {

struct ImporterDescriptor;
struct JournalEntry;

// The receiver of journal entries: the System writes them to the run's log file, an importer's
// journal keeps them in a list. Producers reach it through a LoggerFront.
class Logger {
public:
    virtual ~Logger() = default;

    // An entry about one imported file. Hands write a copy whose message begins with the file
    // name of the source's path and " : ".
    virtual void record(const ImporterDescriptor& source, const JournalEntry& entry);

    // Receives an entry as it is.
    virtual void write(const JournalEntry& entry) = 0;

    // A block of entries about one imported file, each handed to `record` in turn; a receiver
    // that writes them out may write the block at once.
    virtual void recordBlock(const ImporterDescriptor& source, std::span<const JournalEntry> entries);
    // A block of entries as they are, as `write` takes each in turn.
    virtual void writeBlock(std::span<const JournalEntry> entries);

protected:
    // The copy of an entry about `source` that `record` writes.
    [[nodiscard]] static JournalEntry named(const ImporterDescriptor& source, const JournalEntry& entry);

    Logger() = default;
    Logger(const Logger&) = default;
    Logger& operator=(const Logger&) = default;
};

} // namespace quorin::dawn
