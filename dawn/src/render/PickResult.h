#pragma once

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <optional>

namespace quorin::dawn {

// What a pick in the real-time view hit, in document terms: the point and normal, the instance
// whose geometry was hit, the object definition whose shape it shows, the material of the hit
// part and that material's slot in the definition. `handle` is the gizmo handle of an overlay
// pick (1 to 9 the transform gizmo, 10 the camera gizmo, 11 a camera's target, 12 a light's);
// `origin` is the transform gizmo's centre in the world, the reference point of its handles.
struct PickResult {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f};
    std::optional<entt::entity> instance;
    std::optional<entt::entity> definition;
    std::optional<entt::entity> material;
    std::optional<std::uint64_t> materialSlot;
    std::optional<std::uint32_t> handle;
    std::optional<glm::vec3> origin;
};

} // namespace quorin::dawn
