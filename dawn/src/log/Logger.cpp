#include "log/Logger.h"

#include "document/ImporterDescriptor.h"
#include "log/JournalEntry.h"

#include <vector>

namespace quorin::dawn {

namespace {

JournalEntry named(const ImporterDescriptor& source, const JournalEntry& entry) {
    JournalEntry copy = entry;
    copy.message = source.path.filename().string() + " : " + entry.message;
    return copy;
}

} // namespace

void Logger::record(const ImporterDescriptor& source, const JournalEntry& entry) {
    write(named(source, entry));
}

void Logger::recordBlock(const ImporterDescriptor& source, std::span<const JournalEntry> entries) {
    std::vector<JournalEntry> copies;
    copies.reserve(entries.size());
    for (const JournalEntry& entry : entries) {
        copies.push_back(named(source, entry));
    }
    writeBlock(copies);
}

void Logger::writeBlock(std::span<const JournalEntry> entries) {
    for (const JournalEntry& entry : entries) {
        write(entry);
    }
}

} // namespace quorin::dawn
