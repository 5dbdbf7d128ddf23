#pragma once

#include "api/Archetype.h"

#include "foundation/observer/Subject.h"
#include "io/StorageManager.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorin::foundation {
class CommandStack;
}

namespace quorin::dawn {

class AssetLibrary;
class Auxiliary;
class Camera;
class ProjectSettings;
class Registry;
class SelectionManager;

class DocumentObserver;
class ArchetypeObserver;
class AssetObserver;
class FocalObserver;
class PostProcessObserver;
class ScriptObserver;
class ProjectSettingsObserver;
class BakingObserver;
class RenderObserver;
class VisibilityConfigObserver;
class SceneGraphItemObserver;
class InstanceObserver;
class GroundObserver;
class GroupInstanceObserver;
class ObjectInstanceObserver;
class ObjectDefinitionObserver;
class HeliodonObserver;
class EnvironmentObserver;
class LightInstanceObserver;
class LightDefinitionObserver;
class MaterialObserver;
class TextureSettingsObserver;
class RealisticMaterialObserver;
class PbrMetallicMaterialObserver;
class EmissiveMaterialObserver;
class WaterMaterialObserver;
class OverlayMaterialObserver;
class MeshObserver;
class TextureObserver;
class CameraObserver;
class OrthoCameraObserver;
class TargetedTransformObserver;
class AuxiliaryObserver;

// The observer interfaces of a document, one list each, in this order. The interfaces are
// declared in "document/observers/DocumentObserver.h" and "document/observers/EntityObservers.h".
using DocumentObservers = foundation::TypeSet<
    DocumentObserver, ArchetypeObserver, AssetObserver, FocalObserver, PostProcessObserver, ScriptObserver,
    ProjectSettingsObserver, BakingObserver, RenderObserver, VisibilityConfigObserver, SceneGraphItemObserver,
    InstanceObserver, GroundObserver, GroupInstanceObserver, ObjectInstanceObserver, ObjectDefinitionObserver,
    HeliodonObserver, EnvironmentObserver, LightInstanceObserver, LightDefinitionObserver, MaterialObserver,
    TextureSettingsObserver, RealisticMaterialObserver, PbrMetallicMaterialObserver, EmissiveMaterialObserver,
    WaterMaterialObserver, OverlayMaterialObserver, MeshObserver, TextureObserver, CameraObserver,
    OrthoCameraObserver, TargetedTransformObserver, AuxiliaryObserver>;

// The open project, as the user interface, the scripts, the engine and the document's own
// services reach it: its entities, its asset library and its observer lists. Everything that
// changes the document tells the observers of the matching interface, in the order in which
// they attached; the subject owns none of them.
class Document : public foundation::Subject<DocumentObservers> {
public:
    Document() = default;
    virtual ~Document();

    // The document's asset library.
    virtual AssetLibrary& assetLibrary() = 0;

    // Records the readiness of the document's parts: every part whose bit (1 asset library,
    // 2 selection manager, 4 registry, 8 storage manager) lies within `partMask` takes `state`
    // (0 idle, 1 cleared, 2 loaded).
    virtual void setPartState(std::uint32_t partMask, std::uint32_t state) = 0;

    // The entity-component store of the document; free functions reach it through registryOf.
    virtual Registry& registry() = 0;
    virtual const Registry& registry() const = 0;

    // The undo history of the document; every undoable change is pushed here.
    virtual foundation::CommandStack& commandStack() = 0;

    // The lifecycle of the whole content. The operations below have refusing defaults (nothing
    // happens, false, empty results) for documents that hold entities but no project, such as
    // those of tools and tests; DocumentImpl implements them all.

    // The selections of the document's selection contexts.
    virtual SelectionManager& selectionManager() = 0;

