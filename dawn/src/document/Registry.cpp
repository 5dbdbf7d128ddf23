/*
 * Holds a document's entities and carries out the writes that must be compared, announced and
 * counted as edits. Completing an entity with its ArchetypeComponent triggers
 * onArchetypeConstructed, which activates it according to its kind. The setters share one pattern:
 * refuse a locked or unchanged target, write, tell the observers, and set the modified flag unless
 * the write is silent or the entity is not saved. The system supplies the document and the
 * storage, so it has to outlive the registry.
 */
#include "document/Registry.h"

#include "asset/AssetLibrary.h"
#include "document/ArchetypeType.h"
#include "document/Document.h"
#include "document/Ground.h"
#include "document/Group.h"
#include "document/LightInstance.h"
#include "document/ObjectInstance.h"
#include "document/SceneGraph.h"
#include "document/observers/DocumentObserver.h"
#include "document/observers/EntityObservers.h"
#include "io/RegistrySnapshot.h"
#include "io/StorageManager.h"
#include "system/System.h"

#include <memory>

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

// The registry part's bit in the document's readiness table, and its cleared state.
constexpr std::uint32_t kRegistryPart = 4;
constexpr std::uint32_t kPartCleared = 1;

// Clears the storage of one kind marker (creating it when it does not exist yet).
template <typename Marker> void clearKind(entt::registry& registry) {
    registry.clear<Marker>();
}

// The kinds that clear() empties first, in this order.
using ClearKind = void (*)(entt::registry&);
// Users come before what they use: instances before their definitions, and definitions before
// materials, meshes and textures. A kind left out of the list is still emptied by the full clear
// that follows.
constexpr ClearKind kClearOrder[] = {
    &clearKind<GizmoComponent>,
    &clearKind<HighlightGizmoComponent>,
    &clearKind<SafeFrameComponent>,
    &clearKind<BoundingBoxComponent>,
    &clearKind<SpotLightGizmoComponent>,
    &clearKind<CompassGizmoComponent>,
    &clearKind<CameraGizmoComponent>,
    &clearKind<CameraTargetGizmoComponent>,
    &clearKind<TargetGizmoComponent>,
    &clearKind<GridGizmoComponent>,
    &clearKind<ProjectSettingsComponent>,
    &clearKind<VisibilityConfigComponent>,
    &clearKind<GroupInstanceComponent>,
    &clearKind<ObjectInstanceComponent>,
    &clearKind<ObjectDefinitionComponent>,
    &clearKind<LightInstanceComponent>,
    &clearKind<LightDefinitionComponent>,
    &clearKind<MaterialComponent>,
    &clearKind<MeshComponent>,
    &clearKind<TextureComponent>,
    &clearKind<EnvironmentComponent>,
    &clearKind<BakingComponent>,
    &clearKind<RenderComponent>,
    &clearKind<CameraComponent>,
};

} // namespace

Registry::Registry(System& system) : m_system(&system) {
    // From here on, adding an ArchetypeComponent runs the activation at once, inside the emplace.
    // Code that builds an entity must therefore add the kind's marker and data first.
    on_construct<ArchetypeComponent>().connect<&Registry::onArchetypeConstructed>(*this);
    m_uriIndex.connect(*this);
}

// The index goes before the storages it listens to.
Registry::~Registry() {
    m_uriIndex.disconnect(*this);
}

Document& Registry::document() const {
    return m_system->document();
}

void Registry::setModified(bool value) {
    // Observers hear transitions only: ten edits in a row after a save give one notification.
    if (value == m_modified) {
        return;
    }
    m_modified = value;
    document().notify<DocumentObserver>(&DocumentObserver::modifiedChanged);
}

void Registry::clearModified() {
    setModified(false);
}

// Decides whether a write counts as an unsaved change. False for silent writes and for entities
// carrying SkipSaveComponent.
bool Registry::isSaved(entt::entity entity, bool silent) const {
    return !silent && !all_of<SkipSaveComponent>(entity);
}

void Registry::clear() {
    for (const ClearKind clearOne : kClearOrder) {
        clearOne(*this);
    }
    // Qualified because this class's own clear hides the base one. Without type arguments it
    // empties the remaining storages and releases the entities.
    entt::registry::clear<>();
    // The index is still connected while the storages are emptied, so it is reset after them.
    m_uriIndex.clear();
    // An emptied registry has nothing unsaved; the observers are told only if the flag was set.
    clearModified();
    document().setPartState(kRegistryPart, kPartCleared);
}

