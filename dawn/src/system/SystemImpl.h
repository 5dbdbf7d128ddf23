#pragma once

#include "system/System.h"

#include <filesystem>
#include <memory>

namespace quorin::dawn {

class DocumentImpl;
class HeadlessEngine;
class LogFile;
class StorageManagerImpl;

// The System of the application. It owns, in order of construction, the run's log file, the
// storage manager, the account client, the media manager, the document and the engine; each may
// keep a pointer to those built before it, and they are destroyed in the reverse order, after the
// document's registry has been emptied while all of them still exist.
class SystemImpl final : public System {
public:
    // The System for the data directory, whose working copy lies in the system's temporary folder.
    explicit SystemImpl(const std::filesystem::path& rootPath);
    // The same with the working copy in `temporaryFolder`.
    SystemImpl(const std::filesystem::path& rootPath, const std::filesystem::path& temporaryFolder);
    ~SystemImpl() override;
    SystemImpl(const SystemImpl&) = delete;
    SystemImpl& operator=(const SystemImpl&) = delete;

    // Appends the entry's line to the run's log file.
    void write(const JournalEntry& entry) override;
    // The engine's tick when it is initialised, then the account client's and the media
    // manager's, which run whether or not the engine is up.
    void update(double seconds) override;

    [[nodiscard]] QuorinIdManager& idManager() override;
    [[nodiscard]] MediaManager& mediaManager() override;
    [[nodiscard]] Engine& engine() override;

    [[nodiscard]] DocumentImpl& documentImpl();
    [[nodiscard]] StorageManagerImpl& storageManagerImpl();
    [[nodiscard]] LogFile& logFile();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dawn
