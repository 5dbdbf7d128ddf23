// The document's operations on single entities, by kind, and its default content.

#include "document/DocumentImpl.h"

#include "api/Auxiliary.h"
#include "api/Camera.h"
#include "api/ProjectSettings.h"
#include "asset/AssetEntities.h"
#include "asset/AssetLibraryImpl.h"
#include "document/ArchetypeLevel.h"
#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Auxiliary.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CreateDestroy.h"
#include "document/Duplicate.h"
#include "document/Edits.h"
#include "document/Environment.h"
#include "document/Ground.h"
#include "document/Instantiate.h"
#include "document/KindCollectors.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/ProjectSettings.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/SelectionContext.h"
#include "document/SelectionManagerImpl.h"
#include "document/Uri.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "document/observers/DocumentObserver.h"

#include "foundation/command/CommandBatch.h"

#include <array>

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;
using Collector = std::vector<entt::entity> (*)(const Registry&);

// Ties a kind value to the function that lists its entities. The order of the rows in kCollectors
// is also the order of the results in collectEntitiesOfType.
struct KindCollector {
    Type type;
    Collector collect;
};

// The kinds that lists by kind serve, in the order in which they are listed.
constexpr std::array<KindCollector, 18> kCollectors{{
    {Type::Asset, &collectAssets},
    {Type::ObjectDefinition, &collectObjectDefinitions},
    {Type::LightDefinition, &collectLightDefinitions},
    {Type::Environment, &collectEnvironments},
    {Type::Mesh, &collectMeshes},
    {Type::Texture, &collectTextures},
    {Type::Material, &collectMaterials},
    {Type::VisibilityConfig, &collectVisibilityConfigs},
    {Type::GroupInstance, &collectGroupInstances},
    {Type::ObjectInstance, &collectObjectInstances},
    {Type::LightInstance, &collectLightInstances},
    {Type::Baking, &collectBakings},
    {Type::Render, &collectRenders},
    {Type::FreeCamera, &collectFreeCameras},
    {Type::OrthoCamera, &collectOrthoCameras},
    {Type::Camera, &collectCameras},
    {Type::ProjectSettings, &collectProjectSettings},
    {Type::Ground, &collectGrounds},
}};

// The Uri is built on the first call and lives until the program ends, so the returned reference
// stays usable. resetToDefaults both looks up and creates the ground asset under this one value,
// so a later run finds what an earlier one made.
const Uri& groundUri() {
    static const Uri uri("procedural", "ground");
    return uri;
}

// The level at which the ground's asset entity is made when missing.
constexpr ArchetypeLevel kGroundAssetLevel = ArchetypeLevel::System;

// Must come before a component test, because asking EnTT for the components of an invalid entity
// is undefined. It says nothing about soft deletion: an entity carrying UndeadComponent still
// passes.
bool isValidEntity(const Registry& registry, entt::entity entity) {
    return entity != entt::null && registry.valid(entity);
}

