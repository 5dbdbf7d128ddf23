#pragma once

#include "document/ArchetypeRouter.h"
#include "document/Document.h"
#include "engine/EngineDocument.h"
#include "io/StorageObserver.h"

#include "foundation/command/CommandStack.h"
#include "foundation/command/CommandStackObserver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace quorin::foundation {
class SyncTask;
class TaskList;
} // namespace quorin::foundation

namespace quorin::dawn {

class AssetLibraryImpl;
class MetadataImpl;
class SelectionManagerImpl;
class StorageManagerImpl;
class System;
enum class ArchetypeLevel : std::uint32_t;

// The first base of the document, so that its undo history exists before the document
// registers with it and goes after everything that may still point into it.
class BaseDocumentImpl {
protected:
    static constexpr std::uint64_t historyLimit = 20;

    BaseDocumentImpl() = default;
    ~BaseDocumentImpl() = default;

    foundation::CommandStack m_commandStack{historyLimit};
};

// The open project of the System: its entities, selection, asset library, metadata, undo
// history, name and auto-save settings, and the operations that replace or persist the whole
// content. Clearing and loading are sequenced as tasks on the document's own task list, polled
// by the engine's tick, and gated by a readiness table in which the parts (1 asset library,
// 2 selection manager, 4 registry, 8 storage manager) report themselves cleared (1) or loaded
// (2). The table is guarded by a mutex: the task that waits for the loaded state reads it on a
// worker thread while the parts write it on the GUI thread. Each replacement of the content (a
// new document, an open, a backup reload) is numbered; any number of them may be asked for
// within one tick, and only the last one runs to its end: the queued tasks of the earlier ones
// end without touching anything. Everything else belongs to the GUI thread.
class DocumentImpl final : private BaseDocumentImpl,
                           public Document,
                           public EngineDocument,
                           public ArchetypeRouter,
                           public foundation::CommandStackObserver,
                           public StorageObserver {
public:
    // Parts of the readiness table and their states.
    static constexpr std::uint32_t assetPart = 1;
    static constexpr std::uint32_t selectionPart = 2;
    static constexpr std::uint32_t registryPart = 4;
    static constexpr std::uint32_t storagePart = 8;
    static constexpr std::uint32_t allParts = assetPart | selectionPart | registryPart | storagePart;
    static constexpr std::uint32_t loadedParts = assetPart | selectionPart | registryPart;
    static constexpr std::uint32_t stateIdle = 0;
    static constexpr std::uint32_t stateCleared = 1;
    static constexpr std::uint32_t stateLoaded = 2;
    // The journal code of a failed save or auto-save.
    static constexpr std::uint32_t saveFailedCode = 15;
    // The journal code of a refused open or a failed load.
    static constexpr std::uint32_t openFailedCode = 16;

    // Modified flags.
    static constexpr std::uint32_t importRunning = 1;
    static constexpr std::uint32_t entitiesModified = 4;
    static constexpr std::uint32_t workingCopyModified = 8;

    // An empty document of `system`, over the storage manager that holds its project.
    DocumentImpl(System& system, StorageManagerImpl& storageManager);
    ~DocumentImpl() override;
    DocumentImpl(const DocumentImpl&) = delete;
    DocumentImpl& operator=(const DocumentImpl&) = delete;

    // Document: parts.
    AssetLibrary& assetLibrary() override;
    SelectionManager& selectionManager() override;
    Registry& registry() override;
    const Registry& registry() const override;
    foundation::CommandStack& commandStack() override { return m_commandStack; }

    // Document: lifecycle.
    void newDocument() override;
    // Destroys every definition, mesh, material and texture that nothing uses, and the imports
    // none of whose assets is used any more, as one undo step.
    void cleanProject() override;
    // Destroys `entity` when nothing uses it, then what only it used (a definition's mesh and
    // materials, a material's textures), as one undo step; with `purgeAssets` also the imports
    // of what was destroyed when none of their assets is used any more.
    void purgeEntity(entt::entity entity, bool purgeAssets);
    [[nodiscard]] bool open(const std::filesystem::path& path) override;
    [[nodiscard]] bool save() override;
    [[nodiscard]] bool saveAs(const std::filesystem::path& path) override;
    [[nodiscard]] bool projectFileChanged() const override;
    [[nodiscard]] bool saveOverChangedFile() override;
    void setFileWorkRunner(FileWorkRunner runner) override;
    [[nodiscard]] bool isSaving() const override;
    void cancelSave() override;
    [[nodiscard]] double saveProgress() const override;
    [[nodiscard]] bool isOpenElsewhere(const std::filesystem::path& path) const override;
    [[nodiscard]] std::uint32_t modifiedFlags() const override;
    void discardChanges() override;
    [[nodiscard]] bool isReady() const override;
    [[nodiscard]] bool canUndo() const override;
    [[nodiscard]] bool canRedo() const override;
    void undo() override;
    void redo() override;
    [[nodiscard]] const std::filesystem::path& path() const override;
    [[nodiscard]] const std::string& name() const override;
    void setName(const std::string& name) override;
    [[nodiscard]] bool hasBackup() const override;
    void newProject() override;
    void loadBackup() override;
    [[nodiscard]] bool isAutoSaveEnabled() const override;
    [[nodiscard]] std::int32_t autoSaveInterval() const override;
    void setAutoSaveEnabled(bool enabled) override;
    void setAutoSaveInterval(std::int32_t minutes) override;
    void requestAutoSave() override;
    void resetAutoSaveTimer() override;
    void setPartState(std::uint32_t partMask, std::uint32_t state) override;
    [[nodiscard]] bool arePartsInState(std::uint32_t state, std::uint32_t partMask) const override;

    // Document: entity operations (DocumentEntities.cpp).
    [[nodiscard]] std::optional<Archetype::Type> typeOf(entt::entity entity) const override;
    [[nodiscard]] std::vector<entt::entity> entitiesOfType(Archetype::Type mask) const override;
    [[nodiscard]] bool isOfType(Archetype::Type type, entt::entity entity) const override;
    entt::entity createArchetype(Archetype::Type type) override;
    [[nodiscard]] std::uint32_t useCount(Archetype::Type type, entt::entity entity) const override;
    [[nodiscard]] bool canDestroy(Archetype::Type type, entt::entity entity) const override;
    bool destroy(Archetype::Type type, entt::entity entity) override;
    [[nodiscard]] bool canDuplicate(Archetype::Type type, entt::entity entity) const override;
    entt::entity duplicate(Archetype::Type type, entt::entity entity) override;
    [[nodiscard]] bool canRestore(entt::entity entity) const override;
    bool restore(entt::entity entity) override;
    [[nodiscard]] bool isExportable(entt::entity entity) const override;
    [[nodiscard]] bool canInstantiate(entt::entity entity) const override;
    void instantiate(entt::entity definition, const glm::vec3& position, entt::entity parent) override;
    void assignMaterial(entt::entity material, entt::entity definition, std::uint64_t slot,
                        bool purgeReplaced) override;
    void makeUnique(entt::entity instance) override;
    [[nodiscard]] std::optional<entt::entity> currentCameraEntity() const override;
    [[nodiscard]] std::optional<Camera> currentCamera() override;
    [[nodiscard]] ProjectSettings projectSettings() override;
    [[nodiscard]] Auxiliary auxiliary() override;

    // The entity operations with a level or a filter.
    using EntityFilter = std::function<bool(entt::entity)>;
    [[nodiscard]] std::vector<entt::entity> collectEntitiesOfType(Archetype::Type mask,
                                                                  const EntityFilter& filter) const;
    entt::entity createArchetype(Archetype::Type type, ArchetypeLevel level);
    std::optional<entt::entity> instantiate(entt::entity definition, ArchetypeLevel level,
                                            const glm::vec3& position, entt::entity parent);
    // The default content of a new document: the singular entities, a camera, an environment, a
    // baking and a visibility configuration, selected; then `ready`, a clear modified flag and
    // `defaultsCreated`. On a document that has them already, nothing is made twice: the
    // existing singular entities and the newest entity of each of the four kinds are kept.
    // Made while a replacement of the content is under way (the engine's start), the content is
    // announced as cleared again when that replacement's clear runs.
    void resetToDefaults() override;
    [[nodiscard]] bool isReplacing() const override;
    // The ground, made on first request.
    entt::entity ensureGround();

    // Kind tests: valid, not soft-deleted, carrying the kind's marker.
    [[nodiscard]] bool isAsset(entt::entity entity) const;
    [[nodiscard]] bool isGround(entt::entity entity) const;
    [[nodiscard]] bool isLightDefinition(entt::entity entity) const;
    [[nodiscard]] bool isLightInstance(entt::entity entity) const;
    [[nodiscard]] bool isMaterial(entt::entity entity) const;
    [[nodiscard]] bool isObjectDefinition(entt::entity entity) const;
    [[nodiscard]] bool isObjectInstance(entt::entity entity) const;
    [[nodiscard]] bool isTexture(entt::entity entity) const;

    // Members other services reach.
    [[nodiscard]] MetadataImpl& metadata();
    [[nodiscard]] SelectionManagerImpl& selectionManagerImpl();
    [[nodiscard]] const SelectionManagerImpl& selectionManagerImpl() const;
    [[nodiscard]] AssetLibraryImpl& assetLibraryImpl();
    [[nodiscard]] foundation::TaskList& tasks();

    // Polls the document's tasks once with no time budget; called at the end of every engine tick.
    void updateTasks() override;
    // Polls the asset library's tasks once with no time budget.
    void runAssetTasks() override;
    // Advances the auto-save count by `seconds` and writes into the working copy when due and
    // something changed. A failed write, whatever it throws, is journaled at CRITICAL level (the
    // System's observers hear it) and tried again at the next due time; the tick goes on.
    void autoSave(double seconds) override;
    // Writes every part into the working copy.
    void writeToStorage();

    // CommandStackObserver and StorageObserver.
    void changed() override;
    void applying() override;
    void applied() override;
    void modifiedChanged() override;

private:
    struct Impl;
    struct LoadOutcome;

    // Starts a replacement of the content and returns its number. Whatever an earlier
    // replacement still has queued ends without touching the document: the last request wins.
    std::uint64_t beginReplacement();
    // Whether no replacement was asked for after the one numbered `replacement`.
    [[nodiscard]] bool isCurrentReplacement(std::uint64_t replacement) const;
    // Marks the replacement numbered `replacement` as ended; false, changing nothing, when a
    // later one was asked for.
    bool endReplacement(std::uint64_t replacement);
    // When `replacement` is still the current one and every part of `partMask` is in `state`,
    // sets those parts idle, all in one step under the table's lock; true then.
    bool settleParts(std::uint64_t replacement, std::uint32_t state, std::uint32_t partMask);
    // Tells the observers `clearing`; content made from here on while the replacement is under
    // way is told again when the clear runs.
    void announceClearing();
    // Posts the clear of the parts (the storage manager's project too when `includingStorage`)
    // for the replacement numbered `replacement`; returns the task that waits until they all
    // report themselves cleared and raises `cleared`.
    std::shared_ptr<foundation::SyncTask> postClear(std::uint64_t replacement, bool includingStorage);
    // Posts the load of the parts from the working copy; returns the task that waits for them.
    std::shared_ptr<foundation::SyncTask> postLoad(std::uint64_t replacement,
                                                   const std::shared_ptr<LoadOutcome>& outcome);
    // Posts the task that ends a load once `waiting` is done: `loaded` with `path`, or after a
    // failed load `loadFailed` and a new document.
    void postLoadEnd(std::uint64_t replacement, const std::shared_ptr<foundation::SyncTask>& waiting,
                     const std::shared_ptr<LoadOutcome>& outcome, const std::filesystem::path& path);
    void clearParts(bool includingStorage);
    // Loads the selection; a damaged selection chunk is journaled and leaves nothing selected.
    // False when the stored selection is damaged (it is logged and not restored).
    [[nodiscard]] bool loadSelection();
    [[nodiscard]] std::set<std::string> importsInUse() const;
    // Fails the load when the project lacks a part of its imports that its content needs.
    void checkImportsNeeded(LoadOutcome& outcome);
    // Tells the journal (at error level, so that the System's observers hear it) and the
    // document's observers why the project at `path` did not open, then starts a new document.
    void reportLoadFailure(const std::filesystem::path& path, const std::string& reason);
    // Sets `ready`; it stays set for the rest of the run.
    void markReady();
    // Remembers, while a replacement is under way, that content was made after its `clearing`:
    // its clear then tells the observers `clearing` once more, so that none of them keeps what
    // the clear removes.
    void noteContentMadeWhileReplacing();
    template <typename Call>
    [[nodiscard]] bool guardedSave(const char* operation, const std::filesystem::path& source, Call&& call);
    // Writes the parts into the working copy; false, with the cause kept, when the working copy
    // cannot take them (its disk full, the file or its folder no longer writable).
    [[nodiscard]] bool writeToWorkingCopy();
    // A save or Save As into `destination`: the parts go into the working copy and `write`
    // commits it; when the working copy cannot take them, they go straight into the new file.
    template <typename Write>
    [[nodiscard]] bool saveInto(const char* operation, const std::filesystem::path& destination, Write&& write);
    // Tells the observers once, until the working copy takes a write again, that the backup of
    // the changes cannot be written.
    void tellAutoSaveFailed(const std::string& reason);

    std::unique_ptr<Impl> m_impl;
};

} // namespace quorin::dawn
