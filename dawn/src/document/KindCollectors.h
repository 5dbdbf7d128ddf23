#pragma once

#include "entt/entt.hpp"

#include <vector>

namespace quorin::dawn {

class Registry;

// The live entities (not soft-deleted) of one kind, read from the storage of the kind's marker
// from its last element to its first: the most recently added first. Used by the document's
// lists by kind, the project clean-up and the render engine.
[[nodiscard]] std::vector<entt::entity> collectAssets(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectObjectDefinitions(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectLightDefinitions(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectEnvironments(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectMeshes(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectTextures(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectMaterials(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectVisibilityConfigs(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectGroupInstances(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectObjectInstances(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectLightInstances(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectBakings(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectRenders(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectFreeCameras(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectOrthoCameras(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectCameras(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectProjectSettings(const Registry& registry);
[[nodiscard]] std::vector<entt::entity> collectGrounds(const Registry& registry);

} // namespace quorin::dawn