// Three tests are needed because a soft-deleted entity stays valid and can keep its kind marker;
// UndeadComponent is what tells it from a live one. The order matters, since validity guards both
// component queries.
template <typename Marker> bool isAlive(const Registry& registry, entt::entity entity) {
    return isValidEntity(registry, entity) && registry.all_of<Marker>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

bool isSystemLevel(ArchetypeLevel level) {
    return level == ArchetypeLevel::System;
}

// The kind test of one kind value; false for a value that is not exactly one testable kind.
bool hasKindMarker(const Registry& registry, Type type, entt::entity entity) {
    // The switch compares the whole value, not single bits, so a combined mask that
    // collectEntitiesOfType would accept falls through to the default here. A new kind needs a
    // case here as well as a row in kCollectors to be both testable and listable.
    switch (type) {
    case Type::Archetype: return isAlive<ArchetypeComponent>(registry, entity);
    case Type::Asset: return isAlive<AssetComponent>(registry, entity);
    case Type::ObjectDefinition: return isAlive<ObjectDefinitionComponent>(registry, entity);
    case Type::Environment: return isAlive<EnvironmentComponent>(registry, entity);
    case Type::LightDefinition: return isAlive<LightDefinitionComponent>(registry, entity);
    case Type::Camera: return isAlive<CameraComponent>(registry, entity);
    case Type::Material: return isAlive<MaterialComponent>(registry, entity);
    case Type::Mesh: return isAlive<MeshComponent>(registry, entity);
    case Type::Texture: return isAlive<TextureComponent>(registry, entity);
    case Type::Baking: return isAlive<BakingComponent>(registry, entity);
    case Type::Render: return isAlive<RenderComponent>(registry, entity);
    case Type::OrthoCamera: return isAlive<OrthoCameraComponent>(registry, entity);
    case Type::SceneGraphItem: return isAlive<SceneGraphComponent>(registry, entity);
    case Type::Instance: return isAlive<InstanceComponent>(registry, entity);
    case Type::ObjectInstance: return isAlive<ObjectInstanceComponent>(registry, entity);
    case Type::GroupInstance: return isAlive<GroupInstanceComponent>(registry, entity);
    case Type::LightInstance: return isAlive<LightInstanceComponent>(registry, entity);
    case Type::ProjectSettings: return isAlive<ProjectSettingsComponent>(registry, entity);
    case Type::VisibilityConfig: return isAlive<VisibilityConfigComponent>(registry, entity);
    case Type::Ground: return isAlive<GroundComponent>(registry, entity);
    case Type::FreeCamera: return isAlive<FreeCameraComponent>(registry, entity);
    case Type::Auxiliary: return isAlive<AuxiliaryComponent>(registry, entity);
    default: return false;
    }
}

// The newest live entity of exactly the kind `type` other than `except`, or else a new one
// made by `create` under `name`: the default content is made once, and filling a document that
// has it already finds it instead of adding a second set.
entt::entity ensureDefault(DocumentImpl& document, Type type, entt::entity except,
                           entt::entity (*create)(Document&, ArchetypeLevel), const char* name) {
    // The filter leaves out one entity that must not pass for the default; resetToDefaults uses it
    // so that the view camera is not taken for the "Default" camera. With a null `except`, no
    // listed entity is left out.
    const std::vector<entt::entity> existing =
        document.collectEntitiesOfType(type, [except](entt::entity entity) { return entity != except; });
    if (!existing.empty()) {
        return existing.front();
    }
    // Only a newly made entity is named. One that was found keeps its present name, so calling
    // this again does not undo a renaming by the user.
    const entt::entity made = create(document, ArchetypeLevel::Public);
    setArchetypeName(document, made, name);
    return made;
}

} // namespace

// --- Kind tests ---------------------------------------------------------------------------------

bool DocumentImpl::isAsset(entt::entity entity) const {
    // Like the other kind tests here, this is false for null, stale and soft-deleted entities, so
    // callers can use it as their only guard before reading data of that kind.
    return isAlive<AssetComponent>(registry(), entity);
}
bool DocumentImpl::isGround(entt::entity entity) const {
    return isAlive<GroundComponent>(registry(), entity);
}
bool DocumentImpl::isLightDefinition(entt::entity entity) const {
    return isAlive<LightDefinitionComponent>(registry(), entity);
}
bool DocumentImpl::isLightInstance(entt::entity entity) const {
    return isAlive<LightInstanceComponent>(registry(), entity);
}
bool DocumentImpl::isMaterial(entt::entity entity) const {
    return isAlive<MaterialComponent>(registry(), entity);
}
bool DocumentImpl::isObjectDefinition(entt::entity entity) const {
    return isAlive<ObjectDefinitionComponent>(registry(), entity);
}
bool DocumentImpl::isObjectInstance(entt::entity entity) const {
    return isAlive<ObjectInstanceComponent>(registry(), entity);
}
bool DocumentImpl::isTexture(entt::entity entity) const {
    return isAlive<TextureComponent>(registry(), entity);
}

