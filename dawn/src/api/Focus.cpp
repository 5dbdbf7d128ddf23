#include "api/Focus.h"

#include "api/BoundingBox3.h"
#include "document/Camera.h"
#include "document/Document.h"
#include "document/Group.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quorin::dawn {
namespace {

// A box that is a single point would put the camera on it; a tiny sphere keeps a direction.
constexpr float kMinFocusRadius = 0.01f;

template <typename Kind> bool isLive(const Registry& registry, entt::entity entity) {
    return registry.all_of<Kind>(entity) && !registry.all_of<UndeadComponent>(entity);
}

// The box the item occupies in its own coordinates; empty when it has none.
BoundingBox3 localBox(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    if (isLive<ObjectInstanceComponent>(registry, entity)) {
        const entt::entity definition = objectInstanceDefinition(document, entity);
        if (definition == entt::null || !registry.valid(definition)) {
            return {};
        }
        return objectDefinitionBoundingBox(document, definition);
    }
    if (isLive<GroupInstanceComponent>(registry, entity)) {
        return groupBoundingBox(document, entity);
    }
    return {};
}

BoundingBox3 worldBox(const Document& document, entt::entity entity, const Transform& transform) {
    BoundingBox3 box;
    box.extend(localBox(document, entity), transform.matrix());
    if (!box.isValid()) {
        box.min = transform.worldPosition() - glm::vec3(1.0f);
        box.max = transform.worldPosition() + glm::vec3(1.0f);
    }
    return box;
}

// Half the narrower view angle, in radians: the vertical one, or the horizontal one when the
// image is taller than wide.
double halfViewAngle(double fovDegrees, double ratio) {
    const double fov = std::isnan(fovDegrees) ? kFocusDefaultFov : std::clamp(fovDegrees, kMinFov, kMaxFov);
    const double aspect = std::isfinite(ratio) && ratio > 0.0 ? ratio : kFocusDefaultRatio;
    const double halfVertical = fov * std::numbers::pi / 360.0;
    return std::atan(std::tan(halfVertical) * std::min(1.0, aspect));
}

} // namespace

std::optional<TargetedTransform> focusTransform(const Document& document, entt::entity entity,
                                                double fovDegrees, double ratio) {
    const Registry& registry = registryOf(document);
    if (!registry.valid(entity) || !registry.all_of<Transform>(entity)) {
        return std::nullopt;
    }
    const BoundingBox3 box = worldBox(document, entity, registry.get<Transform>(entity));
    const glm::vec3 centre = (box.min + box.max) * 0.5f;
    const float radius = std::max(glm::length(box.max - box.min) * 0.5f, kMinFocusRadius);
    // A sphere of radius r seen under the half angle a fills it from r / sin(a) away.
    const auto distance = static_cast<float>(radius / std::sin(halfViewAngle(fovDegrees, ratio)));
    const glm::vec3 diagonal = glm::normalize(glm::vec3(1.0f));

    TargetedTransform placement;
    placement.setPosition(centre + diagonal * distance);
    placement.setTarget(centre);
    return placement;
}

double sigmoid(double x) {
    const double t = 2.0 * std::numbers::pi * std::clamp(x, 0.0, 1.0);
    return (t - std::sin(t)) / (2.0 * std::numbers::pi);
}

} // namespace quorin::dawn
