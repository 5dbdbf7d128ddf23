#pragma once

// "Focus": the camera placement that frames an object or group instance, and the easing curve
// of camera transitions.

#include "api/Transform.h"

#include "entt/entt.hpp"

#include <optional>

namespace quorin::dawn {

class Document;

// What focusTransform assumes of the camera when it is not told: a new camera's field of view
// and ratio.
inline constexpr double kFocusDefaultFov = 45.0;
inline constexpr double kFocusDefaultRatio = 1.77778;

// Places a camera so that the whole world-space box of `entity` is in view: for a live object
// instance the box of its definition's mesh, for a live group the box of its subtree, each
// carried through the item's world matrix; any other item (or an instance without a box) is
// framed as a box reaching 1 from its world position on every axis. The camera looks at the
// box's centre from the (+x, +y, +z) diagonal, far enough for the box's enclosing sphere to fit
// the narrower of the two view angles that `fovDegrees` (vertical, clamped like a camera's)
// and `ratio` (width over height) give. Empty when the entity is not valid or has no Transform.
[[nodiscard]] std::optional<TargetedTransform> focusTransform(const Document& document, entt::entity entity,
                                                              double fovDegrees = kFocusDefaultFov,
                                                              double ratio = kFocusDefaultRatio);

// The easing of camera transitions: x clamped to [0, 1], then (t - sin t) / 2π with t = 2πx.
// Maps 0, 0.5 and 1 to themselves, with zero slope at both ends.
[[nodiscard]] double sigmoid(double x);

} // namespace quorin::dawn