bool DocumentImpl::isOfType(Archetype::Type type, entt::entity entity) const {
    return hasKindMarker(registry(), type, entity);
}

std::optional<Archetype::Type> DocumentImpl::typeOf(entt::entity entity) const {
    // Only validity is tested, so a soft-deleted entity still reports its kind here, while
    // isOfType answers false for it.
    if (!isValidEntity(registry(), entity)) {
        return std::nullopt;
    }
    return archetypeType(registry(), entity);
}

// --- Lists by kind ------------------------------------------------------------------------------

std::vector<entt::entity> DocumentImpl::collectEntitiesOfType(Archetype::Type mask, const EntityFilter& filter) const {
    std::vector<entt::entity> result;
    for (const KindCollector& kind : kCollectors) {
        // A row is served only when the mask holds all bits of its kind; sharing some of them is
        // not enough. The rows set the order, so a mask joining Mesh and Texture puts meshes
        // before textures, however it was composed.
        if ((mask & kind.type) != kind.type) {
            continue;
        }
        for (const entt::entity entity : kind.collect(registry())) {
            // An empty filter accepts each entity, which is how entitiesOfType uses this. Nothing
            // removes duplicates: an entity that two matching rows both list appears twice in the
            // result.
            if (!filter || filter(entity)) {
                result.push_back(entity);
            }
        }
    }
    return result;
}

std::vector<entt::entity> DocumentImpl::entitiesOfType(Archetype::Type mask) const {
    return collectEntitiesOfType(mask, {});
}

// --- Creation and destruction ------------------------------------------------------------------

entt::entity DocumentImpl::createArchetype(Archetype::Type type) {
    // Creation asked for through the Document interface is at the public level, so it goes through
    // the undo history.
    return createArchetype(type, ArchetypeLevel::Public);
}

entt::entity DocumentImpl::createArchetype(Archetype::Type type, ArchetypeLevel level) {
    // At the system level entities are made directly, without a command, so no batch is wanted
    // there. The batch has to be a named local: it must last until the add function in the return
    // statement has finished, or that function's commands would not be collected in it.
    const foundation::CommandBatch batch(m_commandStack, !isSystemLevel(level));
    switch (type) {
    case Type::ObjectDefinition: return addObjectDefinition(*this, level);
    case Type::Environment: return addEnvironment(*this, level);
    case Type::LightDefinition: return addLightDefinition(*this, level);
    case Type::Camera: return addCamera(*this, level);
    case Type::Material: return addMaterial(*this, level);
    case Type::Mesh: return addMesh(*this, level);
    case Type::Texture: return addTexture(*this, level);
    case Type::Baking: return addBaking(*this, level);
    case Type::Render: return addRender(*this, level);
    case Type::OrthoCamera: return addOrthoCamera(*this, level);
    // The caller gives no parent here, so the three instance kinds are added with a null one.
    case Type::ObjectInstance: return addObjectInstance(*this, level, entt::null);
    case Type::GroupInstance: return addGroupInstance(*this, level, entt::null);
    case Type::LightInstance: return addLightInstance(*this, level, entt::null);
    case Type::VisibilityConfig: return addVisibilityConfig(*this, level);
    default: return entt::null;
    }
}

std::uint32_t DocumentImpl::useCount(Archetype::Type /*type*/, entt::entity entity) const {
    // The kind argument is ignored and the entity itself is tested. The largest 32-bit value marks
    // an entity that is not a live asset, which keeps it apart from 0, the count of an asset that
    // nothing links to.
    if (!isAsset(entity)) {
        return 0xFFFFFFFFU;
    }
    // The qualification is required: inside the class the member useCount hides the free function
    // of the same name, and the member does not take these arguments.
    return dawn::useCount(*this, entity);
}

