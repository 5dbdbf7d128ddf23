#include "document/DocumentImpl.h"

#include "asset/AssetLibraryImpl.h"
#include "document/BroadcastObserver.h"
#include "document/CleanProject.h"
#include "document/ImporterObserverHandler.h"
#include "document/MetadataImpl.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "document/SelectionManagerImpl.h"
#include "document/Uri.h"
#include "document/components/StateMarkers.h"
#include "document/observers/DocumentObserver.h"
#include "io/RegistrySnapshot.h"
#include "io/SqlStorage.h"
#include "io/StorageManagerImpl.h"
#include "log/LoggerFront.h"
#include "system/System.h"

#include "foundation/task/TaskList.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

using foundation::SyncTask;
using foundation::Task;
using Code = Task::Code;

constexpr Task::Policy kDeferred = Task::Policy::Deferred;
constexpr Task::Policy kAsync = Task::Policy::Async;

// The document's name for a project file: the file's stem as narrow text.
std::string documentNameOf(const std::filesystem::path& path) {
    return path.stem().string();
}

// What a storage manager error without a reason of its own means to a user.
std::string describe(StorageManager::Error error) {
    switch (error) {
    case StorageManager::Error::CopyFailed:
        return "the project file could not be written";
    case StorageManager::Error::NoVersion:
        return "the file is not a project file (it has no version)";
    case StorageManager::Error::VersionTooNew:
        return "the file was written by a newer version of the program";
    case StorageManager::Error::ChangedOnDisk:
        return StorageManager::changedOnDisk;
    case StorageManager::Error::Cancelled:
        return StorageManager::saveCancelled;
    case StorageManager::Error::ProjectUnavailable:
        break;
    }
    return "the project file cannot be opened";
}

// The text of the exception being handled, as a user may read it.
std::string describeCurrentException() {
    try {
        throw;
    } catch (const StorageManager::Exception& exception) {
        return exception.hasReason() ? exception.what() : describe(exception.value());
    } catch (const Storage::Exception& exception) {
        return exception.hasReason() ? exception.what() : "the project's storage failed";
    } catch (const std::exception& exception) {
        return exception.what();
    } catch (...) {
        return "an unknown failure";
    }
}

} // namespace

// Counts the seconds of the engine's ticks towards the next auto-save.
struct AutoSaveTimer {
    bool enabled = false;
    std::int32_t intervalMinutes = 5;
    double elapsedSeconds = 0.0;

    // Advances the count; true, starting it again, once it exceeds the interval.
    bool due(double seconds) {
        if (!enabled) {
            return false;
        }
        elapsedSeconds += seconds;
        if (elapsedSeconds / 60.0 > static_cast<double>(intervalMinutes)) {
            elapsedSeconds = 0.0;
            return true;
        }
        return false;
    }
};

// What the tasks of one load share: whether reading a part failed, so that the waiting task
// stops waiting and the last task reports the failure instead of the load.
struct DocumentImpl::LoadOutcome {
    std::atomic<bool> failed{false};
    // Why the load failed; written and read on the thread that polls the tasks only.
    std::string reason;
    // What a load that succeeded could not read and left out, in words for the user; on the
    // polling thread only.
    std::vector<std::string> leftOut;
};

namespace {

void addLeftOut(std::vector<std::string>& leftOut, std::string text) {
    if (std::find(leftOut.begin(), leftOut.end(), text) == leftOut.end()) {
        leftOut.push_back(std::move(text));
    }
}

const char* const selectionLeftOut = "The selection could not be read and is not restored.";

// The imports' records that could not be read stay in the project as they are; what they brought
// in is missing until a version that reads them opens the project.
void addUnreadImports(std::vector<std::string>& leftOut, const ImporterDatabase::Unread& unread) {
    if (unread.list) {
        addLeftOut(leftOut, "The list of imported files could not be read: nothing imported is shown. "
                            "The list is kept in the project as it is.");
    } else if (unread.imports == 1) {
        addLeftOut(leftOut, "The record of 1 imported file could not be read: what it brought in is "
                            "missing. The record is kept in the project as it is.");
    } else if (unread.imports > 1) {
        addLeftOut(leftOut, "The records of " + std::to_string(unread.imports) +
                                " imported files could not be read: what they brought in is missing. "
                                "The records are kept in the project as they are.");
    }
}

} // namespace