void Registry::save() {
    // The storage belongs to this call and is released when the snapshot is written.
    const std::unique_ptr<Storage> storage = m_system->storageManager().createStorage();
    saveRegistrySnapshot(*this, *storage);
}

void Registry::load() {
    const std::unique_ptr<Storage> storage = m_system->storageManager().createStorage();
    loadRegistrySnapshot(*this, *storage);
}

void Registry::notifyArchetypeCreated(entt::entity entity) {
    document().notify<ArchetypeObserver>(&ArchetypeObserver::added, entity, archetypeType(*this, entity));
}

// The kind is read from the entity at this moment, so call this while the entity still carries its
// kind's marker.
void Registry::notifyArchetypeDestroyed(entt::entity entity) {
    document().notify<ArchetypeObserver>(&ArchetypeObserver::removed, entity, archetypeType(*this, entity));
}

// Runs for each entity that receives an ArchetypeComponent. The kinds differ in what they need:
// asset-like kinds are revived and announced, scene items and the ground have activations of their
// own, project settings report a file, and the gizmo-like kinds are merely announced.
void Registry::onArchetypeConstructed(entt::registry& /*registry*/, entt::entity entity) {
    Document& owner = document();
    switch (archetypeType(*this, entity)) {
    // The kind was read from the kind's marker, so the entity is valid and carries it.
    case Type::ObjectDefinition:
    case Type::Environment:
    case Type::LightDefinition:
    case Type::Camera:
    case Type::Material:
    case Type::Mesh:
    case Type::Texture:
    case Type::Baking:
    case Type::Render:
    case Type::OrthoCamera:
    case Type::VisibilityConfig:
        // Taken off before the announcement, so observers asking about the entity no longer find
        // the mark. EnTT accepts the removal when the component is absent, as on a newly made
        // entity.
        remove<UndeadComponent>(entity);
        notifyArchetypeCreated(entity);
        return;
    case Type::ObjectInstance:
        // This activation already tells the observers `added` while reviving, so announcing here
        // as well would report the instance twice.
        onObjectInstanceConstructed(owner, entity);
        return;
    case Type::LightInstance:
        onLightInstanceConstructed(owner, entity);
        return;
    case Type::Ground:
        onGroundConstructed(owner, entity);
        return;
    case Type::GroupInstance:
        onGroupConstructed(owner, entity);
        return;
    case Type::ProjectSettings: {
        // The settings show the HDRI when they have one and the atlas otherwise; they are not
        // announced as an added entity.
        const auto* hdri = try_get<HdriComponent>(entity);
        // An empty path counts as none. With both paths set, the atlas is neither marked nor
        // announced; with neither, nothing happens. The pointer stays usable after the emplace
        // because the marker lives in a different storage.
        if (hdri != nullptr && !hdri->path.empty()) {
            emplace_or_replace<Changed<HdriComponent>>(entity);
            owner.notify<ProjectSettingsObserver>(&ProjectSettingsObserver::hdriChanged, hdri->path);
            return;
        }
        const auto* atlas = try_get<AtlasComponent>(entity);
        if (atlas != nullptr && !atlas->path.empty()) {
            emplace_or_replace<Changed<AtlasComponent>>(entity);
            owner.notify<ProjectSettingsObserver>(&ProjectSettingsObserver::atlasChanged, atlas->path);
        }
        return;
    }
    case Type::FreeCamera:
    case Type::Auxiliary:
    case Type::Gizmo:
    case Type::HighlightGizmo:
    case Type::SpotLightGizmo:
    case Type::SafeFrame:
    case Type::BoundingBox:
    case Type::CompassGizmo:
    case Type::CameraGizmo:
    case Type::CameraTargetGizmo:
    case Type::TargetGizmo:
    case Type::GridGizmo:
        notifyArchetypeCreated(entity);
        return;
    // Any other kind, including an entity whose marker was not yet added, is left without
    // activation or announcement.
    default:
        return;
    }
}

bool Registry::setName(entt::entity entity, const std::string& compare, const std::string& store,
                       const std::string& announce, bool force, bool silent) {
    return guardedWrite<NameComponent>(
        entity, force, silent, [&](const NameComponent& current) { return current.name == compare; },
        [&](NameComponent& current) { current.name = store; },
        [&] { document().notify<ArchetypeObserver>(&ArchetypeObserver::nameChanged, entity, announce); });
}

