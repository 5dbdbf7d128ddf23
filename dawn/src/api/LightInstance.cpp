#include "api/LightInstance.h"

#include "api/ArchetypeAccess.h"
#include "document/ArchetypeType.h"
#include "document/Edits.h"
#include "document/components/Components.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace quorin::dawn {
namespace {

// The shortest rotation that turns +z onto the unit vector `direction`; a half turn about -y
// when the direction is -z, where the shortest way is not unique. Worked in double precision:
// the Euler angles taken from it next are ill-conditioned when the light aims sideways.
glm::dquat rotationFromZ(const glm::dvec3& direction) {
    const double w = direction.z + glm::length(direction);
    const glm::dquat turn = w < 1e-6 * glm::length(direction) ? glm::dquat(0.0, 0.0, -1.0, 0.0)
                                                              : glm::dquat(w, -direction.y, direction.x, 0.0);
    const double length = glm::length(turn);
    if (!(length > 0.0)) {
        return glm::dquat(1.0, 0.0, 0.0, 0.0);
    }
    return turn / length;
}

} // namespace

std::optional<LightDefinition> LightInstance::definition() const {
    const auto* link = component<LinkComponent<LightDefinitionComponent>>();
    if (link == nullptr || archetypeType(*liveRegistry(), link->target) != Type::LightDefinition) {
        return std::nullopt;
    }
    return LightDefinition{link->target, document()};
}

float LightInstance::targetDistance() const {
    const auto* data = component<LightInstanceDataComponent>();
    return data != nullptr ? data->targetDistance : LightInstanceDataComponent{}.targetDistance;
}

glm::vec3 LightInstance::target() const {
    const glm::quat orientation(glm::radians(rotation()));
    const glm::vec3 axisZ = orientation * glm::vec3(0.0f, 0.0f, 1.0f);
    return position() - axisZ * targetDistance();
}

bool LightInstance::setTarget(const glm::vec3& point) {
    if (!isEditable() || !holds<LightInstanceDataComponent>()) {
        return false;
    }
    const glm::vec3 away = position() - point;
    const float distance = glm::length(away);
    if (!(distance > 0.0f) || !std::isfinite(distance)) {
        return false;
    }
    const glm::vec3 degrees(
        glm::degrees(glm::eulerAngles(rotationFromZ(glm::dvec3(away) / double(distance)))));
    const bool distanceSet =
        targetDistance() == distance || editLightInstanceTargetDistance(*document(), entity(), distance);
    if (!distanceSet) {
        return false;
    }
    return rotation() == degrees || setRotation(degrees);
}

} // namespace quorin::dawn