    // Empties the content and fills it with the default content of a new document.
    virtual void newDocument() {}
    // Removes resources no longer in use.
    virtual void cleanProject() {}
    // Starts opening the project file at `path`; false when the file is of a newer format. How
    // the open ends is told to the DocumentObservers (`loaded`, or `loadFailed` with the reason);
    // every refusal is also journaled at error level, so the System's observers hear it.
    [[nodiscard]] virtual bool open(const std::filesystem::path& /*path*/) { return false; }
    // Saves into the open project file; false when none is open or the save failed (a failure
    // is journaled with its reason and heard by the System's observers).
    [[nodiscard]] virtual bool save() { return false; }
    // Saves into `path`, which becomes the project file; false when the save failed.
    [[nodiscard]] virtual bool saveAs(const std::filesystem::path& /*path*/) { return false; }
    // Whether the open project's file was changed on disk since this document read or wrote it
    // (by another instance of the program, a sync client, a colleague on a shared folder): save
    // refuses to write over that change, and saveOverChangedFile does it.
    [[nodiscard]] virtual bool projectFileChanged() const { return false; }
    // Saves as save does, over the project file as it is now on disk, changed or not.
    [[nodiscard]] virtual bool saveOverChangedFile() { return false; }
    // Hands the file work of every save from now on to `runner`. While a save runs, another
    // save is refused (its failure says why) and the auto-save waits for it; edits go on, and
    // what was not in the document when the save began keeps the project modified.
    virtual void setFileWorkRunner(FileWorkRunner /*runner*/) {}
    // Whether a save runs.
    [[nodiscard]] virtual bool isSaving() const { return false; }
    // Ends the save under way from any thread, before its file is put in place: the save fails as
    // cancelled, the file on disk stays as it was and the project stays modified.
    virtual void cancelSave() {}
    // The share of the save under way done, from 0 to 1, for any thread.
    [[nodiscard]] virtual double saveProgress() const { return 0.0; }
    // Whether another running instance of the program has the project file at `path` open.
    [[nodiscard]] virtual bool isOpenElsewhere(const std::filesystem::path& /*path*/) const { return false; }
    // 8: the working copy holds uncommitted changes, 4: the entities changed, 1: an import runs.
    [[nodiscard]] virtual std::uint32_t modifiedFlags() const { return 0; }
    // Forgets the working copy's changes and clears the entities' modified flag.
    virtual void discardChanges() {}
    // Whether the default content was made once; it stays so for the rest of the run.
    [[nodiscard]] virtual bool isReady() const { return false; }
    // Whether a new document, an open or a backup reload was asked for and has not ended: the
    // content held meanwhile is on its way out.
    [[nodiscard]] virtual bool isReplacing() const { return false; }
    [[nodiscard]] virtual bool canUndo() const { return false; }
    [[nodiscard]] virtual bool canRedo() const { return false; }
    // Queue an undo or a redo, applied at the engine's next tick.
    virtual void undo() {}
    virtual void redo() {}
    // The open project file; empty when none is open.
    [[nodiscard]] virtual const std::filesystem::path& path() const;
    [[nodiscard]] virtual const std::string& name() const;
    virtual void setName(const std::string& /*name*/) {}
    // Whether a working copy left by an earlier run can be reloaded (auto-save enabled).
    [[nodiscard]] virtual bool hasBackup() const { return false; }
    // Starts a new project in the storage manager; the content is not touched.
    virtual void newProject() {}
    // Reloads the content from the working copy left by an earlier run.
    virtual void loadBackup() {}
    [[nodiscard]] virtual bool isAutoSaveEnabled() const { return false; }
    [[nodiscard]] virtual std::int32_t autoSaveInterval() const { return 0; }
    virtual void setAutoSaveEnabled(bool /*enabled*/) {}
    virtual void setAutoSaveInterval(std::int32_t /*minutes*/) {}
    // Makes the auto-save due at the next tick, when it is enabled.
    virtual void requestAutoSave() {}
    // Starts the auto-save's interval again from now.
    virtual void resetAutoSaveTimer() {}
    // Whether every part within `partMask` is in `state` (true when the mask covers none).
    [[nodiscard]] virtual bool arePartsInState(std::uint32_t /*state*/, std::uint32_t /*partMask*/) const {
        return false;
    }

    // Operations on single entities, by kind.

    // The kind of a valid entity (0 when it has no kind marker); empty for an invalid one.
    [[nodiscard]] virtual std::optional<Archetype::Type> typeOf(entt::entity /*entity*/) const {
        return std::nullopt;
    }
    // The live entities of the kinds in `mask`, most recently added first within a kind.
    [[nodiscard]] virtual std::vector<entt::entity> entitiesOfType(Archetype::Type /*mask*/) const { return {}; }
    // Whether the live entity is of exactly the kind `type`.
    [[nodiscard]] virtual bool isOfType(Archetype::Type /*type*/, entt::entity /*entity*/) const { return false; }
    // A new entity of the kind, in one undo step; null for a kind that cannot be created.
    virtual entt::entity createArchetype(Archetype::Type /*type*/) { return entt::null; }
    // How many entities link to an asset entity; 0xFFFFFFFF for any other entity.
    [[nodiscard]] virtual std::uint32_t useCount(Archetype::Type /*type*/, entt::entity /*entity*/) const {
        return 0xFFFFFFFFU;
    }
    [[nodiscard]] virtual bool canDestroy(Archetype::Type /*type*/, entt::entity /*entity*/) const { return false; }
    virtual bool destroy(Archetype::Type /*type*/, entt::entity /*entity*/) { return false; }
    [[nodiscard]] virtual bool canDuplicate(Archetype::Type /*type*/, entt::entity /*entity*/) const {
        return false;
    }
    virtual entt::entity duplicate(Archetype::Type /*type*/, entt::entity /*entity*/) { return entt::null; }
    // Whether the asset entity can be given its asset's stored values back, and doing it.
    [[nodiscard]] virtual bool canRestore(entt::entity /*entity*/) const { return false; }
    virtual bool restore(entt::entity /*entity*/) { return false; }
    // Whether the entity can be exported into a media package.
    [[nodiscard]] virtual bool isExportable(entt::entity /*entity*/) const { return false; }
    // Writes the exportable entity with the assets it depends on into the media package at
    // `path` (see exportMediaPackage in "document/MediaPackageExport.h").
    virtual void exportPackage(entt::entity root, const std::filesystem::path& path);
    // Whether the entity is a definition that can be placed in the scene, and placing it.
    [[nodiscard]] virtual bool canInstantiate(entt::entity /*entity*/) const { return false; }
    virtual void instantiate(entt::entity /*definition*/, const glm::vec3& /*position*/, entt::entity /*parent*/) {}
    // Puts the material into the definition's slot, in one undo step.
    virtual void assignMaterial(entt::entity /*material*/, entt::entity /*definition*/, std::uint64_t /*slot*/,
                                bool /*purgeReplaced*/) {}
    // Gives the instance a definition of its own, in one undo step.
    virtual void makeUnique(entt::entity /*instance*/) {}
    // The camera selected as the current view; empty when the selection holds none.
    [[nodiscard]] virtual std::optional<entt::entity> currentCameraEntity() const { return std::nullopt; }
    // The same as a handle.
    [[nodiscard]] virtual std::optional<Camera> currentCamera();
    // The handles of the project settings and of the auxiliary view, made on first request.
    // The defaults are handles without a document, which read defaults and change nothing.
    [[nodiscard]] virtual ProjectSettings projectSettings();
    [[nodiscard]] virtual Auxiliary auxiliary();
};

} // namespace quorin::dawn