struct DocumentImpl::Impl {
    Impl(System& system, DocumentImpl& document, StorageManagerImpl& storage)
        : logger(system, "dawn", "document", LogLevel::Info), registry(system), selectionManager(system),
          broadcast(document), assetLibrary(system, document, storage), importerHandler(document, assetLibrary),
          cleanProject(document, assetLibrary), storageManager(&storage) {}

    LoggerFront logger;
    Registry registry;
    SelectionManagerImpl selectionManager;
    BroadcastObserver broadcast;
    AssetLibraryImpl assetLibrary;
    ImporterObserverHandler importerHandler;
    CleanProject cleanProject;
    std::string name;
    AutoSaveTimer autoSave;
    MetadataImpl metadata;
    StorageManagerImpl* storageManager;
    // Why the last save, Save As or auto-save that failed did, and whether the latest auto-save
    // failed (the user has then been told, and is not told again until one succeeds).
    std::string lastSaveFailure;
    bool autoSaveFailing = false;
    // Set while a save runs (its file work may keep the event loop turning meanwhile).
    bool saving = false;
    // Why the working copy could not take the document's parts at the last attempt, in words
    // that name the temporary folder; empty when it could.
    std::string workingCopyFailure;
    foundation::TaskList tasks;
    bool ready = false;
    // Whether a replacement of the content (a new document, an open, a backup reload) was asked
    // for and has not ended yet, and whether content was made since it told `clearing`.
    bool replacing = false;
    bool madeWhileReplacing = false;
    // The readiness table and the number of the latest replacement asked for, read by the
    // waiting task of a load on a worker thread. Each replacement takes the next number; the
    // tasks of an earlier one end without touching anything once a later one was asked for.
    mutable std::mutex partMutex;
    std::uint64_t replacement = 0;
    std::map<std::uint32_t, std::uint32_t> partStates{{assetPart, stateIdle},
                                                      {selectionPart, stateIdle},
                                                      {registryPart, stateIdle},
                                                      {storagePart, stateIdle}};
};

DocumentImpl::DocumentImpl(System& system, StorageManagerImpl& storageManager)
    : ArchetypeRouter(static_cast<Document&>(*this)), CommandStackObserver(m_commandStack),
      StorageObserver(storageManager), m_impl(std::make_unique<Impl>(system, *this, storageManager)) {
    // A damaged selection costs the selection only, never the project.
    storageManager.addExpendableChunk(Storage::defaultTable, SelectionManagerImpl::chunkName);
    // Every project the document saved holds its entities' snapshot.
    storageManager.addRequiredChunk(Storage::defaultTable, kRegistryChunk);
}

DocumentImpl::~DocumentImpl() {
    // Tasks hold the document: stop them while every part they may touch still exists.
    m_impl->tasks.cancelAll();
}

AssetLibrary& DocumentImpl::assetLibrary() {
    return m_impl->assetLibrary;
}

SelectionManager& DocumentImpl::selectionManager() {
    return m_impl->selectionManager;
}

Registry& DocumentImpl::registry() {
    return m_impl->registry;
}

const Registry& DocumentImpl::registry() const {
    return m_impl->registry;
}

MetadataImpl& DocumentImpl::metadata() {
    return m_impl->metadata;
}

SelectionManagerImpl& DocumentImpl::selectionManagerImpl() {
    return m_impl->selectionManager;
}

const SelectionManagerImpl& DocumentImpl::selectionManagerImpl() const {
    return m_impl->selectionManager;
}

void DocumentImpl::markReady() {
    m_impl->ready = true;
}

AssetLibraryImpl& DocumentImpl::assetLibraryImpl() {
    return m_impl->assetLibrary;
}

foundation::TaskList& DocumentImpl::tasks() {
    return m_impl->tasks;
}

void DocumentImpl::cleanProject() {
    m_impl->cleanProject.purge();
}

void DocumentImpl::purgeEntity(entt::entity entity, bool purgeAssets) {
    m_impl->cleanProject.purgeEntity(entity, purgeAssets);
}

// --- Clearing and loading -----------------------------------------------------------------

