#include "system/SystemImpl.h"

#include "document/DocumentImpl.h"
#include "document/Registry.h"
#include "engine/EngineImpl.h"
#include "engine/HeadlessEngine.h"
#include "io/StorageManagerImpl.h"
#include "log/JournalEntry.h"
#include "log/LogFile.h"
#include "online/MediaManagerImpl.h"
#include "online/QuorinIdManagerImpl.h"
#include "script/LuaEngineImpl.h"

#include <stdexcept>
#include <system_error>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;

// Makes the data directory with its missing parents; an existing path is accepted whatever it is.
void ensureDataDirectory(const fs::path& rootPath) {
    std::error_code error;
    const fs::file_status status = fs::status(rootPath, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw fs::filesystem_error("exists", rootPath, error);
    }
    if (fs::exists(status)) {
        return;
    }
    fs::create_directories(rootPath, error);
    if (error) {
        throw fs::filesystem_error("create_directories", rootPath, error);
    }
}

// The configuration of the data directory; the defaults, and the reason in `problem`, when its
// file cannot be used.
OnlineConfiguration onlineConfigurationOf(const fs::path& rootPath, std::string& problem) {
    try {
        return OnlineConfiguration::load(rootPath);
    } catch (const std::exception& error) {
        problem = error.what();
        return OnlineConfiguration::defaults();
    }
}

} // namespace

struct SystemImpl::Impl {
    Impl(System& system, const fs::path& root, const fs::path& temporaryFolder,
         const EngineFactory& makeEngine, OnlineConfiguration online)
        : rootPath(root), logFile(rootPath),
          storageManager(temporaryFolder,
                         [&system](std::uint32_t parts, std::uint32_t state) {
                             if (system.hasDocument()) {
                                 system.document().setPartState(parts, state);
                             }
                         }),
          idManager(system, rootPath, online), mediaManager(system, idManager, rootPath, std::move(online)),
          document(attachedStorage(system, storageManager), storageManager),
          engine(makeEngine(attachedDocument(system, document), document)) {
        if (!engine) {
            throw std::invalid_argument("The System needs an engine");
        }
    }

    // The storage manager and the document are attached as they are built, so that the members
    // built after them reach them through the System.
    static System& attachedStorage(System& system, StorageManagerImpl& manager) {
        system.attachStorageManager(manager);
        return system;
    }
    static System& attachedDocument(System& system, DocumentImpl& document) {
        system.attachDocument(document);
        return system;
    }

    fs::path rootPath;
    LogFile logFile;
    StorageManagerImpl storageManager;
    QuorinIdManagerImpl idManager;
    MediaManagerImpl mediaManager;
    DocumentImpl document;
    std::unique_ptr<Engine> engine;
};

std::unique_ptr<Engine> SystemImpl::makeRenderingEngine(System& system, DocumentImpl& document) {
    return std::make_unique<EngineImpl>(system, document, document, std::make_unique<LuaEngineImpl>());
}

std::unique_ptr<Engine> SystemImpl::makeHeadlessEngine(System& system, DocumentImpl& document) {
    return std::make_unique<HeadlessEngine>(system, document, document);
}

std::unique_ptr<Engine> SystemImpl::makeScriptingHeadlessEngine(System& system, DocumentImpl& document) {
    return std::make_unique<HeadlessEngine>(system, document, document, std::make_unique<LuaEngineImpl>());
}

std::unique_ptr<System> System::create(const std::filesystem::path& rootPath) {
    return std::make_unique<SystemImpl>(rootPath);
}

SystemImpl::SystemImpl(const std::filesystem::path& rootPath)
    : SystemImpl(rootPath, fs::temp_directory_path()) {}

SystemImpl::SystemImpl(const std::filesystem::path& rootPath, const std::filesystem::path& temporaryFolder,
                       const EngineFactory& makeEngine, std::optional<OnlineConfiguration> online)
    : System(rootPath) {
    std::string onlineProblem;
    OnlineConfiguration onlineConfiguration =
        online ? std::move(*online) : onlineConfigurationOf(rootPath, onlineProblem);
    // A member that throws leaves the System as it was before it: nothing stays attached.
    try {
        m_impl = std::make_unique<Impl>(*this, rootPath, temporaryFolder, makeEngine,
                                        std::move(onlineConfiguration));
        if (!onlineProblem.empty()) {
            write(JournalEntry(0, LogLevel::Error, "dawn", "id", onlineProblem + "; the defaults serve"));
        }
    } catch (...) {
        detachDocument();
        detachStorageManager();
        throw;
    }
    ensureDataDirectory(rootPath);
    m_impl->idManager.requestConfig();
}

SystemImpl::~SystemImpl() {
    m_impl->document.registry().clear();
    // Nothing reaches the members through the System while they go, in reverse order: a late
    // report of the storage manager finds no document instead of a destroyed one.
    detachDocument();
    detachStorageManager();
    // The members go while m_impl still points at them, so that one that logs as it goes (the
    // account client ending a request in flight) still reaches the log file, which goes last.
    std::default_delete<Impl>()(m_impl.get());
    static_cast<void>(m_impl.release());
}

void SystemImpl::write(const JournalEntry& entry) {
    m_impl->logFile.write(entry);
}

void SystemImpl::writeBlock(std::span<const JournalEntry> entries) {
    m_impl->logFile.write(entries);
}

void SystemImpl::update(double seconds) {
    if (m_impl->engine->isInitialized()) {
        m_impl->engine->update(seconds);
    }
    m_impl->idManager.update();
    static_cast<void>(m_impl->mediaManager.update());
}

QuorinIdManager& SystemImpl::idManager() {
    return m_impl->idManager;
}

MediaManager& SystemImpl::mediaManager() {
    return m_impl->mediaManager;
}

Engine& SystemImpl::engine() {
    return *m_impl->engine;
}

DocumentImpl& SystemImpl::documentImpl() {
    return m_impl->document;
}

StorageManagerImpl& SystemImpl::storageManagerImpl() {
    return m_impl->storageManager;
}

LogFile& SystemImpl::logFile() {
    return m_impl->logFile;
}

} // namespace quorin::dawn
