/*
 * Builds lists of entities by walking the storage of one marker component. A single template does
 * the work, and each public function only chooses the marker. The result is a copy owned by the
 * caller, so it does not follow later changes, and the registry may be edited while going through
 * it.
 */
#include "document/KindCollectors.h"

#include "document/Registry.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

template <typename Marker> std::vector<entt::entity> collect(const Registry& registry) {
    const auto& markers = registry.storage<Marker>();
    const auto& undead = registry.storage<UndeadComponent>();
    std::vector<entt::entity> entities;
    // The storage size also counts the entries skipped below, so it is an upper bound: the vector
    // may reserve too much but does not reallocate in the loop.
    entities.reserve(markers.size());
    for (auto it = markers.rbegin(); it != markers.rend(); ++it) {
        const entt::entity entity = *it;
        // A tombstone is the slot that an in-place removal leaves in the storage, not an entity. A
        // soft-deleted entity still sits in the storage of its marker, so it has to be recognised
        // by its UndeadComponent.
        if (entity == entt::tombstone || undead.contains(entity)) {
            continue;
        }
        entities.push_back(entity);
    }
    return entities;
}

} // namespace

std::vector<entt::entity> collectAssets(const Registry& registry) {
    return collect<AssetComponent>(registry);
}
std::vector<entt::entity> collectObjectDefinitions(const Registry& registry) {
    return collect<ObjectDefinitionComponent>(registry);
}
std::vector<entt::entity> collectLightDefinitions(const Registry& registry) {
    return collect<LightDefinitionComponent>(registry);
}
std::vector<entt::entity> collectEnvironments(const Registry& registry) {
    return collect<EnvironmentComponent>(registry);
}
std::vector<entt::entity> collectMeshes(const Registry& registry) {
    return collect<MeshComponent>(registry);
}
std::vector<entt::entity> collectTextures(const Registry& registry) {
    return collect<TextureComponent>(registry);
}
std::vector<entt::entity> collectMaterials(const Registry& registry) {
    return collect<MaterialComponent>(registry);
}
std::vector<entt::entity> collectVisibilityConfigs(const Registry& registry) {
    return collect<VisibilityConfigComponent>(registry);
}
std::vector<entt::entity> collectGroupInstances(const Registry& registry) {
    return collect<GroupInstanceComponent>(registry);
}
std::vector<entt::entity> collectObjectInstances(const Registry& registry) {
    return collect<ObjectInstanceComponent>(registry);
}
std::vector<entt::entity> collectLightInstances(const Registry& registry) {
    return collect<LightInstanceComponent>(registry);
}
std::vector<entt::entity> collectBakings(const Registry& registry) {
    return collect<BakingComponent>(registry);
}
std::vector<entt::entity> collectRenders(const Registry& registry) {
    return collect<RenderComponent>(registry);
}
std::vector<entt::entity> collectFreeCameras(const Registry& registry) {
    return collect<FreeCameraComponent>(registry);
}
std::vector<entt::entity> collectOrthoCameras(const Registry& registry) {
    return collect<OrthoCameraComponent>(registry);
}
// Chosen by the general camera marker, so an entity from the free camera list can appear here as
// well; joining the lists can give duplicates.
std::vector<entt::entity> collectCameras(const Registry& registry) {
    return collect<CameraComponent>(registry);
}
std::vector<entt::entity> collectProjectSettings(const Registry& registry) {
    return collect<ProjectSettingsComponent>(registry);
}
// Nothing here ensures that a ground exists, so a caller that takes the first element must check
// for an empty list.
std::vector<entt::entity> collectGrounds(const Registry& registry) {
    return collect<GroundComponent>(registry);
}

} // namespace quorin::dawn
