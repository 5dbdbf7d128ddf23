/*
 * Finds the kind of an entity by testing it against a fixed table of marker components. Each row
 * pairs one instantiation of carries with the type it stands for, and archetypeType returns the
 * type of the first row that matches. Nothing is cached, so the answer follows the components
 * present at the call. UndeadComponent is not looked at, so a soft-deleted entity keeps its kind,
 * which restoreArchetype needs.
 */
#include "document/ArchetypeType.h"

#include "document/components/KindMarkers.h"

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

struct KindMarker {
    bool (*carries)(const entt::registry&, entt::entity);
    Type type;
};

// Gives every marker the same function signature, so that tests for different component types can
// stand in one array.
template <typename Marker> bool carries(const entt::registry& registry, entt::entity entity) {
    return registry.all_of<Marker>(entity);
}

// The order decides for entities that carry several markers.
constexpr KindMarker kKindMarkers[] = {
    {&carries<VisibilityConfigComponent>, Type::VisibilityConfig},
    {&carries<ObjectInstanceComponent>, Type::ObjectInstance},
    {&carries<GroupInstanceComponent>, Type::GroupInstance},
    {&carries<ObjectDefinitionComponent>, Type::ObjectDefinition},
    {&carries<LightInstanceComponent>, Type::LightInstance},
    {&carries<LightDefinitionComponent>, Type::LightDefinition},
    {&carries<ProjectSettingsComponent>, Type::ProjectSettings},
    {&carries<GroundComponent>, Type::Ground},
    {&carries<BakingComponent>, Type::Baking},
    {&carries<RenderComponent>, Type::Render},
    {&carries<EnvironmentComponent>, Type::Environment},
    {&carries<MeshComponent>, Type::Mesh},
    {&carries<TextureComponent>, Type::Texture},
    {&carries<MaterialComponent>, Type::Material},
    {&carries<FreeCameraComponent>, Type::FreeCamera},
    {&carries<OrthoCameraComponent>, Type::OrthoCamera},
    {&carries<CameraComponent>, Type::Camera},
    {&carries<AuxiliaryComponent>, Type::Auxiliary},
    {&carries<GizmoComponent>, Type::Gizmo},
    {&carries<HighlightGizmoComponent>, Type::HighlightGizmo},
    {&carries<SpotLightGizmoComponent>, Type::SpotLightGizmo},
    {&carries<SafeFrameComponent>, Type::SafeFrame},
    {&carries<BoundingBoxComponent>, Type::BoundingBox},
    {&carries<CompassGizmoComponent>, Type::CompassGizmo},
    {&carries<CameraGizmoComponent>, Type::CameraGizmo},
    {&carries<CameraTargetGizmoComponent>, Type::CameraTargetGizmo},
    {&carries<TargetGizmoComponent>, Type::TargetGizmo},
    {&carries<GridGizmoComponent>, Type::GridGizmo},
};

} // namespace

Archetype::Type archetypeType(const entt::registry& registry, entt::entity entity) {
    // Must come before the scan: EnTT's all_of expects a valid entity, while disableArchetype and
    // restoreArchetype rely on getting None for an invalid one.
    if (!registry.valid(entity)) {
        return Type::None;
    }
    // A mesh without any earlier marker is found at the twelfth test. A marker without a row here
    // would give None, and the router would then tell no kind list.
    for (const KindMarker& marker : kKindMarkers) {
        if (marker.carries(registry, entity)) {
            return marker.type;
        }
    }
    return Type::None;
}

} // namespace quorin::dawn