void DocumentImpl::clearParts(bool includingStorage) {
    try {
        m_impl->selectionManager.clear();
        m_impl->registry.clear();
        if (includingStorage) {
            m_impl->storageManager->newProject();
        }
        m_impl->assetLibrary.clear();
        m_commandStack.clear();
    } catch (const std::exception& exception) {
        // Nothing may wait for a part that will never report: the content is as far cleared as
        // it got, and the failure is in the journal.
        m_impl->logger.critical(0, "clear() : {}", exception.what());
        setPartState(includingStorage ? allParts : loadedParts, stateCleared);
    }
}

std::uint64_t DocumentImpl::beginReplacement() {
    m_impl->replacing = true;
    const std::lock_guard lock(m_impl->partMutex);
    return ++m_impl->replacement;
}

bool DocumentImpl::isCurrentReplacement(std::uint64_t replacement) const {
    const std::lock_guard lock(m_impl->partMutex);
    return replacement == m_impl->replacement;
}

bool DocumentImpl::endReplacement(std::uint64_t replacement) {
    if (!isCurrentReplacement(replacement)) {
        return false;
    }
    m_impl->replacing = false;
    return true;
}

bool DocumentImpl::settleParts(std::uint64_t replacement, std::uint32_t state, std::uint32_t partMask) {
    // One step under the lock: a later replacement asked for in between keeps the parts' states
    // for its own wait.
    const std::lock_guard lock(m_impl->partMutex);
    if (replacement != m_impl->replacement) {
        return false;
    }
    for (const auto& [part, partState] : m_impl->partStates) {
        if ((part & partMask) == part && partState != state) {
            return false;
        }
    }
    for (auto& [part, partState] : m_impl->partStates) {
        if ((part & partMask) == part) {
            partState = stateIdle;
        }
    }
    return true;
}

void DocumentImpl::announceClearing() {
    m_impl->madeWhileReplacing = false;
    notify<DocumentObserver>(&DocumentObserver::clearing);
}

std::shared_ptr<SyncTask> DocumentImpl::postClear(std::uint64_t replacement, bool includingStorage) {
    const auto clear = m_impl->tasks.add(kDeferred, [this, replacement, includingStorage] {
        if (!isCurrentReplacement(replacement)) {
            return Code::Cancelled;
        }
        // Content made after the request's `clearing` (the engine's first filling) was heard of
        // by the observers: they hear that it goes.
        if (m_impl->madeWhileReplacing) {
            announceClearing();
        }
        clearParts(includingStorage);
        return Code::Finished;
    });
    const std::uint32_t parts = includingStorage ? allParts : loadedParts;
    return m_impl->tasks.add(
        kDeferred,
        [this, replacement, parts] {
            if (!isCurrentReplacement(replacement)) {
                return Code::Cancelled;
            }
            if (!settleParts(replacement, stateCleared, parts)) {
                return Code::Running;
            }
            notify<DocumentObserver>(&DocumentObserver::cleared);
            return Code::Finished;
        },
        {clear});
}

std::shared_ptr<SyncTask> DocumentImpl::postLoad(std::uint64_t replacement,
                                                  const std::shared_ptr<LoadOutcome>& outcome) {
    const auto load = m_impl->tasks.add(kDeferred, [this, replacement, outcome] {
        if (!isCurrentReplacement(replacement)) {
            return Code::Cancelled;
        }
        try {
            for (const StorageManagerImpl::DamagedChunk& chunk : m_impl->storageManager->leftOutChunks()) {
                m_impl->logger.warning("load() : the project's part '{}' is damaged and was left out: {}",
                                       chunk.name, chunk.reason);
                addLeftOut(outcome->leftOut, chunk.name == SelectionManagerImpl::chunkName
                                                 ? std::string(selectionLeftOut)
                                                 : "The part '" + SqlStorage::printable(chunk.name) +
                                                       "' could not be read and is left out.");
            }
            m_impl->assetLibrary.loadImporterDatabase();
            m_impl->registry.load();
            if (!loadSelection()) {
                addLeftOut(outcome->leftOut, selectionLeftOut);
            }
            setPartState(selectionPart, stateLoaded);
            const std::unique_ptr<Storage> proxy = m_impl->storageManager->createStorage();
            m_impl->metadata.load(*proxy);
        } catch (...) {
            outcome->reason = describeCurrentException();
            outcome->failed = true;
            return Code::Failed;
        }
        return Code::Finished;
    });
    // Runs on a worker thread: it touches nothing but the guarded readiness table and the
    // outcome's atomic flag. A failed load leaves the parts to the new document that follows it.
    return m_impl->tasks.add(
        kAsync,
        [this, replacement, outcome] {
            if (!isCurrentReplacement(replacement)) {
                return Code::Cancelled;
            }
            if (outcome->failed) {
                return Code::Failed;
            }
            if (!settleParts(replacement, stateLoaded, loadedParts)) {
                return Code::Running;
            }
            return Code::Finished;
        },
        {load});
}