bool DocumentImpl::canDestroy(Archetype::Type type, entt::entity entity) const {
    // Live assets are decided entirely in this branch, by kind, by remaining number and by use
    // count. Other entities are decided below by validity, level and kind.
    if (isAsset(entity)) {
        if (type == Type::FreeCamera || type == Type::Auxiliary) {
            return false;
        }
        // A document keeps at least one environment and one visibility configuration.
        if ((type == Type::Environment || type == Type::VisibilityConfig) && entitiesOfType(type).size() <= 1) {
            // Only live entities are counted, soft-deleted ones not. With two environments the
            // count is 2 and the use count decides; once one is destroyed the count is 1 and the
            // other is refused, even if nothing links to it.
            return false;
        }
        // An asset that something still links to is refused, so its users have to be relinked or
        // destroyed first.
        return dawn::useCount(*this, entity) == 0;
    }
    // Guards the level lookup below against null and stale entities.
    if (!isValidEntity(registry(), entity)) {
        return false;
    }
    return !isSystemLevel(archetypeLevel(*this, entity)) && type != Type::ProjectSettings && type != Type::Ground;
}

bool DocumentImpl::destroy(Archetype::Type type, entt::entity entity) {
    if (!canDestroy(type, entity)) {
        return false;
    }
    // The asset branch of canDestroy answers without reading the level, so the level is tested
    // here for assets too. Past this point the entity is known not to be at the system level.
    if (type == Type::ProjectSettings || type == Type::Ground || isSystemLevel(archetypeLevel(*this, entity))) {
        return false;
    }
    // The batch is unconditional because system-level entities have already been turned away. It
    // makes the deselection, the unlinking and the soft deletion a single undo step.
    const foundation::CommandBatch batch(m_commandStack, true);
    // The function is picked by the caller's `type`, not by the entity's own kind. If the two
    // disagree, the chosen function refuses the entity, records nothing and returns false.
    switch (type) {
    case Type::ObjectDefinition: return destroyObjectDefinition(*this, entity);
    case Type::Environment: return destroyEnvironment(*this, entity);
    case Type::LightDefinition: return destroyLightDefinition(*this, entity);
    case Type::Camera: return destroyCamera(*this, entity);
    case Type::Material: return destroyMaterial(*this, entity);
    case Type::Mesh: return destroyMesh(*this, entity);
    case Type::Texture: return destroyTexture(*this, entity);
    case Type::Baking: return destroyBaking(*this, entity);
    case Type::Render: return destroyRender(*this, entity);
    case Type::OrthoCamera: return destroyOrthoCamera(*this, entity);
    case Type::ObjectInstance: return destroyObjectInstance(*this, entity);
    case Type::GroupInstance: return destroyGroupInstance(*this, entity);
    case Type::LightInstance: return destroyLightInstance(*this, entity);
    case Type::VisibilityConfig: return destroyVisibilityConfig(*this, entity);
    default: return false;
    }
}

// --- Duplication --------------------------------------------------------------------------------

bool DocumentImpl::canDuplicate(Archetype::Type type, entt::entity entity) const {
    if (type == Type::ProjectSettings || type == Type::Ground) {
        return false;
    }
    // Validity comes first so that the level is never read from a null or stale entity.
    // System-level entities are not copied, which duplicate relies on.
    if (!isValidEntity(registry(), entity) || isSystemLevel(archetypeLevel(*this, entity))) {
        return false;
    }
    // Meshes and textures have no case and so cannot be duplicated. A kind added here also needs a
    // case in duplicate, or duplicate returns null for an entity that this method accepted.
    switch (type) {
    case Type::ObjectDefinition:
    case Type::Environment:
    case Type::LightDefinition:
    case Type::Camera:
    case Type::Material:
    case Type::Baking:
    case Type::Render:
    case Type::OrthoCamera:
    case Type::VisibilityConfig:
    case Type::FreeCamera: return true;
    case Type::ObjectInstance:
    case Type::GroupInstance:
    // For an instance the answer depends on the items below it, not on the instance alone.
    case Type::LightInstance: return canDuplicateChildren(*this, entity);
    default: return false;
    }
}

