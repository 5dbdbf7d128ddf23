/*
 * Solves the ray equation for the plane and accepts only hits in front of the origin.
 */
#include "api/RayPlane.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace quorin::dawn {

std::optional<glm::vec3> intersectRayPlane(const glm::vec3& origin, const glm::vec3& direction,
                                           const glm::vec3& planeNormal, const glm::vec3& planePoint) {
    const float denominator = glm::dot(direction, planeNormal);
    // Written so that a NaN fails the test as well.
    if (!(std::abs(denominator) > 0.0f)) {
        return std::nullopt;
    }
    // Origin (0,0,5), direction (0,0,-2) and a z=0 plane give -5 / -2 = 2.5.
    const float t = glm::dot(planePoint - origin, planeNormal) / denominator;
    if (!(t > 0.0f)) {
        return std::nullopt;
    }
    return origin + t * direction;
}

} // namespace quorin::dawn
