/*
 * Runs file imports as chains of tasks that runTasks polls: an asynchronous task carries out an
 * importer's steps, while deferred ones pass on questions about missing files, report progress and
 * finish the import. The importers live in m_database; assets are looked up through m_cache, whose
 * provider has a factory for each of three address schemes. A new import that succeeds ends in an
 * ImportCommand, pushed inside a command batch that a later task closes. Clearing and loading run
 * as tasks too, and m_generation tells work begun before a clear from work on the present content.
 */
#include "asset/AssetLibraryImpl.h"

#include "api/AssetDescriptor.h"
#include "asset/AssetImporter.h"
#include "asset/BaseAsset.h"
#include "asset/ImportCommand.h"
#include "asset/ImporterDatabaseAssetFactory.h"
#include "asset/ImporterObserver.h"
#include "asset/OverlayAssetFactory.h"
#include "asset/ProceduralAssetFactory.h"
#include "document/Document.h"
#include "io/Storage.h"
#include "io/StorageManager.h"
#include "io/snapshot/BinaryArchives.h"
#include "io/snapshot/ValueEncodings.h"
#include "log/JournalEntry.h"
#include "system/System.h"

#include "foundation/command/CommandStack.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <span>
#include <utility>

namespace quorin::dawn {
namespace {

using foundation::Task;
using Code = Task::Code;

// Deferred tasks run within the poll on the GUI thread, so they may notify observers and use the
// command stack; asynchronous ones run on a worker thread.
constexpr Task::Policy kDeferred = Task::Policy::Deferred;
constexpr Task::Policy kAsync = Task::Policy::Async;

// Journal codes of the library's entries.
constexpr std::uint32_t kCodeNone = 0;
// The value 1 is part of the contract that AssetLibrary states for importList.
constexpr std::uint32_t kCodeAlreadyListed = 1;
constexpr std::uint32_t kCodeUnfinished = 2;
constexpr std::uint32_t kCodeCancelled = 3;
constexpr std::uint32_t kCodeFailure = 10;

// The path of an imported asset's address is the identifier of its import. Callers treat an empty
// result as an address that names no import.
std::optional<foundation::Uid> importerIdOf(const Uri& uri) {
    return foundation::Uid::fromString(uri.path());
}

} // namespace

AssetLibraryImpl::AssetLibraryImpl(System& system, Document& document, StorageManager& storageManager)
    : m_system(&system), m_logger(system, "dawn", "assetLibrary", LogLevel::Info), m_document(&document),
      m_storageManager(&storageManager), m_cache(m_provider), m_database(this, storageManager) {
    // The cache was given m_provider while that was still empty; the factories go in here, before
    // an address can be looked up.
    registerFactories();
    // An importer handed over here gets its tasks from resumeImport instead of startImport, so its
    // end opens no batch and pushes no ImportCommand.
    m_database.setResumeHandler(
        [this](const std::shared_ptr<AssetImporter>& importer) { resumeImport(importer); });
}

AssetLibraryImpl::~AssetLibraryImpl() {
    // A step that waits for a missing file wakes up on its importer's cancellation; without it,
    // stopping the step's task would wait for an answer that no task gives any more.
    m_database.forEachImporter([](const std::shared_ptr<AssetImporter>& importer) { importer->cancel(); },
                               ImporterDatabase::All);
    // The tasks reach the members through `this`, so they are stopped in the destructor's body,
    // while those members still exist.
    m_tasks.cancelAll();
}

void AssetLibraryImpl::registerFactories() {
    m_provider.registerFactory(kProceduralScheme, std::make_shared<ProceduralAssetFactory>());
    m_provider.registerFactory(kImporterScheme, std::make_shared<ImporterDatabaseAssetFactory>(m_database));
    m_provider.registerFactory(kOverlayScheme, std::make_shared<OverlayAssetFactory>());
    // Filled in ascending order, so the entry at index n is the address of overlay kind n.
    for (std::uint32_t kind = 0; kind < kOverlayKindCount; ++kind) {
        m_overlayUris.push_back(overlayUri(kind));
    }
}

// --- Queries -------------------------------------------------------------------------------

std::vector<foundation::Uid> AssetLibraryImpl::importers() const {
    std::vector<foundation::Uid> ids;
    m_database.forEachImporter(
        [&](const std::shared_ptr<AssetImporter>& importer) { ids.push_back(importer->descriptor().id); },
        ImporterDatabase::Active);
    return ids;
}

std::vector<Uri> AssetLibraryImpl::importerAssets(const foundation::Uid& importer) const {
    std::vector<Uri> uris;
    m_database.forEachAssetDescriptor(importer, [&](const AssetDescriptor& asset) { uris.push_back(asset.uri); });
    return uris;
}

std::optional<ImporterDescriptor> AssetLibraryImpl::importerDescriptor(const foundation::Uid& importer) const {
    return m_database.descriptor(importer, ImporterDatabase::Active);
}

std::optional<AssetDescriptor> AssetLibraryImpl::assetDescriptor(const Uri& uri) const {
    const std::optional<foundation::Uid> importer = importerIdOf(uri);
    if (!importer) {
        return std::nullopt;
    }
    return m_database.assetDescriptor(*importer, uri);
}

std::optional<LoggerFront> AssetLibraryImpl::importerLogger(const foundation::Uid& importer) const {
    return m_database.logger(importer);
}

foundation::Uid AssetLibraryImpl::importerOfFile(const std::filesystem::path& path) const {
    return m_database.findByPath(path, ImporterDatabase::Active);
}

// Null when the address holds no import identifier, without asking the database.
std::shared_ptr<AssetImporter> AssetLibraryImpl::importerOfUri(const Uri& uri) const {
    const std::optional<foundation::Uid> importer = importerIdOf(uri);
    return importer ? m_database.importer(*importer) : nullptr;
}

std::vector<Uri> AssetLibraryImpl::assetDependencies(const Uri& uri) const {
    const std::optional<foundation::Uid> importer = importerIdOf(uri);
    if (!importer) {
        return {};
    }
    const std::shared_ptr<BaseAsset> asset = m_database.asset(*importer, uri);
    return asset == nullptr ? std::vector<Uri>{} : asset->dependencies();
}

const ThumbnailImpl& AssetLibraryImpl::assetThumbnail(const Uri& uri) const {
    const std::optional<foundation::Uid> importer = importerIdOf(uri);
    const std::shared_ptr<BaseAsset> asset = importer ? m_database.asset(*importer, uri) : nullptr;
    // The importer keeps the asset, and with it the thumbnail, alive.
    return asset == nullptr ? AssetLibrary::assetThumbnail(uri) : asset->thumbnail();
}

bool AssetLibraryImpl::isImporting() const {
    return !m_database.allSettled();
}

std::size_t AssetLibraryImpl::importerCount() const {
    return m_database.size();
}

bool AssetLibraryImpl::isIdle() const {
    return m_database.isIdle();
}

// Goes through the cache and so serves the procedural, importer and overlay schemes alike, whereas
// assetDescriptor, assetDependencies and assetThumbnail ask the database and answer for imported
// assets alone.
std::shared_ptr<BaseAsset> AssetLibraryImpl::getAsset(const Uri& uri) {
    return m_cache.get(uri);
}

// --- Imports -------------------------------------------------------------------------------

void AssetLibraryImpl::import(const std::filesystem::path& path, const std::vector<ImporterOption>& options) {
    m_logger.info(path, kCodeNone, "try to import {}", path.filename().string());
    // A nil identifier means that the database made no importer or threw. No task is queued and no
    // batch is open at this point, so returning leaves nothing to close.
    if (createImporter(path, options).isNull()) {
        m_logger.error(path, kCodeFailure, "creation has failed maybe due to already existing importer");
        return;
    }
    // A plain import needs a task of its own to close the batch; importAndInstantiate leaves that
    // to placeImport.
    appendBatchCloser(startImport(path));
}

void AssetLibraryImpl::importList(const std::filesystem::path& path, const std::vector<ImporterOption>& options) {
    const foundation::Uid existing = importerOfFile(path);
    if (!existing.isNull()) {
        // Only a finished import is reported as listed. With one that still runs, the call goes on
        // to import, which logs a failure if no importer is created.
        if (const auto importer = m_database.importer(existing); importer && importer->isFinished()) {
            m_logger.error(path, kCodeAlreadyListed, "already exists in the list");
            return;
        }
    }
    import(path, options);
}

void AssetLibraryImpl::importAndInstantiate(const std::filesystem::path& path,
                                            const std::vector<ImporterOption>& options) {
    if (createImporter(path, options).isNull()) {
        // The failure is sorted by cause: without an active import of the file it is code 10, with
        // a finished one code 1. While an active one still runs, neither message is logged.
        const foundation::Uid existing = importerOfFile(path);
        if (existing.isNull()) {
            m_logger.error(path, kCodeFailure, "the create function has failed");
        } else if (const auto importer = m_database.importer(existing); importer && importer->isFinished()) {
            m_logger.error(path, kCodeAlreadyListed, "already exists in the list");
        }
        return;
    }
    const TaskPointer finisher = startImport(path);
    if (!finisher.expired()) {
        // placeImport closes the batch that the import's end opened, so the import and its
        // placement share one batch and no batch closer is added here.
        m_tasks.add(kDeferred, [this, path] { return placeImport(path); }, {finisher});
    }
}

// Makes room for a new import of a file by dropping an inactive one. An importer that has not
// finished is kept, because dropImporter walks its asset list, which a running step may still be
// extending.
void AssetLibraryImpl::dropStaleImporter(const std::filesystem::path& path) {
    const foundation::Uid stale = m_database.findByPath(path, ImporterDatabase::Inactive);
    const std::shared_ptr<AssetImporter> importer = stale.isNull() ? nullptr : m_database.importer(stale);
    if (importer == nullptr || !importer->isFinished()) {
        return;
    }
    dropImporter(stale);
}

// Takes an import out of the cache and the database. The local shared pointer keeps the importer
// and its assets alive throughout, and observers hear of an active import's assets first and of
// the import itself afterwards.
void AssetLibraryImpl::dropImporter(const foundation::Uid& id) {
    const std::shared_ptr<AssetImporter> importer = m_database.importer(id);
    if (importer == nullptr) {
        return;
    }
    AssetLibrary& library = *this;
    // An inactive import leaves without a word to the observers.
    const bool active = importer->isActive();
    for (const std::shared_ptr<BaseAsset>& asset : importer->assets()) {
        if (active) {
            notify(&ImporterObserver::assetRemoved, std::ref(library), id, asset->descriptor().uri);
        }
        m_cache.erase(asset->descriptor().uri);
    }
    if (active) {
        notify(&ImporterObserver::importerRemoved, std::ref(library), id);
    }
    // Comes last, so that observers notified above can still find the import in the database.
    m_database.remove(id);
}

AssetLibrary::EarlierImport AssetLibraryImpl::earlierImport(const std::filesystem::path& path) const {
    // Looks at active imports alone: an inactive one counts as None and is left to
    // dropStaleImporter when the file is imported.
    const foundation::Uid id = importerOfFile(path);
    const std::shared_ptr<AssetImporter> importer = id.isNull() ? nullptr : m_database.importer(id);
    if (importer == nullptr) {
        return EarlierImport::None;
    }
    if (!importer->isFinished()) {
        return EarlierImport::Running;
    }
    return importer->usedAssets().empty() ? EarlierImport::Unused : EarlierImport::Used;
}

bool AssetLibraryImpl::replaceImport(const std::filesystem::path& path,
                                     const std::vector<ImporterOption>& options) {
    if (earlierImport(path) != EarlierImport::Unused) {
        return false;
    }
    // A file has one import at a time: the earlier one goes before the new one is registered.
    dropImporter(importerOfFile(path));
    import(path, options);
    // True says that the earlier import is gone; if the new one cannot be created, import reports
    // that in the log.
    return true;
}

// Registers an importer for the file without starting its steps. An exception from the database
// becomes a warning and the nil identifier, so callers have a single failure to test for.
foundation::Uid AssetLibraryImpl::createImporter(const std::filesystem::path& path,
                                                 const std::vector<ImporterOption>& options) {
    dropStaleImporter(path);
    try {
        const foundation::Uid id = m_database.create(path, options);
        // A new import counts as running until it is recorded or given up.
        if (const std::shared_ptr<AssetImporter> importer = id.isNull() ? nullptr : m_database.importer(id)) {
            importer->setRecording(true);
        }
        return id;
    } catch (const std::exception& error) {
        m_logger.warning("the file's state could not be read: {}", error.what());
    }
    return {};
}

// Queues the steps and the end of an import that createImporter has just registered, and returns
// the finishing task for others to depend on. The identifier is looked up again by path, so a
// successful createImporter must come first.
AssetLibraryImpl::TaskPointer AssetLibraryImpl::startImport(const std::filesystem::path& path) {
    const foundation::Uid id = importerOfFile(path);
    notify(&ImporterObserver::importStarted, std::ref(static_cast<AssetLibrary&>(*this)), id);
    // The tasks look the importer up by identifier each time instead of holding it, so they end by
    // themselves once the database has dropped it.
    const auto steps = appendStepTasks([this, id] { return m_database.importer(id); });
    // Shared between the finishing task and m_importEnds, so that a save can carry out the end
    // before the task gets to it.
    const auto end = std::make_shared<ImportEnd>();
    end->id = id;
    end->path = path;
    m_importEnds.push_back(end);
    // This task follows cancelled and failed steps as well as completed ones; finishImport sorts
    // the outcomes. An end that a save has already carried out passes even while the document is
    // saving, so the tasks that depend on it are not held up.
    return m_tasks.add(
        kDeferred,
        [this, end] {
            // The save's file work reads the working copy meanwhile: the end writes it afterwards.
            if (!end->ended && m_document->isSaving()) {
                return Code::Running;
            }
            // Each poll gets a fresh budget, and an end that does not fit continues at the next
            // one.
            return runImportEnd(*end, m_stepClock() + kStepBudget);
        },
        steps);
}

// Carries an import's end forward until the deadline. It is called by the finishing task and by
// completeImportEnds, and `ended` makes sure that the import is recorded once, whichever comes
// first.
AssetLibraryImpl::Code AssetLibraryImpl::runImportEnd(ImportEnd& end, Deadline deadline) {
    if (end.ended) {
        return Code::Finished;
    }
    // The end may take several polls, but the batch must be opened once, to match the single
    // endBatch of the batch closer or of placeImport.
    if (!end.batchOpen) {
        m_document->commandStack().beginBatch();
        end.batchOpen = true;
    }
    const Code code = finishImport(end.id, end.path, end.journal, deadline);
    if (code != Code::Running) {
        end.ended = true;
        // This gives up the list's share of the end. `end` stays valid because the caller holds
        // another, in the task's capture or in the copy made by completeImportEnds.
        std::erase_if(m_importEnds,
                      [&end](const std::shared_ptr<ImportEnd>& each) { return each.get() == &end; });
    }
    return code;
}

// Carries out at once the ends of imports whose steps are done, so that a save finds them
// recorded. Running and cancelled imports are left to their own finishing tasks.
void AssetLibraryImpl::completeImportEnds() {
    // A copy, because runImportEnd erases from m_importEnds during the loop.
    const std::vector<std::shared_ptr<ImportEnd>> ends = m_importEnds;
    for (const std::shared_ptr<ImportEnd>& end : ends) {
        const std::shared_ptr<AssetImporter> importer = m_database.importer(end->id);
        if (importer != nullptr && importer->isFinished() && !importer->isCancelled()) {
            // With the latest possible deadline the time budget cannot cut the end short. The
            // result can be dropped: failures are logged in finishImport, and the finishing task
            // later sees `ended`.
            static_cast<void>(runImportEnd(*end, Deadline::max()));
        }
    }
}

void AssetLibraryImpl::appendBatchCloser(const TaskPointer& finisher) {
    if (finisher.expired()) {
        return;
    }
    // Depends on the finisher because the batch is opened there, at the end's first run, and not
    // when the import is queued.
    m_tasks.add(
        kDeferred,
        [this] {
            m_document->commandStack().endBatch();
            return Code::Finished;
        },
        {finisher});
}

// Queues the three tasks that accompany an import's steps. The runner carries out one step per run
// on a worker thread, while the relay and the reporter watch the importer from the poll. All three
// are returned, so that a finisher also waits for the last question and the last progress report.
std::vector<std::weak_ptr<Task>> AssetLibraryImpl::appendStepTasks(const ImporterLookup& lookup) {
    const auto runner = m_tasks.add(kAsync, [this, lookup] {
        const std::shared_ptr<AssetImporter> importer = lookup();
        return importer == nullptr ? Code::Cancelled : runImportStep(importer);
    });
    // Lets awaitStepEnd wait for the step under way; runners that have ended are weeded out there.
    m_stepRunners.push_back(StepRunner{runner, lookup});
    const auto relay = m_tasks.add(kDeferred, [this, lookup] {
        const std::shared_ptr<AssetImporter> importer = lookup();
        return importer == nullptr ? Code::Finished : answerMissingFile(importer);
    });
    const auto reporter = m_tasks.add(kDeferred, [this, lookup] {
        const std::shared_ptr<AssetImporter> importer = lookup();
        return importer == nullptr ? Code::Finished : reportImportProgress(importer);
    });
    return {runner, relay, reporter};
}

AssetLibraryImpl::Code AssetLibraryImpl::runImportStep(const std::shared_ptr<AssetImporter>& importer) {
    if (importer->isCancelled()) {
        return Code::Cancelled;
    }
    try {
        if (!importer->runNextStep()) {
            // Cancelling is what ends the other two tasks: the relay and the reporter stop on a
            // cancelled importer, and would otherwise go on polling one that never finishes.
            importer->cancel();
            return Code::Failed;
        }
    } catch (...) {
        // Through a copy, so that the entry reaches the import's journal while the importer's
        // own worst level stays as its steps left it.
        LoggerFront logger = importer->logger();
        logger.critical(kCodeFailure, "has been catched during the import process");
        importer->cancel();
        return Code::Failed;
    }
    // If the importer was cancelled during this step the result is Running, and the next run
    // returns Cancelled from the check at the top.
    return importer->isFinished() && !importer->isCancelled() ? Code::Finished : Code::Running;
}

// Puts a step's question about a missing file to the observers and wakes the step with the
// outcome. An empty name means that no step is waiting.
AssetLibraryImpl::Code AssetLibraryImpl::answerMissingFile(const std::shared_ptr<AssetImporter>& importer) {
    const std::string name = importer->missingFileName();
    if (!name.empty()) {
        std::vector<std::filesystem::path> paths;
        try {
            // Reset before each question, because an observer may ask for a postponement while it
            // is being notified.
            m_answerPostponed = false;
            notify(&ImporterObserver::fileNotFound, importer->descriptor().id, name, std::ref(paths));
            // A cancelled import is answered at once: nobody is to wait for the user's answer.
            if (std::exchange(m_answerPostponed, false) && !importer->isCancelled()) {
                // Returning without answer() leaves the question open, so a later poll asks it
                // again.
                return Code::Running;
            }
            if (!paths.empty()) {
                importer->addSearchPaths(paths);
                writeImporterChunk(*importer);
            } else {
                importer->skipFile(name);
            }
        } catch (const std::exception& error) {
            // The step must not wait for an answer that never comes: the file is skipped.
            m_logger.warning("the missing file {} is skipped: {}", name, error.what());
            importer->skipFile(name);
        }
        // Reached with search paths added, with the file skipped and after a caught exception, but
        // not when the answer was postponed. The waiting step goes on from here.
        importer->answer();
    }
    return importer->isCancelled() || importer->isFinished() ? Code::Finished : Code::Running;
}

// Tells the observers how far the current step and the whole import have got, and keeps the last
// reported fraction for each import in m_reportedProgress.
AssetLibraryImpl::Code AssetLibraryImpl::reportImportProgress(const std::shared_ptr<AssetImporter>& importer) {
    const foundation::Uid id = importer->descriptor().id;
    const std::string key = id.toString();
    if (importer->isCancelled()) {
        m_reportedProgress.erase(key);
        return Code::Finished;
    }
    const ImportStep step = importer->currentStep();
    // A step with 3 of 8 units done gives 0.375; a step without units counts as 0 instead of
    // dividing by zero.
    const double stepProgress = step.total == 0 ? 0.0 : (1.0 / step.total) * step.done;
    const std::int32_t number = importer->stepNumber(step.id);
    const auto reported = m_reportedProgress.find(key);
    // Exact comparison works here because the same `total` and `done` give the same double. An
    // unchanged fraction is not reported again.
    if (reported != m_reportedProgress.end() && reported->second == stepProgress) {
        return Code::Running;
    }
    m_reportedProgress[key] = stepProgress;
    AssetLibrary& library = *this;
    // The last report is a plain 1.0 for the whole import, without a stepProgressed, and the
    // import's entry goes from the map.
    if (step.id == kNoStepLeft || importer->isFinished()) {
        m_reportedProgress.erase(key);
        notify(&ImporterObserver::importProgressed, std::ref(library), id, 1.0);
        return Code::Finished;
    }
    notify(&ImporterObserver::stepProgressed, std::ref(library), id, stepProgress, number, step.id);
    const auto count = static_cast<double>(importer->stepCount());
    // Counts by step number alone: step number 3 of 12 gives 0.25, however far that step has got.
    const double importProgress = count == 0.0 ? 0.0 : static_cast<double>(number) / count;
    notify(&ImporterObserver::importProgressed, std::ref(library), id, importProgress);
    return Code::Running;
}

// Brings an import whose tasks have ended to its outcome: cancelled, unfinished, critical or
// recorded. Running means that the deadline passed. The next call starts from the top again, and
// the journal's position and the importer's own record of written assets keep work from being
// repeated.
AssetLibraryImpl::Code AssetLibraryImpl::finishImport(const foundation::Uid& id,
                                                      const std::filesystem::path& path,
                                                      JournalHandOn& journal, Deadline deadline) {
    try {
        const std::shared_ptr<AssetImporter> importer = m_database.importer(id);
        const std::optional<LoggerFront> logger = m_database.logger(id);
        if (importer == nullptr || !logger) {
            m_logger.critical(path, kCodeUnfinished, "has neither been cancelled nor finished");
            return Code::Finished;
        }
        // Comes before the outcomes are told apart, so that the journal of a cancelled or critical
        // import is handed on too.
        if (!handOnJournal(*importer, journal, deadline)) {
            return Code::Running;
        }
        if (importer->isCancelled()) {
            // Sent before the removal, while observers can still look the import up.
            notify(&ImporterObserver::importCancelled, std::ref(static_cast<AssetLibrary&>(*this)), id);
            m_logger.info(path, kCodeCancelled, "has been cancelled");
            m_database.remove(id);
            return Code::Finished;
        }
        if (!importer->isFinished()) {
            m_logger.critical(path, kCodeUnfinished, "has neither been cancelled nor finished");
            m_database.remove(id);
            return Code::Finished;
        }
        const bool critical = logger->worstLevel() >= static_cast<std::int32_t>(LogLevel::Critical);
        // The chunks are written before the import is recorded, so that recording it writes none.
        if (!critical && !writeEmbeddedAssets(*importer, deadline)) {
            return Code::Running;
        }
        writeImporterChunk(*importer);
        if (critical) {
            m_logger.critical(path, kCodeFailure, "the import progress has returned a critical issue");
            m_database.remove(id);
            return Code::Finished;
        }
        // Ends the running state that createImporter set, before the command is pushed.
        importer->setRecording(false);
        // Lands in the batch that runImportEnd opened, together with whatever placeImport adds.
        m_document->commandStack().push(std::make_unique<detail::ImportCommand>(*this, m_database, m_cache, id));
        return Code::Finished;
    } catch (const std::exception& error) {
        // It stays as far as it got, saved as any finished import is.
        if (const std::shared_ptr<AssetImporter> importer = m_database.importer(id)) {
            importer->setRecording(false);
        }
        m_logger.critical(path, kCodeFailure, "has been catched during the final import step");
        m_logger.warning("final import step: {}", error.what());
        // Since this is not Running, runImportEnd takes the end as done and does not try it again.
        return Code::Failed;
    }
}

// The counterpart of finishImport for an importer that the database handed over. It writes no
// chunks and pushes no command; an import whose steps stopped early stays in the database but is
// made inactive.
AssetLibraryImpl::Code AssetLibraryImpl::finishResumedImport(const std::shared_ptr<AssetImporter>& importer,
                                                             std::uint64_t generation,
                                                             JournalHandOn& journal) {
    if (!handOnJournal(*importer, journal, m_stepClock() + kStepBudget)) {
        return Code::Running;
    }
    if (importer->isFinished()) {
        return Code::Finished;
    }
    // Its steps have stopped for good (cancelled or failed): what is left of them is dropped, so
    // that a clear, which waits until every import can be reset, can let it go.
    importer->abandonSteps();
    // Cancelled by a clear, it belonged to content that is gone: nobody is to hear of it.
    if (generation != m_generation) {
        return Code::Finished;
    }
    notify(&ImporterObserver::importFailed, importer->descriptor());
    // From here on, queries limited to active imports pass over it, and dropStaleImporter looks at
    // it when the file is imported again.
    m_database.setActive(importer->descriptor().id, false);
    return Code::Finished;
}

AssetLibraryImpl::Code AssetLibraryImpl::placeImport(const std::filesystem::path& path) {
    try {
        // A cancelled or critical import has been removed by now, so it normally gives the nil
        // identifier here and nothing is placed.
        const foundation::Uid id = m_database.findByPath(path, ImporterDatabase::All);
        if (!id.isNull()) {
            instantiateImport(id);
        }
    } catch (const std::exception& error) {
        // The batch is closed on the failing path as well as on the normal one, because no other
        // task closes it for this import.
        m_document->commandStack().endBatch();
        m_logger.critical(path, kCodeFailure, "has been catched during the spawn");
        m_logger.warning("spawn: {}", error.what());
        return Code::Failed;
    }
    m_document->commandStack().endBatch();
    return Code::Finished;
}

// Passes the importer's journal to the library's logger in blocks, and returns false when the
// deadline passes. For 1300 entries the blocks hold 512, 512 and 276.
bool AssetLibraryImpl::handOnJournal(AssetImporter& importer, JournalHandOn& journal, Deadline deadline) {
    // A block is written out at once; the budget is looked at between blocks.
    constexpr std::size_t kBlock = 512;
    // The entries are taken from the importer once; later calls go on from `next`.
    if (!journal.taken) {
        journal.entries = importer.takeJournal();
        journal.taken = true;
    }
    // Starts as true, so that each call writes at least one block and gets on even if its deadline
    // has already passed.
    bool inTime = true;
    while (journal.next < journal.entries.size() && inTime) {
        const std::size_t count = std::min(kBlock, journal.entries.size() - journal.next);
        m_logger.logger().recordBlock(
            importer.descriptor(),
            std::span<const JournalEntry>(journal.entries).subspan(journal.next, count));
        journal.next += count;
        inTime = m_stepClock() < deadline;
    }
    if (!inTime) {
        return false;
    }
    // Frees the entries but leaves `next` as it is. With no entries left, the loop is skipped when
    // finishImport calls again for the same end.
    journal.entries = {};
    return true;
}

bool AssetLibraryImpl::writeEmbeddedAssets(AssetImporter& importer, Deadline deadline) {
    // finishImport may come back here after the assets are done, and then no storage has to be
    // created.
    if (importer.embeddedAssetsWritten()) {
        return true;
    }
    const std::unique_ptr<Storage> storage = m_storageManager->createStorage();
    // A last block that spent the budget leaves the import's record and its recording to the next poll.
    return importer.writeEmbeddedAssets(*storage, [&] { return m_stepClock() < deadline; }) &&
           m_stepClock() < deadline;
}

void AssetLibraryImpl::writeImporterChunk(const AssetImporter& importer) {
    foundation::DataBuffer record;
    {
        // The inner scope destroys the archive before the buffer it writes to is moved into the
        // storage.
        OutputArchive out(record);
        writeVersion(out);
        importer.save(out);
    }
    const std::unique_ptr<Storage> storage = m_storageManager->createStorage();
    storage->write(importer.descriptor().id.toString(), std::move(record), {}, Storage::defaultTable);
}

// Just asks for the stop. The steps' tasks notice it later, and finishImport then sends
// importCancelled for a new import.
void AssetLibraryImpl::cancelImport(const foundation::Uid& importer) {
    if (m_database.cancel(importer)) {
        notify(&ImporterObserver::importCancelling, std::ref(static_cast<AssetLibrary&>(*this)), importer);
    }
}

void AssetLibraryImpl::runTasks() {
    // A frame may take seconds: were the steps launched once a tick, the frame would set the
    // pace of an import of a thousand small steps.
    // The budget is real time spent waiting, whatever clock the document's behaviour reads.
    const Deadline deadline = m_stepClock() + kStepBudget;
    m_tasks.update(0.0);
    // Each pass takes over a step that has ended and launches the next. With no step running, a
    // tick costs a single update.
    while (awaitStepEnd(deadline)) {
        m_tasks.update(0.0);
    }
}

// Waits for a running step to end, and returns true when another update is worth making before the
// deadline.
bool AssetLibraryImpl::awaitStepEnd(Deadline deadline) {
    // Expired and finished runners go first, so that the lock() calls below give a task to look
    // at.
    std::erase_if(m_stepRunners, [](const StepRunner& runner) {
        const std::shared_ptr<Task> task = runner.task.lock();
        return task == nullptr || task->isFinished();
    });
    std::vector<std::shared_ptr<Task>> running;
    for (const StepRunner& runner : m_stepRunners) {
        const std::shared_ptr<Task> task = runner.task.lock();
        if (!task->hasPendingRun()) {
            // Its step has ended and been taken: the next poll launches the next one.
            return m_stepClock() < deadline;
        }
        // A step that waits for the user's answer ends only after a later tick has asked.
        const std::shared_ptr<AssetImporter> importer = runner.lookup();
        // If every step is waiting for an answer, `running` stays empty and the tick ends without
        // waiting.
        if (importer != nullptr && importer->missingFileName().empty()) {
            running.push_back(task);
        }
    }
    // Each running step in turn, in slices, so that whichever ends first is taken.
    constexpr std::chrono::microseconds kSlice{500};
    while (!running.empty()) {
        const auto left = deadline - m_stepClock();
        if (left <= std::chrono::steady_clock::duration::zero()) {
            return false;
        }
        // With 3 ms left, a single step is awaited for the whole 3 ms, while two steps get 0.5 ms
        // each in turn.
        const std::chrono::nanoseconds wait =
            running.size() == 1 ? left : std::min<std::chrono::nanoseconds>(kSlice, left);
        for (const std::shared_ptr<Task>& task : running) {
            if (task->awaitPendingRun(wait)) {
                return true;
            }
        }
    }
    return false;
}

void AssetLibraryImpl::resumeImport(const std::shared_ptr<AssetImporter>& importer) {
    if (importer == nullptr || !m_database.insert(importer)) {
        return;
    }
    // Here the tasks hold the importer itself, so they go on to their end even if the database
    // lets it go.
    const auto steps = appendStepTasks([importer] { return importer; });
    // The generation is captured when the task is queued, so a later clear can be told by
    // comparison. The lambda is mutable because the journal's position must last from one poll to
    // the next.
    m_tasks.add(
        kDeferred,
        [this, importer, generation = m_generation, journal = JournalHandOn{}]() mutable {
            return finishResumedImport(importer, generation, journal);
        },
        steps);
}

// Removes the active imports that have no used assets, each through a command of its own. An empty
// candidate list means that all active imports are considered.
void AssetLibraryImpl::removeUnusedImports(const std::vector<foundation::Uid>& candidates) {
    // Collected first, so that no command is pushed while the database is being walked.
    std::vector<foundation::Uid> unused;
    m_database.forEachImporter(
        [&](const std::shared_ptr<AssetImporter>& importer) {
            const foundation::Uid id = importer->descriptor().id;
            if (!candidates.empty() && std::find(candidates.begin(), candidates.end(), id) == candidates.end()) {
                return;
            }
            if (importer->usedAssets().empty()) {
                unused.push_back(id);
            }
        },
        ImporterDatabase::Active);
    for (const foundation::Uid& id : unused) {
        m_document->commandStack().push(
            std::make_unique<detail::ImportRemoveCommand>(*this, m_database, m_cache, id));
    }
}

// --- The document's lifecycle -----------------------------------------------------------------

void AssetLibraryImpl::clear() {
    // From here on, load tasks and resumed imports queued earlier find a different generation and
    // stay silent.
    ++m_generation;
    AssetLibrary& library = *this;
    m_database.forEachImporter(
        [&](const std::shared_ptr<AssetImporter>& importer) {
            // A running import was never announced, and its step may still be adding assets on
            // its worker thread: it is cancelled below and ends as cancelled.
            if (!importer->isFinished()) {
                return;
            }
            const foundation::Uid id = importer->descriptor().id;
            std::vector<Uri> uris;
            uris.reserve(importer->assets().size());
            for (const std::shared_ptr<BaseAsset>& asset : importer->assets()) {
                uris.push_back(asset->descriptor().uri);
            }
            // Inactive imports lose their cache entries too, but the observers are not told.
            if (importer->isActive()) {
                notify(&ImporterObserver::assetsRemoved, std::ref(library), id, uris);
                notify(&ImporterObserver::importerRemoved, std::ref(library), id);
            }
            for (const Uri& uri : uris) {
                m_cache.erase(uri);
            }
        },
        ImporterDatabase::All);
    // Running imports need time to stop, so the database is emptied in a task that polls until
    // removeStopped succeeds. The part counts as cleared only then.
    m_tasks.add(kDeferred, [this] {
        if (!m_database.removeStopped()) {
            return Code::Running;
        }
        m_document->setPartState(assetPart, partCleared);
        return Code::Finished;
    });
}

void AssetLibraryImpl::loadImporterDatabase() {
    // The reader runs on the GUI thread, which owns the storage manager and its storages. A clear
    // that comes before the load is done (a failed open starts a new document) supersedes it: the
    // load then reads and reports nothing.
    const std::uint64_t generation = m_generation;
    const auto reader = m_tasks.add(kDeferred, [this, generation] {
        if (generation == m_generation) {
            readImporterDatabase();
        }
        return Code::Finished;
    });
    // Must follow the reader: what the load brings in is not there to wait for until it has run.
    const auto settler =
        m_tasks.add(kAsync, [this] { return m_database.allSettled() ? Code::Finished : Code::Running; }, {reader});
    m_tasks.add(
        kDeferred,
        [this, generation] {
            // Checked again, because a clear may have come while the loaded imports were settling.
            if (generation == m_generation) {
                announceLoadedImporters();
            }
            return Code::Finished;
        },
        {settler});
}

void AssetLibraryImpl::readImporterDatabase() {
    // A project without imports has no list; a damaged one is logged by the database.
    static_cast<void>(m_database.load());
}

void AssetLibraryImpl::announceLoadedImporters() {
    // The part is marked as loaded before the observers hear of the first import.
    m_document->setPartState(assetPart, partLoaded);
    AssetLibrary& library = *this;
    m_database.forEachImporter(
        [&](const std::shared_ptr<AssetImporter>& importer) {
            const foundation::Uid id = importer->descriptor().id;
            // Each import is announced before its assets; clear tells of the removal in the
            // opposite order.
            notify(&ImporterObserver::importerAdded, std::ref(library), id);
            std::vector<Uri> uris;
            uris.reserve(importer->assets().size());
            for (const std::shared_ptr<BaseAsset>& asset : importer->assets()) {
                uris.push_back(asset->descriptor().uri);
            }
            notify(&ImporterObserver::assetsAdded, std::ref(library), id, uris);
        },
        ImporterDatabase::Active);
}

void AssetLibraryImpl::saveImporterDatabase() {
    // A save holds each import whole: one whose end is under way is recorded first.
    completeImportEnds();
    m_database.save();
}

} // namespace quorin::dawn
