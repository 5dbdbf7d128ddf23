#pragma once

#include "asset/AssetCache.h"
#include "asset/AssetLibrary.h"
#include "asset/AssetProvider.h"
#include "asset/ImporterDatabase.h"
#include "document/ArchetypeLevel.h"
#include "log/JournalEntry.h"
#include "log/LoggerFront.h"

#include "foundation/task/TaskList.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorin::dawn {

class AssetImporter;
class Document;
class StorageManager;
class System;

// The asset library of a document. An import of a file registers one importer in the library's
// importer database and runs its steps as tasks polled by `runTasks` on every engine tick: one
// step per launch on a worker thread, while the GUI thread relays the importer's progress and
// its questions about missing files to the ImporterObservers. The tick does not set the pace of
// the steps: within a small budget, `runTasks` launches the next step as soon as one ends. A
// finished import is pushed on the document's history as one ImportCommand, in a batch with
// whatever is placed with it, so that one undo takes it back; a cancelled or failed import leaves
// nothing behind. The assets of the imports, and those of the generated and overlay schemes, are
// handed out by Uri through the library's provider and cache.
class AssetLibraryImpl final : public AssetLibrary {
public:
    // The library's bit in the document's readiness table, and the states it reports.
    static constexpr std::uint32_t assetPart = 1;
    static constexpr std::uint32_t partCleared = 1;
    static constexpr std::uint32_t partLoaded = 2;

    // None is owned; all must outlive the library.
    AssetLibraryImpl(System& system, Document& document, StorageManager& storageManager);
    // Stops every import, waking steps that wait for a missing file, before the tasks go.
    ~AssetLibraryImpl() override;

    // AssetLibrary: queries.
    [[nodiscard]] std::vector<foundation::Uid> importers() const override;
    [[nodiscard]] std::vector<Uri> importerAssets(const foundation::Uid& importer) const override;
    [[nodiscard]] std::optional<ImporterDescriptor> importerDescriptor(const foundation::Uid& importer) const override;
    [[nodiscard]] std::optional<AssetDescriptor> assetDescriptor(const Uri& uri) const override;
    [[nodiscard]] std::optional<LoggerFront> importerLogger(const foundation::Uid& importer) const override;
    [[nodiscard]] foundation::Uid importerOfFile(const std::filesystem::path& path) const override;
    [[nodiscard]] std::vector<Uri> assetDependencies(const Uri& uri) const override;
    [[nodiscard]] const ThumbnailImpl& assetThumbnail(const Uri& uri) const override;
    [[nodiscard]] bool isImporting() const override;
    [[nodiscard]] std::size_t importerCount() const override;
    [[nodiscard]] bool isIdle() const override;
    [[nodiscard]] EarlierImport earlierImport(const std::filesystem::path& path) const override;
    [[nodiscard]] std::shared_ptr<BaseAsset> findAsset(const Uri& uri) override { return getAsset(uri); }

    // AssetLibrary: imports.
    void import(const std::filesystem::path& path, const std::vector<ImporterOption>& options) override;
    void importList(const std::filesystem::path& path, const std::vector<ImporterOption>& options) override;
    bool replaceImport(const std::filesystem::path& path,
                       const std::vector<ImporterOption>& options) override;
    void postponeMissingFileAnswer() override { m_answerPostponed = true; }
    void importAndInstantiate(const std::filesystem::path& path, const std::vector<ImporterOption>& options) override;
    void cancelImport(const foundation::Uid& importer) override;
    // Polls the tasks; while an import's step has just ended, polls again at once so that the
    // next one starts, and waits for a running step, all within `kStepBudget`.
    void runTasks() override;
    static constexpr std::chrono::milliseconds kStepBudget{16};
    // The clock `kStepBudget` is measured on: the steady clock, or one a test drives, so that
    // what a tick fits does not depend on the machine's pace. Set it while no tick runs.
    using StepClock = std::function<std::chrono::steady_clock::time_point()>;
    void setStepClock(StepClock clock) { m_stepClock = std::move(clock); }

