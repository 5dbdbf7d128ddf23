#pragma once

#include "api/Instance.h"
#include "api/LightDefinition.h"

#include <glm/vec3.hpp>

#include <optional>

namespace quorin::dawn {

// The handle of a light instance, which places a light definition in the scene graph and aims
// it: the light shines along its local -z axis at a point its target distance ahead. Positions
// and points are in the coordinates of the instance's parent.
class LightInstance : public Instance {
public:
    using Instance::Instance;

    // The definition the instance shows; empty when it has none or the entity it names is not a
    // light definition.
    [[nodiscard]] std::optional<LightDefinition> definition() const;

    [[nodiscard]] float targetDistance() const;
    // The point aimed at.
    [[nodiscard]] glm::vec3 target() const;

    // Turns the light toward `point` from where it stands and makes the target distance the
    // distance to it: two undoable edits, the distance first, then the rotation. True when the
    // light now aims at the point; false, changing nothing, for the light's own position, or a
    // light that may not be changed.
    bool setTarget(const glm::vec3& point);
};

} // namespace quorin::dawn