bool Registry::setThumbnail(entt::entity entity, const TimedThumbnailImpl& /*compare*/,
                            const TimedThumbnailImpl& store, const TimedThumbnailImpl& announce, bool force,
                            bool silent) {
    // No thumbnail counts as unchanged: images are not compared, so each accepted write is stored
    // and announced.
    return guardedWrite<TimedThumbnailImpl>(
        entity, force, silent, [](const TimedThumbnailImpl&) { return false; },
        [&](TimedThumbnailImpl& current) { current = store; },
        [&] {
            const Thumbnail& shown = announce;
            document().notify<AssetObserver>(&AssetObserver::thumbnailChanged, entity, shown);
        });
}

// The stored value brings its document along, since the use counts live in that document's asset
// library; comparing and announcing need the URI alone.
bool Registry::setUri(entt::entity entity, const Uri& compare, const UriValue& store, const Uri& announce,
                      bool force, bool silent) {
    return guardedWrite<Uri>(
        entity, force, silent, [&](const Uri& current) { return current == compare; },
        [&](Uri& current) { assignUriTracked(store, current); },
        [&] { document().notify<AssetObserver>(&AssetObserver::uriChanged, entity, announce); });
}

// The observers receive the transform as stored after the refresh rather than `announce`: the
// callers pass a copy whose world values predate the write.
bool Registry::setTransform(entt::entity entity, const Transform& compare, const Transform& store,
                            const Transform& /*announce*/, bool force, bool silent) {
    // Written out by hand instead of through guardedWrite, because the world values must be
    // refreshed between the write and the announcement.
    if (!isWritable<Transform>(entity, force)) {
        return false;
    }
    Transform& current = get<Transform>(entity);
    if (current == compare) {
        return false;
    }
    // Only position, rotation and scale are taken over. The world values in `store` may be out of
    // date and are worked out again by the refresh.
    current.setPosition(store.position());
    current.setRotation(store.rotation());
    current.setScale(store.scale());
    refreshSceneGraphItem(*this, entity);
    // Patch fires EnTT's update signal, so it follows the refresh: listeners then read world
    // values that match the new local ones.
    patch<Transform>(entity);

    // A copy: an observer may add components and so move the storage.
    const Transform written = get<Transform>(entity);
    const Document& owner = document();
    // All four notifications go out whichever part changed: a pure move also reports rotation and
    // scale, with their present values.
    owner.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::transformChanged, entity, written);
    owner.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::positionChanged, entity,
                                         written.position());
    owner.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::rotationChanged, entity,
                                         written.rotation());
    owner.notify<SceneGraphItemObserver>(&BaseSceneGraphObserver::scaleChanged, entity, written.scale());
    // A silent write has still told the observers above; it only leaves the modified flag alone.
    if (isSaved(entity, silent)) {
        setModified(true);
    }
    return true;
}

// The thumbnail stays in place until the render engine has made the new one: the asset views
// and the thumbnail setter expect every asset entity to carry one.
bool Registry::invalidateThumbnail(entt::entity entity) {
    if (!valid(entity) || !all_of<TimedThumbnailImpl>(entity)) {
        return false;
    }
    // Repeated requests before the thumbnail is made collapse into one marker.
    emplace_or_replace<Changed<TimedThumbnailImpl>>(entity);
    return true;
}

Registry& registryOf(Document& document) {
    return document.registry();
}

// Functions given a const document get a const registry, so the getters cannot write components
// through it.
const Registry& registryOf(const Document& document) {
    return document.registry();
}

void assignUriTracked(const UriValue& value, Uri& target) {
    AssetLibrary& library = value.document.assetLibrary();
    // The old use is given back while the target still names the old asset. Replacing A with 3
    // uses by B with 1 use leaves both at 2. An invalid URI is not counted on either side, so
    // assigning one merely lowers the old count.
    if (target.isValid()) {
        library.decrementAssetUse(target);
    }
    // Source and target may be the same object; the copy is then skipped, and a valid URI's count
    // goes down and up by one, ending where it began.
    if (&target != &value.uri) {
        target = value.uri;
    }
    if (value.uri.isValid()) {
        library.incrementAssetUse(target);
    }
}

} // namespace quorin::dawn
