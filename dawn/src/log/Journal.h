#pragma once

#include "log/JournalEntry.h"
#include "log/Logger.h"

#include <utility>
#include <vector>

namespace quorin::dawn {

// A logger that keeps every entry it receives, in order of arrival: the journal of one import,
// shown to the user when the import ends. `Source` is what the entries are about.
template <typename Source> class Journal : public Logger {
public:
    void write(const JournalEntry& entry) override { m_entries.push_back(entry); }

    [[nodiscard]] const std::vector<JournalEntry>& entries() const { return m_entries; }
    // The entries so far, taken out: the journal keeps none of them.
    [[nodiscard]] std::vector<JournalEntry> take() { return std::exchange(m_entries, {}); }

private:
    std::vector<JournalEntry> m_entries;
};

} // namespace quorin::dawn