    // AssetLibrary: placing assets in the document (AssetPlacement.cpp).
    std::vector<entt::entity> importEntities(const foundation::Uid& importer) override;
    entt::entity assetEntity(const Uri& uri) override;
    void instantiateImport(const foundation::Uid& importer) override;
    void instantiate(const Uri& uri, const glm::vec3& position, entt::entity parent) override;
    void assignMaterial(const Uri& material, entt::entity definition, std::uint64_t slot) override;
    void incrementAssetUse(const Uri& uri) override;
    void decrementAssetUse(const Uri& uri) override;

    // The asset at `uri`, shared with every other request for the same text; null when no
    // factory makes one.
    [[nodiscard]] std::shared_ptr<BaseAsset> getAsset(const Uri& uri);
    // The entity of the asset at `uri` at `level`: a mesh or texture entity that already carries
    // the address, else a new one in one undo step (none at the system level). Null when there
    // is no asset or it was not found when imported.
    entt::entity ensureAssetEntity(const Uri& uri, ArchetypeLevel level);
    // Places the asset: a definition gets an instance, a scene file what it describes.
    void instantiate(const Uri& uri, ArchetypeLevel level, const glm::vec3& position, entt::entity parent);
    // The entities of the overlay gizmos, at the system level; one the document has already is
    // kept, so that calling this again adds nothing.
    void createOverlayAssets();
    // Writes the asset's stored values back into `entity`; false when the library holds no such
    // asset.
    [[nodiscard]] bool restoreEntity(const Uri& uri, Document& document, entt::entity entity);

    // Tells the observers that every importer and asset leaves, forgets the stopped imports and
    // stops the running ones; the part is reported cleared once none is left.
    void clear();
    // Reads the project's imports, runs again those whose assets are not kept in the project,
    // and reports the part loaded once all have settled.
    void loadImporterDatabase();
    // What the last load of the imports could not read (they stay in the project as they are).
    [[nodiscard]] ImporterDatabase::Unread unreadImports() const { return m_database.unread(); }
    // Writes the imports into the working copy.
    void saveImporterDatabase();
    // Runs an import read from the project again from its file; no command is recorded.
    void resumeImport(const std::shared_ptr<AssetImporter>& importer);
    // Hides, as undoable steps, every active import among `candidates` (all when empty) none of
    // whose assets an entity uses.
    void removeUnusedImports(const std::vector<foundation::Uid>& candidates);

    [[nodiscard]] System& system() const { return *m_system; }
    [[nodiscard]] Document& document() const { return *m_document; }
    [[nodiscard]] StorageManager& storageManager() const { return *m_storageManager; }
    [[nodiscard]] AssetProvider& provider() { return m_provider; }
    [[nodiscard]] AssetCache& cache() { return m_cache; }
    [[nodiscard]] ImporterDatabase& database() { return m_database; }
    [[nodiscard]] const ImporterDatabase& database() const { return m_database; }
    // The library's background work, polled by `runTasks`.
    [[nodiscard]] foundation::TaskList& tasks() { return m_tasks; }

private:
    using Code = foundation::Task::Code;
    using TaskPointer = std::weak_ptr<foundation::SyncTask>;
    // How a step task reaches its importer: by identifier in the database, or held directly for
    // an import read back from the project.
    using ImporterLookup = std::function<std::shared_ptr<AssetImporter>()>;

