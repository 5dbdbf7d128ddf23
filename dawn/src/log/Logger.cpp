#include "log/Logger.h"

#include "document/ImporterDescriptor.h"
#include "log/JournalEntry.h"

namespace quorin::dawn {

void Logger::record(const ImporterDescriptor& source, const JournalEntry& entry) {
    JournalEntry named = entry;
    named.message = source.path.filename().string() + " : " + entry.message;
    write(named);
}

} // namespace quorin::dawn