void DocumentImpl::postLoadEnd(std::uint64_t replacement, const std::shared_ptr<SyncTask>& waiting,
                               const std::shared_ptr<LoadOutcome>& outcome, const std::filesystem::path& path) {
    m_impl->tasks.add(
        kDeferred,
        [this, replacement, outcome, path] {
            if (!isCurrentReplacement(replacement)) {
                return Code::Cancelled;
            }
            if (!outcome->failed && !path.empty()) {
                checkImportsNeeded(*outcome);
            }
            if (outcome->failed) {
                // The project file is let go before anyone hears of the failure, so that nothing
                // can save the half-loaded content over it.
                if (!path.empty()) {
                    m_impl->storageManager->newProject();
                }
                reportLoadFailure(path, outcome->reason);
                return Code::Failed;
            }
            m_impl->assetLibrary.createOverlayAssets();
            // The loaded settings carry the name stored with them. An opened project is named
            // after its file, in the settings too; a backup, which has no file, comes back under
            // the name of the project it was taken from.
            if (path.empty()) {
                setName(projectName(*this));
            } else {
                followDocumentName(*this, m_impl->name);
            }
            // A backup keeps its changes: they are not in any project file yet.
            if (!path.empty()) {
                m_impl->registry.clearModified();
            }
            // The imports were read by a task of their own, which the parts' settling waited for.
            addUnreadImports(outcome->leftOut, m_impl->assetLibrary.unreadImports());
            static_cast<void>(endReplacement(replacement));
            notify<DocumentObserver>(&DocumentObserver::loaded, path);
            if (!outcome->leftOut.empty()) {
                notify<DocumentObserver>(&DocumentObserver::partsLeftOut, path, outcome->leftOut);
            }
            return Code::Finished;
        },
        {waiting});
}

// The imports the document's entities were made by, as their identifiers' text.
std::set<std::string> DocumentImpl::importsInUse() const {
    std::set<std::string> imports;
    const Registry& registry = m_impl->registry;
    for (const entt::entity entity : registry.view<const Uri>(entt::exclude<UndeadComponent>)) {
        const Uri& uri = registry.get<Uri>(entity);
        if (uri.scheme() == kImporterScheme) {
            imports.insert(uri.path());
        }
    }
    return imports;
}

// A project whose list of imports is gone while what it holds needs the list (records of imports,
// or entities made by imports) is refused naming the list: opened, it would show no import and
// its next save would write an empty list over the records. An import its entities use that
// neither loaded nor is kept unread is told.
void DocumentImpl::checkImportsNeeded(LoadOutcome& outcome) {
    const ImporterDatabase::Unread unread = m_impl->assetLibrary.unreadImports();
    const std::set<std::string> used = importsInUse();
    if (unread.listMissing && (unread.list || !used.empty())) {
        outcome.reason =
            m_impl->storageManager->refusalForLackingPart(ImporterDatabase::chunkName, Storage::defaultTable);
        outcome.failed = true;
        return;
    }
    std::size_t lost = 0;
    for (const std::string& import : used) {
        const std::optional<foundation::Uid> id = foundation::Uid::fromString(import);
        if (!unread.records.contains(import) &&
            !(id && m_impl->assetLibrary.importerDescriptor(*id).has_value())) {
            ++lost;
        }
    }
    if (lost > 0) {
        addLeftOut(outcome.leftOut, std::to_string(lost) + (lost == 1 ? " import that objects of the scene use is"
                                                                         : " imports that objects of the scene use are") +
                                        " missing from the project: what it brought in is not shown.");
    }
}

void DocumentImpl::newDocument() {
    const std::uint64_t replacement = beginReplacement();
    announceClearing();
    const auto cleared = postClear(replacement, true);
    m_impl->tasks.add(
        kDeferred,
        [this, replacement] {
            if (!endReplacement(replacement)) {
                return Code::Cancelled;
            }
            resetToDefaults();
            return Code::Finished;
        },
        {cleared});
}