entt::entity DocumentImpl::duplicate(Archetype::Type type, entt::entity entity) {
    if (!canDuplicate(type, entity)) {
        return entt::null;
    }
    // The copy is made at the level of its source. canDuplicate has already refused the system
    // level, so the batch condition holds whenever this point is reached.
    const ArchetypeLevel level = archetypeLevel(*this, entity);
    const foundation::CommandBatch batch(m_commandStack, !isSystemLevel(level));
    switch (type) {
    case Type::ObjectDefinition: return duplicateObjectDefinition(*this, entity, level);
    case Type::Environment: return duplicateEnvironment(*this, entity, level);
    case Type::LightDefinition: return duplicateLightDefinition(*this, entity, level);
    // A free camera is copied as an ordinary camera.
    case Type::Camera:
    case Type::FreeCamera: return duplicateCamera(*this, entity, level);
    case Type::Material: return duplicateMaterial(*this, entity, level);
    case Type::Baking: return duplicateBaking(*this, entity, level);
    case Type::Render: return duplicateRender(*this, entity, level);
    case Type::OrthoCamera: return duplicateOrthoCamera(*this, entity, level);
    case Type::VisibilityConfig: return duplicateVisibilityConfig(*this, entity, level);
    // An instance is copied next to its source, under the same parent.
    case Type::ObjectInstance: return duplicateObjectInstance(*this, entity, level, parentOf(*this, entity));
    case Type::GroupInstance: return duplicateGroupInstance(*this, entity, level, parentOf(*this, entity));
    case Type::LightInstance: return duplicateLightInstance(*this, entity, level, parentOf(*this, entity));
    default: return entt::null;
    }
}

// --- Assets -------------------------------------------------------------------------------------

bool DocumentImpl::canRestore(entt::entity entity) const {
    // The Uri is what finds the stored asset in the library, so an asset entity without a valid
    // one has nothing to be restored from.
    return isOfType(Type::Asset, entity) && archetypeUri(*this, entity).isValid();
}

bool DocumentImpl::restore(entt::entity entity) {
    if (!canRestore(entity)) {
        return false;
    }
    return assetLibraryImpl().restoreEntity(archetypeUri(*this, entity), *this, entity);
}

bool DocumentImpl::isExportable(entt::entity entity) const {
    // Materials are settled first because only they have a model to ask for: overlay materials are
    // refused and other models accepted. Meshes are not exportable on their own.
    if (isMaterial(entity)) {
        return materialModel(*this, entity) != MaterialModel::Overlay;
    }
    return isTexture(entity) || isObjectDefinition(entity);
}

// --- Placing definitions and materials -------------------------------------------------------------

bool DocumentImpl::canInstantiate(entt::entity entity) const {
    return isObjectDefinition(entity) || isLightDefinition(entity);
}

void DocumentImpl::instantiate(entt::entity definition, const glm::vec3& position, entt::entity parent) {
    // The interface has no way to report a refusal, so the result is dropped. Callers that need
    // the new entity use the overload with a level.
    static_cast<void>(instantiate(definition, ArchetypeLevel::Public, position, parent));
}

std::optional<entt::entity> DocumentImpl::instantiate(entt::entity definition, ArchetypeLevel level,
                                                      const glm::vec3& position, entt::entity parent) {
    // An empty result means that the entity is not a live object or light definition, and nothing
    // has been changed.
    if (!canInstantiate(definition)) {
        return std::nullopt;
    }
    return instantiateDefinition(*this, definition, level, position, parent);
}

