#pragma once

#include "foundation/observer/Subject.h"

#include <cstdint>

namespace quorin::foundation {
class CommandStack;
}

namespace quorin::dawn {

class AssetLibrary;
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

    // The selections of the document's selection contexts.
    virtual SelectionManager& selectionManager() = 0;
};

} // namespace quorin::dawn
