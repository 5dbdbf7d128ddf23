/*
 * Makes the helper entities of the on-screen aids and finds them again. helperEntity looks in the
 * storage of the kind's component and, if it is empty, creates an entity and hands it to the
 * creation function that HelperKind names for the tag. Those functions differ in component and
 * name and share createHelper for the work. A separate query at the end reads the overlay kind of
 * a live material through a reader supplied by the caller.
 */
#include "document/HelperEntities.h"

#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"

namespace quorin::dawn {
namespace {

// The kind's component is also the key by which helperEntity finds the helper later, so a kind
// needs a component type of its own; two kinds sharing one would be given the same entity.
template <typename KindComponent>
void createHelper(Document& document, entt::entity entity, const char* name) {
    Registry& registry = registryOf(document);
    emplaceSkipSaveComponent(registry, entity);
    registry.emplace<KindComponent>(entity);
    emplaceArchetypeBase(document, entity, name, ArchetypeLevel::System);
}

} // namespace

SkipSaveComponent& emplaceSkipSaveComponent(Registry& registry, entt::entity entity) {
    // The entity must not carry the mark already, as emplace does not replace a component.
    return registry.emplace<SkipSaveComponent>(entity);
}

void createGizmoEntity(Document& document, entt::entity entity) {
    createHelper<GizmoComponent>(document, entity, "Gizmo");
}

void createHighlightGizmoEntity(Document& document, entt::entity entity) {
    createHelper<HighlightGizmoComponent>(document, entity, "HighlightGizmo");
}

void createSafeFrameEntity(Document& document, entt::entity entity) {
    createHelper<SafeFrameComponent>(document, entity, "SafeFrame");
}

void createBoundingBoxEntity(Document& document, entt::entity entity) {
    createHelper<BoundingBoxComponent>(document, entity, "BoundingBox");
}

void createSpotLightGizmoEntity(Document& document, entt::entity entity) {
    createHelper<SpotLightGizmoComponent>(document, entity, "SpotLightGizmo");
}

void createCompassGizmoEntity(Document& document, entt::entity entity) {
    createHelper<CompassGizmoComponent>(document, entity, "CompassGizmo");
}

void createCameraGizmoEntity(Document& document, entt::entity entity) {
    createHelper<CameraGizmoComponent>(document, entity, "CameraGizmo");
}

void createCameraTargetGizmoEntity(Document& document, entt::entity entity) {
    createHelper<CameraTargetGizmoComponent>(document, entity, "CameraTargetGizmo");
}

void createTargetGizmoEntity(Document& document, entt::entity entity) {
    createHelper<TargetGizmoComponent>(document, entity, "TargetGizmo");
}

void createGridGizmoEntity(Document& document, entt::entity entity) {
    createHelper<GridGizmoComponent>(document, entity, "GridGizmo");
}

template <typename Tag> entt::entity helperEntity(Document& document) {
    using Kind = HelperKind<Tag>;
    Registry& registry = registryOf(document);
    // On a mutable EnTT registry this call creates the storage if it does not exist, so a kind not
    // used so far shows up as an empty storage.
    const auto& existing = registry.storage<typename Kind::Component>();
    if (!existing.empty()) {
        // EnTT iterates a storage from its back to its front, so the reverse start is the front
        // entry. With one helper of a kind there is just one entry to find.
        return *existing.rbegin();
    }
    const entt::entity entity = registry.create();
    // The link goes on before the creation function because createHelper does not add one itself,
    // and it is in place when the asset base is built.
    registry.emplace<LinkComponent<ObjectDefinitionComponent>>(entity);
    Kind::create(document, entity);
    return entity;
}

// The template's body is in this source file, so other files can link only against the kinds
// instantiated here. A new tag needs a line in this list besides its HelperKind specialisation.
template entt::entity helperEntity<GizmoEntity>(Document&);
template entt::entity helperEntity<HighlightGizmoEntity>(Document&);
template entt::entity helperEntity<SafeFrameEntity>(Document&);
template entt::entity helperEntity<BoundingBoxEntity>(Document&);
template entt::entity helperEntity<SpotLightGizmoEntity>(Document&);
template entt::entity helperEntity<CompassGizmoEntity>(Document&);
template entt::entity helperEntity<CameraGizmoEntity>(Document&);
template entt::entity helperEntity<CameraTargetGizmoEntity>(Document&);
template entt::entity helperEntity<TargetGizmoEntity>(Document&);
template entt::entity helperEntity<GridGizmoEntity>(Document&);

std::optional<std::uint32_t> overlayMaterialKind(const Document& document, entt::entity entity,
                                                 OverlayKindReader readOverlayKind) {
    const Registry& registry = registryOf(document);
    // Validity comes first, since the component queries need a valid entity. Requiring both
    // MaterialComponent and Uri makes the later read of the address certain to find one; a
    // material without an address yields an empty result.
    if (!registry.valid(entity) || !registry.all_of<MaterialComponent, Uri>(entity) ||
        registry.all_of<UndeadComponent>(entity)) {
        return std::nullopt;
    }
    // The reader is handed a copy of the address, never a reference into a storage.
    const Uri address = registry.get<Uri>(entity);
    return readOverlayKind(address);
}

} // namespace quorin::dawn