void DocumentImpl::assignMaterial(entt::entity material, entt::entity definition, std::uint64_t slot,
                                  bool purgeReplaced) {
    if (!isMaterial(material) || !isObjectDefinition(definition)) {
        return;
    }
    const std::vector<entt::entity> materials = objectDefinitionMaterials(*this, definition);
    // The range test must come first, since it protects the indexing after it: with three
    // materials, slots 0 to 2 are accepted and 3 returns. Assigning the material that the slot
    // already holds returns too, so it leaves no empty undo step and purges nothing.
    if (slot >= materials.size() || materials[slot] == material) {
        return;
    }
    const entt::entity replaced = materials[slot];
    // Spans both the assignment and the purge, so one undo brings back the old material together
    // with the link to it. The level is that of the definition, the entity being edited.
    const foundation::CommandBatch batch(m_commandStack, !isSystemLevel(archetypeLevel(*this, definition)));
    editObjectDefinitionMaterial(*this, definition, material, slot);
    // The replaced material goes when nothing uses it any more, and with it the textures only
    // it used; their imports stay in the library.
    if (purgeReplaced && isMaterial(replaced)) {
        // Has to follow the edit: until then the definition itself still uses the old material.
        // The liveness test before it skips a slot that held no live material.
        purgeEntity(replaced, false);
    }
}

void DocumentImpl::makeUnique(entt::entity instance) {
    if (!isObjectInstance(instance) && !isLightInstance(instance)) {
        return;
    }
    // Copying, relinking and a possible destruction of the old definition share this batch, so a
    // single undo reverses them together.
    const foundation::CommandBatch batch(m_commandStack, !isSystemLevel(archetypeLevel(*this, instance)));
    if (isObjectInstance(instance)) {
        const entt::entity definition = objectInstanceDefinition(*this, instance);
        // An instance whose definition is null or soft-deleted is left as it is, because there is
        // nothing to copy.
        if (!isObjectDefinition(definition)) {
            return;
        }
        const entt::entity copy = duplicateObjectDefinition(*this, definition, archetypeLevel(*this, definition));
        editObjectInstanceDefinition(*this, instance, copy);
        // The count is taken after relinking, so this instance no longer adds to it. If three
        // instances were the only users, 2 remain and the definition stays; if this was the only
        // one, the count is 0 and the definition goes, leaving just the copy.
        if (dawn::useCount(*this, definition) == 0) {
            destroyObjectDefinition(*this, definition);
        }
        return;
    }
    const entt::entity definition = lightInstanceDefinition(*this, instance);
    if (!isLightDefinition(definition)) {
        return;
    }
    const entt::entity copy = duplicateLightDefinition(*this, definition, archetypeLevel(*this, instance));
    editLightInstanceDefinition(*this, instance, copy);
    // As for object definitions, the test must follow the relinking, or this instance's own link
    // would keep the count above 0.
    if (dawn::useCount(*this, definition) == 0) {
        destroyLightDefinition(*this, definition);
    }
}

// --- The current camera and the default content -----------------------------------------------------

std::optional<entt::entity> DocumentImpl::currentCameraEntity() const {
    const std::vector<entt::entity> selected =
        selectionManagerImpl().selection(static_cast<std::uint64_t>(SelectionContext::Camera));
    // Only the first selected entity is looked at. If it is not a live camera the result is empty,
    // and later entries are not tried.
    if (selected.empty() || !isOfType(Type::Camera, selected.front())) {
        return std::nullopt;
    }
    return selected.front();
}

std::optional<Camera> DocumentImpl::currentCamera() {
    const std::optional<entt::entity> camera = currentCameraEntity();
    if (!camera) {
        return std::nullopt;
    }
    // The handle refers to this document by pointer, so it must not be used after the document is
    // gone.
    return Camera(*camera, this);
}

ProjectSettings DocumentImpl::projectSettings() {
    return ProjectSettings(projectSettingsEntity(*this), this);
}

Auxiliary DocumentImpl::auxiliary() {
    return Auxiliary(auxiliaryEntity(*this), this);
}