    void registerFactories();
    void dropStaleImporter(const std::filesystem::path& path);
    // Takes the finished importer out of the library: its assets leave the cache, and the
    // observers hear of it when it was active.
    void dropImporter(const foundation::Uid& id);
    // Drops a finished importer of the file and makes a new one; null when it could not be made.
    [[nodiscard]] foundation::Uid createImporter(const std::filesystem::path& path, const std::vector<ImporterOption>& options);
    TaskPointer startImport(const std::filesystem::path& path);
    // Appends the step runner, the question relay and the progress reporter of an import.
    std::vector<std::weak_ptr<foundation::Task>> appendStepTasks(const ImporterLookup& lookup);
    using Deadline = std::chrono::steady_clock::time_point;
    // Whether a step runner is ready for its next launch, or its running step (one that does not
    // wait for the user's answer) ended before `deadline`.
    [[nodiscard]] bool awaitStepEnd(Deadline deadline);
    Code runImportStep(const std::shared_ptr<AssetImporter>& importer);
    Code answerMissingFile(const std::shared_ptr<AssetImporter>& importer);
    Code reportImportProgress(const std::shared_ptr<AssetImporter>& importer);
    // The journal of an ended import on its way to the library's logger, a block at a time.
    struct JournalHandOn {
        bool taken = false;
        std::vector<JournalEntry> entries;
        std::size_t next = 0;
    };
    // The end of a new import: its journal handed on and its assets' chunks written, a budget a
    // poll, then the import recorded. A save may complete it before the finisher does.
    struct ImportEnd {
        foundation::Uid id;
        std::filesystem::path path;
        JournalHandOn journal;
        bool batchOpen = false;
        bool ended = false;
    };
    // One poll of the finisher, or the whole rest of the end with a deadline that never comes.
    Code runImportEnd(ImportEnd& end, Deadline deadline);
    // Records the imports whose steps are done and whose end is under way, at once.
    void completeImportEnds();
    // The finisher runs over as many polls as the import's journal and its assets' chunks take.
    Code finishImport(const foundation::Uid& id, const std::filesystem::path& path, JournalHandOn& journal,
                      Deadline deadline);
    // Writes blocks of the chunks of an embedded import's assets until `deadline`; true once all
    // are written.
    [[nodiscard]] bool writeEmbeddedAssets(AssetImporter& importer, Deadline deadline);
    // `generation` is the library's when the import was resumed.
    Code finishResumedImport(const std::shared_ptr<AssetImporter>& importer, std::uint64_t generation,
                             JournalHandOn& journal);
    Code placeImport(const std::filesystem::path& path);
    void appendBatchCloser(const TaskPointer& finisher);
    // Hands on blocks of the importer's journal (taken out of it at the first call) until
    // `deadline`; true once every entry is handed on. A journal that needed more than one poll
    // leaves what follows it to a poll of its own.
    [[nodiscard]] bool handOnJournal(AssetImporter& importer, JournalHandOn& journal, Deadline deadline);
    // Writes the importer's record into its chunk of the working copy.
    void writeImporterChunk(const AssetImporter& importer);
    void readImporterDatabase();
    void announceLoadedImporters();
    [[nodiscard]] std::shared_ptr<AssetImporter> importerOfUri(const Uri& uri) const;

    System* m_system;
    LoggerFront m_logger;
    // Set by an observer during a missing-file question that it answers at a later tick.
    bool m_answerPostponed = false;
    StepClock m_stepClock = [] { return std::chrono::steady_clock::now(); };
    Document* m_document;
    StorageManager* m_storageManager;
    AssetProvider m_provider;
    AssetCache m_cache;
    ImporterDatabase m_database;
    // The step progress last told for each running import, by the importer's identifier text.
    std::map<std::string, double> m_reportedProgress;
    // Counts the clears, so that a load that a clear has overtaken knows it is void.
    std::uint64_t m_generation = 0;
    // The addresses of the overlay gizmos whose entities a document gets, in kind order.
    std::vector<Uri> m_overlayUris;
    // The step runners of the running imports, with the way to their importers.
    struct StepRunner {
        std::weak_ptr<foundation::Task> task;
        ImporterLookup lookup;
    };
    std::vector<StepRunner> m_stepRunners;
    // The ends of the new imports whose finisher has not ended yet.
    std::vector<std::shared_ptr<ImportEnd>> m_importEnds;
    foundation::TaskList m_tasks;
};

} // namespace quorin::dawn
