/*
 * Supplies the default routes to the pure virtual write; the block forms loop over record or
 * write, so overriding either also affects its block.
 */
#include "log/Logger.h"

#include "document/ImporterDescriptor.h"
#include "log/JournalEntry.h"

namespace quorin::dawn {

JournalEntry Logger::named(const ImporterDescriptor& source, const JournalEntry& entry) {
    JournalEntry copy = entry;
    // Path "in/part.txt" and message "Loaded" give "part.txt : Loaded"; the other fields stay as
    // copied.
    copy.message = source.path.filename().string() + " : " + entry.message;
    return copy;
}

void Logger::record(const ImporterDescriptor& source, const JournalEntry& entry) {
    write(named(source, entry));
}

void Logger::recordBlock(const ImporterDescriptor& source, std::span<const JournalEntry> entries) {
    for (const JournalEntry& entry : entries) {
        record(source, entry);
    }
}

void Logger::writeBlock(std::span<const JournalEntry> entries) {
    for (const JournalEntry& entry : entries) {
        write(entry);
    }
}

} // namespace quorin::dawn