entt::entity DocumentImpl::ensureGround() {
    Registry& entities = registry();
    // This looks at the component storage directly and not through isAlive, so a ground present
    // there is reused whatever its state. EnTT iterates a storage from its newest element back, so
    // rbegin starts at the oldest end.
    const auto& grounds = entities.storage<GroundComponent>();
    if (!grounds.empty()) {
        return *grounds.rbegin();
    }
    // The ground is created straight in the registry and not by a command, so its creation is not
    // a step of the undo history. The definition link is added here because resetToDefaults later
    // points it at the ground's asset.
    const entt::entity ground = entities.create();
    entities.emplace<LinkComponent<ObjectDefinitionComponent>>(ground);
    makeGround(*this, ground);
    return ground;
}

// Can run again on a document that already has its content, because it looks for existing entities
// before making new ones. The order matters: entities come first, then the ground's link and the
// selections that refer to them, and last the ready and modified states and the notification.
void DocumentImpl::resetToDefaults() {
    noteContentMadeWhileReplacing();
    AssetLibraryImpl& assets = assetLibraryImpl();
    assets.createOverlayAssets();

    // The result is not needed; the call is there so that the project settings entity exists from
    // the start.
    static_cast<void>(projectSettingsEntity(*this));
    const entt::entity viewCamera = freeCamera(*this);
    static_cast<void>(auxiliaryEntity(*this));
    const entt::entity ground = ensureGround();
    setName(projectName(*this));

    // The view camera is excluded so that the document also gets an ordinary camera. That camera
    // is not selected below, so its entity is dropped here.
    static_cast<void>(ensureDefault(*this, Archetype::Type::Camera, viewCamera, &createCamera, "Default"));
    // Kept for the selection below. Having one from the start also matches canDestroy, which never
    // lets the last environment go.
    const entt::entity environment =
        ensureDefault(*this, Archetype::Type::Environment, entt::null, &createEnvironment, "Default");
    static_cast<void>(
        ensureDefault(*this, Archetype::Type::Baking, entt::null, &createBaking, "Baking Demo"));
    const entt::entity visibility = ensureDefault(*this, Archetype::Type::VisibilityConfig, entt::null,
                                                  &createVisibilityConfig, "Default");

    entt::entity groundAsset = findAssetEntity(*this, groundUri());
    // The asset entity is made only when the lookup finds none, so a repeated reset does not ask
    // for a second one.
    if (groundAsset == entt::null) {
        groundAsset = assets.ensureAssetEntity(groundUri(), kGroundAssetLevel);
    }
    // A null asset is let through and a stale one is not. The test runs before the link is set
    // because the && stops at the first false part, and the change marker below is added only when
    // setting the link returns true.
    if ((groundAsset == entt::null || registry().valid(groundAsset)) &&
        registry().setObjectInstanceDefinition(ground, groundAsset, groundAsset, groundAsset, false, false)) {
        // The marker may still be there from an earlier change, and a plain emplace on an entity
        // that already has the component is an error in EnTT.
        registry().emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(ground);
    }

    SelectionManager& selection = selectionManager();
    // Replace drops what the context held before, so entities selected in earlier content do not
    // linger. The view camera, not the "Default" one, goes into the context that
    // currentCameraEntity reads.
    static_cast<void>(selection.select({viewCamera}, static_cast<std::uint64_t>(SelectionContext::Camera),
                                       SelectionManager::Replace));
    static_cast<void>(selection.select({environment}, static_cast<std::uint64_t>(SelectionContext::Environment),
                                       SelectionManager::Replace));
    static_cast<void>(selection.select({visibility},
                                       static_cast<std::uint64_t>(SelectionContext::VisibilityConfig),
                                       SelectionManager::Replace));

    // These three come last on purpose. Clearing the modified state after the steps above keeps
    // the default content from counting as user changes, and observers are told only once the
    // content is complete, selected and marked ready.
    markReady();
    registry().clearModified();
    notify<DocumentObserver>(&DocumentObserver::defaultsCreated);
}

} // namespace quorin::dawn
