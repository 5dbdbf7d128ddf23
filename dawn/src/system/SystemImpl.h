#pragma once

#include "online/OnlineConfiguration.h"
#include "system/System.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace quorin::dawn {

class DocumentImpl;
class Engine;
class LogFile;
class StorageManagerImpl;

// The System of the application. It owns, in order of construction, the run's log file, the
// storage manager, the account client, the media manager, the document and the engine; each may
// keep a pointer to those built before it, and they are destroyed in the reverse order, after the
// document's registry has been emptied while all of them still exist.
class SystemImpl final : public System {
public:
    // Makes the engine of the System's document, last of the members.
    using EngineFactory = std::function<std::unique_ptr<Engine>(System& system, DocumentImpl& document)>;

    // The rendering engine with the engine-wide script state: the application's engine.
    [[nodiscard]] static std::unique_ptr<Engine> makeRenderingEngine(System& system, DocumentImpl& document);
    // The engine that renders nothing and has no script state, for tools and tests that run
    // without a display.
    [[nodiscard]] static std::unique_ptr<Engine> makeHeadlessEngine(System& system, DocumentImpl& document);
    // The same with the engine-wide script state: scripts, step tasks and entity scripts run
    // without a display.
    [[nodiscard]] static std::unique_ptr<Engine> makeScriptingHeadlessEngine(System& system,
                                                                             DocumentImpl& document);

    // The System for the data directory, whose working copy lies in the system's temporary folder.
    explicit SystemImpl(const std::filesystem::path& rootPath);
    // The same with the working copy in `temporaryFolder`, the engine that `makeEngine` makes
    // (tools and tests without a display pass an engine that renders nothing) and the online
    // services' configuration (by default the one of the data directory, OnlineConfiguration::load;
    // a file that cannot be used is reported in the log and the defaults serve).
    SystemImpl(const std::filesystem::path& rootPath, const std::filesystem::path& temporaryFolder,
               const EngineFactory& makeEngine = &SystemImpl::makeRenderingEngine,
               std::optional<OnlineConfiguration> online = std::nullopt);
    ~SystemImpl() override;
    SystemImpl(const SystemImpl&) = delete;
    SystemImpl& operator=(const SystemImpl&) = delete;

    // Appends the entry's line to the run's log file.
    void write(const JournalEntry& entry) override;
    // Appends the block's lines to the run's log file in one write.
    void writeBlock(std::span<const JournalEntry> entries) override;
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
