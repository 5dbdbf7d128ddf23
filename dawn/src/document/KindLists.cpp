/*
 * Answers queries for a mask of several kinds. The mask is taken apart bit by bit, each bit is
 * mapped to a collector for that kind's marker, and the collectors append in turn to one shared
 * vector. Nothing removes duplicates between kinds, so a caller that needs each entity once must
 * ask for kinds that do not overlap or filter the result.
 */
#include "document/KindLists.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <cstdint>

namespace quorin::dawn {
namespace {

using Collector = void (*)(const Registry&, std::vector<entt::entity>&);

// A view iterates its leading storage from the last element to the first: the most recently
// added entity comes first.
template <typename Marker> void collect(const Registry& registry, std::vector<entt::entity>& out) {
    // The exclusion drops soft-deleted entities, which can still carry their marker.
    for (const entt::entity entity : registry.view<const Marker>(entt::exclude<UndeadComponent>)) {
        out.push_back(entity);
    }
}

// Expects a single bit: a combined mask matches no case and gives a null pointer. A new kind with
// its own marker needs a case here, otherwise queries for it return nothing and report no error.
Collector collectorOf(Archetype::Type kind) {
    using Type = Archetype::Type;
    switch (kind) {
    case Type::Asset:
        return &collect<AssetComponent>;
    case Type::ObjectDefinition:
        return &collect<ObjectDefinitionComponent>;
    case Type::Environment:
        return &collect<EnvironmentComponent>;
    case Type::LightDefinition:
        return &collect<LightDefinitionComponent>;
    case Type::Camera:
        return &collect<CameraComponent>;
    case Type::Material:
        return &collect<MaterialComponent>;
    case Type::Mesh:
        return &collect<MeshComponent>;
    case Type::Texture:
        return &collect<TextureComponent>;
    case Type::Baking:
        return &collect<BakingComponent>;
    case Type::Render:
        return &collect<RenderComponent>;
    case Type::Gizmo:
        return &collect<GizmoComponent>;
    case Type::HighlightGizmo:
        return &collect<HighlightGizmoComponent>;
    case Type::SpotLightGizmo:
        return &collect<SpotLightGizmoComponent>;
    case Type::SafeFrame:
        return &collect<SafeFrameComponent>;
    case Type::BoundingBox:
        return &collect<BoundingBoxComponent>;
    case Type::CompassGizmo:
        return &collect<CompassGizmoComponent>;
    case Type::CameraGizmo:
        return &collect<CameraGizmoComponent>;
    case Type::CameraTargetGizmo:
        return &collect<CameraTargetGizmoComponent>;
    case Type::TargetGizmo:
        return &collect<TargetGizmoComponent>;
    case Type::GridGizmo:
        return &collect<GridGizmoComponent>;
    case Type::OrthoCamera:
        return &collect<OrthoCameraComponent>;
    case Type::ObjectInstance:
        return &collect<ObjectInstanceComponent>;
    case Type::GroupInstance:
        return &collect<GroupInstanceComponent>;
    case Type::LightInstance:
        return &collect<LightInstanceComponent>;
    case Type::ProjectSettings:
        return &collect<ProjectSettingsComponent>;
    case Type::VisibilityConfig:
        return &collect<VisibilityConfigComponent>;
    case Type::Ground:
        return &collect<GroundComponent>;
    case Type::FreeCamera:
        return &collect<FreeCameraComponent>;
    default:
        return nullptr;
    }
}

} // namespace

std::vector<entt::entity> aliveEntitiesOfKinds(const Document& document, Archetype::Type kinds) {
    const Registry& registry = registryOf(document);
    std::vector<entt::entity> entities;
    // An unsigned value is needed for the bit steps below, where the addition may wrap around. A
    // mask of zero skips the loop and gives an empty list.
    auto remaining = static_cast<std::uint64_t>(kinds);
    while (remaining != 0) {
        // Isolates the lowest set bit. For binary 10100 the complement plus one ends in 01100, and
        // the two share only 00100.
        const std::uint64_t bit = remaining & (~remaining + 1);
        // Clears the bit just taken: 10100 and 10011 leave 10000. The loop thus runs once per set
        // bit and must end.
        remaining &= remaining - 1;
        // Bits without a collector are skipped, so they do not disturb the other kinds in the
        // mask.
        if (const Collector collector = collectorOf(static_cast<Archetype::Type>(bit))) {
            collector(registry, entities);
        }
    }
    return entities;
}

entt::entity firstOtherEntityOfKinds(const Document& document, Archetype::Type kinds, entt::entity excluded) {
    // The complete list is built before the search. An entity that is listed under two kinds is
    // compared both times, so the excluded one cannot slip through its second entry. Passing null
    // excludes nothing, as no listed entity is null.
    for (const entt::entity entity : aliveEntitiesOfKinds(document, kinds)) {
        if (entity != excluded) {
            return entity;
        }
    }
    return entt::null;
}

} // namespace quorin::dawn