bool DocumentImpl::loadSelection() {
    try {
        static_cast<void>(m_impl->selectionManager.load(*m_impl->storageManager));
    } catch (const std::exception& exception) {
        m_impl->logger.warning("load() : the project's selection is damaged and was not restored: {}",
                               exception.what());
        return false;
    }
    return true;
}

void DocumentImpl::reportLoadFailure(const std::filesystem::path& path, const std::string& reason) {
    m_impl->logger.error(path, openFailedCode, "open() : {}", reason);
    notify<DocumentObserver>(&DocumentObserver::loadFailed, path, reason);
    newDocument();
}

bool DocumentImpl::open(const std::filesystem::path& path) {
    const std::unique_ptr<Metadata> stored = MetadataImpl::fromFile(path);
    if (stored && stored->version() > Metadata::currentFormatVersion()) {
        m_impl->logger.error(
            path, openFailedCode,
            "open() : the project is of format {}, written by a newer version of the program; "
            "this version opens format {} and older",
            stored->version(), Metadata::currentFormatVersion());
        return false;
    }
    const std::uint64_t replacement = beginReplacement();
    notify<DocumentObserver>(&DocumentObserver::aboutToReplace);
    setName(documentNameOf(path));
    announceClearing();
    const auto cleared = postClear(replacement, true);
    m_impl->tasks.add(
        kDeferred,
        [this, replacement, path] {
            if (!isCurrentReplacement(replacement)) {
                return Code::Cancelled;
            }
            // The parts are loaded only from a file that opened, so that nothing waits for a
            // load that never starts.
            try {
                m_impl->storageManager->open(path);
            } catch (...) {
                reportLoadFailure(path, describeCurrentException());
                return Code::Failed;
            }
            const auto outcome = std::make_shared<LoadOutcome>();
            postLoadEnd(replacement, postLoad(replacement, outcome), outcome, path);
            return Code::Finished;
        },
        {cleared});
    return true;
}

void DocumentImpl::loadBackup() {
    const std::uint64_t replacement = beginReplacement();
    notify<DocumentObserver>(&DocumentObserver::aboutToReplace);
    // The backup replaces whatever the document holds by then (at start-up, the defaults the
    // engine made): the models and the render engine let go of it as they do for an open.
    announceClearing();
    const auto cleared = postClear(replacement, false);
    m_impl->tasks.add(
        kDeferred,
        [this, replacement] {
            if (!isCurrentReplacement(replacement)) {
                return Code::Cancelled;
            }
            const auto outcome = std::make_shared<LoadOutcome>();
            postLoadEnd(replacement, postLoad(replacement, outcome), outcome, {});
            return Code::Finished;
        },
        {cleared});
}

void DocumentImpl::updateTasks() {
    m_impl->tasks.update(0.0);
}

void DocumentImpl::runAssetTasks() {
    m_impl->assetLibrary.runTasks();
}

// --- Saving -------------------------------------------------------------------------------------

void DocumentImpl::writeToStorage() {
    m_impl->assetLibrary.saveImporterDatabase();
    m_impl->registry.save();
    m_impl->selectionManager.save(*m_impl->storageManager);
    const std::unique_ptr<Storage> proxy = m_impl->storageManager->createStorage();
    m_impl->metadata.save(*proxy);
}

// Runs `call`; any failure becomes a CRITICAL journal entry about `source` with its reason, which
// the System's observers hear (so that the user is warned before quitting), and a false result.
template <typename Call>
bool DocumentImpl::guardedSave(const char* operation, const std::filesystem::path& source, Call&& call) {
    // A save that fails leaves in the working copy what it had written of an unchanged document:
    // the same content again, so the working copy is kept (it may be the only whole copy left of
    // a project whose file was damaged on disk) and only marked unmodified, as before the attempt.
    const bool unmodified = modifiedFlags() == 0;
    try {
        std::forward<Call>(call)();
        return true;
    } catch (const StorageManager::Exception& exception) {
        m_impl->lastSaveFailure = describeCurrentException();
        // The user ended it: the log says so, and no failure is reported.
        if (exception.value() == StorageManager::Error::Cancelled) {
            m_impl->logger.info(source, saveFailedCode, "{}() : {}", operation, m_impl->lastSaveFailure);
        } else {
            m_impl->logger.critical(source, saveFailedCode, "{}() : {}", operation, m_impl->lastSaveFailure);
        }
    } catch (...) {
        m_impl->lastSaveFailure = describeCurrentException();
        m_impl->logger.critical(source, saveFailedCode, "{}() : {}", operation, m_impl->lastSaveFailure);
    }
    if (unmodified) {
        m_impl->storageManager->setModified(false);
    }
    return false;
}

