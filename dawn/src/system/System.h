#pragma once

#include "log/Logger.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace quorin::dawn {

class Document;
class Engine;
class MediaManager;
class QuorinIdManager;
class StorageManager;
class SystemObserver;

// The root of the document-and-engine layer: one per process, made by the application shell for
// the data directory with `create` and kept for the whole run. Every service of the layer is
// reached through it; the registry, in particular, reaches its document only through
// `document`. It is also the process's sink of journal entries: they go to the run's log file,
// and those of level ERROR or CRITICAL are told to the SystemObservers.
//
// A System made directly with a root path is the bare form that tools and tests use: it owns no
// service, its document and storage manager are attached by their owners, and its journal
// entries go to the program's diagnostics log.
class System : public Logger {
public:
    // The System of the application, owning its log file, storage manager, online clients,
    // document and engine. Throws std::filesystem::filesystem_error when the data directory
    // cannot be checked or made, and whatever a member's construction throws.
    [[nodiscard]] static std::unique_ptr<System> create(const std::filesystem::path& rootPath);

    explicit System(std::filesystem::path rootPath);
    // Observers still attached are not told; they stay safe to destroy afterwards.
    ~System() override;
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Writes the entry prefixed with the source's file name, then tells the observers when its
    // level is ERROR or CRITICAL.
    void record(const ImporterDescriptor& source, const JournalEntry& entry) override;
    // Writes the block as one, then tells the observers of each entry as `record` does.
    void recordBlock(const ImporterDescriptor& source, std::span<const JournalEntry> entries) override;
    // Hands the entry as it is to the journal; observers are not told.
    void write(const JournalEntry& entry) override;
    // Hands the block's lines to the journal as one message.
    void writeBlock(std::span<const JournalEntry> entries) override;

    // The data directory.
    [[nodiscard]] const std::filesystem::path& rootPath() const noexcept { return m_rootPath; }

    // One tick of the layer, with the seconds since the previous one.
    virtual void update(double seconds);

    // The open document. Throws std::logic_error when no document is attached.
    [[nodiscard]] Document& document() const;
    [[nodiscard]] bool hasDocument() const noexcept { return m_document != nullptr; }

    // Makes `document` the open document; the System does not own it.
    void attachDocument(Document& document) noexcept { m_document = &document; }
    void detachDocument() noexcept { m_document = nullptr; }

    // The storage manager of the process, through which the document's parts reach the project.
    // Throws std::logic_error when none is attached.
    [[nodiscard]] StorageManager& storageManager() const;
    [[nodiscard]] bool hasStorageManager() const noexcept { return m_storageManager != nullptr; }

    // Makes `manager` the storage manager; the System does not own it.
    void attachStorageManager(StorageManager& manager) noexcept { m_storageManager = &manager; }
    void detachStorageManager() noexcept { m_storageManager = nullptr; }

    // The online account client, the media manager and the engine. The bare System has none and
    // throws std::logic_error.
    [[nodiscard]] virtual QuorinIdManager& idManager();
    [[nodiscard]] virtual MediaManager& mediaManager();
    [[nodiscard]] virtual Engine& engine();

private:
    friend class SystemObserver;
    struct ObserverList;

    // Tells the observers of an entry of level WARNING, ERROR or CRITICAL.
    void tell(const ImporterDescriptor& source, const JournalEntry& entry);

    std::filesystem::path m_rootPath;
    Document* m_document = nullptr;
    StorageManager* m_storageManager = nullptr;
    // Shared with the observers, which hold it weakly, so that an observer outliving the System
    // finds it gone instead of touching freed memory.
    std::shared_ptr<ObserverList> m_observers;
};

// Told of every journal entry of level WARNING, ERROR or CRITICAL that the System records. An observer
// attaches to one System when constructed (once, in order of attachment) and detaches when
// destroyed; destroying it after its System is safe.
class SystemObserver {
public:
    explicit SystemObserver(System& system);
    SystemObserver(const SystemObserver&) = delete;
    SystemObserver& operator=(const SystemObserver&) = delete;

    // An entry of level ERROR or CRITICAL with `code` was recorded about `source`.
    virtual void errorRecorded(std::uint32_t /*code*/, const ImporterDescriptor& /*source*/) {}
    // The same entry in full, told right after errorRecorded: its level, code and message as its
    // producer made it (without the source's file name in front), the reason a user reads.
    virtual void errorReported(const JournalEntry& /*entry*/, const ImporterDescriptor& /*source*/) {}
    // An entry of level WARNING recorded about `source`, such as what an import left out.
    virtual void warningReported(const JournalEntry& /*entry*/, const ImporterDescriptor& /*source*/) {}

protected:
    ~SystemObserver();

private:
    std::weak_ptr<System::ObserverList> m_list;
};

} // namespace quorin::dawn
