#pragma once

#include <glm/vec3.hpp>

#include <optional>

namespace quorin::dawn {

// Where a ray from `origin` along `direction` (of any length) meets the plane through
// `planePoint` with normal `planeNormal`. Empty when the ray runs parallel to the plane, starts
// on it or points away from it, or a value is not a number. The viewport drags objects along a
// plane with it.
[[nodiscard]] std::optional<glm::vec3> intersectRayPlane(const glm::vec3& origin, const glm::vec3& direction,
                                                         const glm::vec3& planeNormal,
                                                         const glm::vec3& planePoint);

} // namespace quorin::dawn