bool DocumentImpl::writeToWorkingCopy() {
    try {
        writeToStorage();
        m_impl->autoSaveFailing = false;
        return true;
    } catch (const Storage::Exception& exception) {
        m_impl->workingCopyFailure = m_impl->storageManager->workingCopyFailure(exception.what());
    } catch (const StorageManager::Exception& exception) {
        m_impl->workingCopyFailure = m_impl->storageManager->workingCopyFailure(exception.what());
    }
    m_impl->logger.warning("The working copy cannot take the document: {}", m_impl->workingCopyFailure);
    return false;
}

template <typename Write>
bool DocumentImpl::saveInto(const char* operation, const std::filesystem::path& destination, Write&& write) {
    if (m_impl->saving) {
        return guardedSave(operation, destination, [] {
            throw StorageManager::Exception(StorageManager::Error::CopyFailed, StorageManager::saveUnderWay);
        });
    }
    m_impl->workingCopyFailure.clear();
    // guardedSave lets no exception out: the flag is cleared on every way out.
    m_impl->saving = true;
    const bool saved = guardedSave(operation, destination, [&] {
        if (writeToWorkingCopy()) {
            write();
        } else {
            m_impl->storageManager->saveWithoutWorkingCopy(destination, [this] { writeToStorage(); });
        }
    });
    m_impl->saving = false;
    // The project was written around the working copy: the user hears once that the backup of
    // the changes to come cannot be written, and why.
    if (saved && !m_impl->workingCopyFailure.empty()) {
        tellAutoSaveFailed(m_impl->workingCopyFailure);
    }
    return saved;
}

void DocumentImpl::tellAutoSaveFailed(const std::string& reason) {
    m_impl->lastSaveFailure = reason;
    if (!std::exchange(m_impl->autoSaveFailing, true)) {
        notify<DocumentObserver>(&DocumentObserver::autoSaveFailed, reason);
    }
}

bool DocumentImpl::save() {
    if (!m_impl->storageManager->isOpen()) {
        return false;
    }
    const std::filesystem::path project = path();
    notify<DocumentObserver>(&DocumentObserver::aboutToSave);
    return saveInto("save", project, [this] { m_impl->storageManager->save(); });
}

bool DocumentImpl::saveAs(const std::filesystem::path& path) {
    notify<DocumentObserver>(&DocumentObserver::aboutToSave);
    const bool saved = saveInto("saveAs", path, [this, &path] { m_impl->storageManager->saveAs(path); });
    if (saved) {
        setName(documentNameOf(path));
    }
    return saved;
}

bool DocumentImpl::projectFileChanged() const {
    return m_impl->storageManager->projectFileChanged();
}

bool DocumentImpl::saveOverChangedFile() {
    m_impl->storageManager->acceptProjectFileChange();
    return save();
}

void DocumentImpl::setFileWorkRunner(FileWorkRunner runner) {
    m_impl->storageManager->setFileWorkRunner(std::move(runner));
}

bool DocumentImpl::isSaving() const {
    return m_impl->saving;
}

void DocumentImpl::cancelSave() {
    m_impl->storageManager->cancelFileWork();
}

double DocumentImpl::saveProgress() const {
    return m_impl->storageManager->fileWorkDone();
}

bool DocumentImpl::isOpenElsewhere(const std::filesystem::path& path) const {
    return m_impl->storageManager->isOpenElsewhere(path);
}

void DocumentImpl::autoSave(double seconds) {
    // A save under way writes the working copy itself; the auto-save counts on once it ended.
    if (m_impl->saving) {
        return;
    }
    if (!m_impl->autoSave.due(seconds) || modifiedFlags() == 0) {
        return;
    }
    const bool written = guardedSave("autoSave", path(), [this] {
        if (!writeToWorkingCopy()) {
            throw StorageManager::Exception(StorageManager::Error::CopyFailed, m_impl->workingCopyFailure);
        }
    });
    if (!written) {
        tellAutoSaveFailed(m_impl->lastSaveFailure);
    }
}

