/*
 * Records journal entries, reports warnings and errors to the attached observers, and hands out
 * the layer's services. An entry is recorded first and told afterwards, to one observer after
 * another in order of attachment. Observers join a shared list when constructed and leave it when
 * destroyed. The document and the storage manager are borrowed pointers, and asking for a service
 * that is absent throws std::logic_error.
 */
#include "system/System.h"

#include "document/ImporterDescriptor.h"
#include "log/JournalEntry.h"

#include "foundation/diagnostics/Log.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quorin::dawn {

struct System::ObserverList {
    std::vector<SystemObserver*> entries;
};

System::System(std::filesystem::path rootPath)
    : m_rootPath(std::move(rootPath)), m_observers(std::make_shared<ObserverList>()) {}

System::~System() = default;

void System::record(const ImporterDescriptor& source, const JournalEntry& entry) {
    Logger::record(source, entry);
    tell(source, entry);
}

void System::recordBlock(const ImporterDescriptor& source, std::span<const JournalEntry> entries) {
    std::vector<JournalEntry> copies;
    copies.reserve(entries.size());
    for (const JournalEntry& entry : entries) {
        // Only these copies carry the source's name; the observers below are told the original
        // entries.
        copies.push_back(named(source, entry));
    }
    writeBlock(copies);
    // Starts after the whole block is written, so that whatever an observer logs in response comes
    // after the block and not inside it.
    for (const JournalEntry& entry : entries) {
        tell(source, entry);
    }
}

void System::tell(const ImporterDescriptor& source, const JournalEntry& entry) {
    const bool isError = entry.level == LogLevel::Error || entry.level == LogLevel::Critical;
    if (!isError && entry.level != LogLevel::Warning) {
        return;
    }
    // Read the length on every step: an observer may leave the list while being told.
    const std::vector<SystemObserver*>& observers = m_observers->entries;
    for (std::size_t i = 0; i < observers.size(); ++i) {
        SystemObserver* const observer = observers[i];
        if (!isError) {
            observer->warningReported(entry, source);
            continue;
        }
        // The observer may detach during this call, so the test below compares its pointer without
        // following it.
        observer->errorRecorded(entry.code, source);
        // Unless it left the list while being told.
        if (i < observers.size() && observers[i] == observer) {
            observer->errorReported(entry, source);
        }
    }
}

void System::write(const JournalEntry& entry) {
    QUORIN_LOG(entry.toString());
}

void System::writeBlock(std::span<const JournalEntry> entries) {
    // Without this, an empty block would log an empty message.
    if (entries.empty()) {
        return;
    }
    std::string lines;
    for (const JournalEntry& entry : entries) {
        if (!lines.empty()) {
            lines += '\n';
        }
        lines += entry.toString();
    }
    QUORIN_LOG(lines);
}

void System::update(double /*seconds*/) {}

Document& System::document() const {
    if (m_document == nullptr) {
        throw std::logic_error("System: no document is attached");
    }
    return *m_document;
}

StorageManager& System::storageManager() const {
    if (m_storageManager == nullptr) {
        throw std::logic_error("System: no storage manager is attached");
    }
    return *m_storageManager;
}

QuorinIdManager& System::idManager() {
    throw std::logic_error("System: this System has no account client");
}

MediaManager& System::mediaManager() {
    throw std::logic_error("System: this System has no media manager");
}

Engine& System::engine() {
    throw std::logic_error("System: this System has no engine");
}

SystemObserver::SystemObserver(System& system) : m_list(system.m_observers) {
    auto& entries = system.m_observers->entries;
    if (std::find(entries.begin(), entries.end(), this) == entries.end()) {
        // An observer appended while an entry is being told still hears that entry, since `tell`
        // rereads the length.
        entries.push_back(this);
    }
}

SystemObserver::~SystemObserver() {
    // The lock keeps the list alive during the removal and comes back empty once the System is
    // gone.
    const std::shared_ptr<System::ObserverList> list = m_list.lock();
    if (!list) {
        return;
    }
    const auto found = std::find(list->entries.begin(), list->entries.end(), this);
    if (found != list->entries.end()) {
        list->entries.erase(found);
    }
}

} // namespace quorin::dawn