// --- State --------------------------------------------------------------------------------------

std::uint32_t DocumentImpl::modifiedFlags() const {
    std::uint32_t flags = 0;
    if (m_impl->storageManager->isModified()) {
        flags |= workingCopyModified;
    }
    if (m_impl->registry.isModified()) {
        flags |= entitiesModified;
    }
    if (m_impl->assetLibrary.isImporting()) {
        flags |= importRunning;
    }
    return flags;
}

void DocumentImpl::discardChanges() {
    m_impl->storageManager->discardChanges();
    m_impl->registry.clearModified();
}

bool DocumentImpl::isReady() const {
    return m_impl->ready;
}

void DocumentImpl::noteContentMadeWhileReplacing() {
    if (m_impl->replacing) {
        m_impl->madeWhileReplacing = true;
    }
}

bool DocumentImpl::isReplacing() const {
    return m_impl->replacing;
}

bool DocumentImpl::canUndo() const {
    return m_commandStack.canUndo();
}

bool DocumentImpl::canRedo() const {
    return m_commandStack.canRedo();
}

void DocumentImpl::undo() {
    m_commandStack.undo();
}

void DocumentImpl::redo() {
    m_commandStack.redo();
}

const std::filesystem::path& DocumentImpl::path() const {
    return m_impl->storageManager->projectPath();
}

const std::string& DocumentImpl::name() const {
    return m_impl->name;
}

void DocumentImpl::setName(const std::string& name) {
    if (name == m_impl->name) {
        return;
    }
    m_impl->name = name;
    notify<DocumentObserver>(&DocumentObserver::nameChanged, m_impl->name);
    followDocumentName(*this, m_impl->name);
}

bool DocumentImpl::hasBackup() const {
    return m_impl->storageManager->hasWorkingContent() && m_impl->autoSave.enabled;
}

void DocumentImpl::newProject() {
    m_impl->storageManager->newProject();
}

bool DocumentImpl::isAutoSaveEnabled() const {
    return m_impl->autoSave.enabled;
}

std::int32_t DocumentImpl::autoSaveInterval() const {
    return m_impl->autoSave.intervalMinutes;
}

void DocumentImpl::setAutoSaveEnabled(bool enabled) {
    if (enabled == m_impl->autoSave.enabled) {
        return;
    }
    m_impl->autoSave.enabled = enabled;
    m_impl->autoSave.elapsedSeconds = 0.0;
}

void DocumentImpl::setAutoSaveInterval(std::int32_t minutes) {
    if (minutes == m_impl->autoSave.intervalMinutes) {
        return;
    }
    m_impl->autoSave.intervalMinutes = minutes;
    m_impl->autoSave.elapsedSeconds = 0.0;
}

void DocumentImpl::resetAutoSaveTimer() {
    m_impl->autoSave.elapsedSeconds = 0.0;
}

void DocumentImpl::requestAutoSave() {
    if (m_impl->autoSave.enabled) {
        m_impl->autoSave.elapsedSeconds = static_cast<double>(m_impl->autoSave.intervalMinutes) * 60.0;
    }
}

void DocumentImpl::setPartState(std::uint32_t partMask, std::uint32_t state) {
    const std::lock_guard lock(m_impl->partMutex);
    for (auto& [part, partState] : m_impl->partStates) {
        if ((part & partMask) == part) {
            partState = state;
        }
    }
}

bool DocumentImpl::arePartsInState(std::uint32_t state, std::uint32_t partMask) const {
    const std::lock_guard lock(m_impl->partMutex);
    for (const auto& [part, partState] : m_impl->partStates) {
        if ((part & partMask) == part && partState != state) {
            return false;
        }
    }
    return true;
}

void DocumentImpl::changed() {
    notify<DocumentObserver>(&DocumentObserver::historyChanged);
}

void DocumentImpl::applying() {
    notify<DocumentObserver>(&DocumentObserver::historyStepStarting);
}

void DocumentImpl::applied() {
    notify<DocumentObserver>(&DocumentObserver::historyStepApplied);
}

void DocumentImpl::modifiedChanged() {
    notify<DocumentObserver>(&DocumentObserver::modifiedChanged);
}

} // namespace quorin::dawn
