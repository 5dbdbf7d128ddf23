#pragma once

// The geometry of the main view's navigation and object drags, free of widgets and GL: each
// camera transform takes the placement to start from and returns a new one, edited through a
// TransformModifier without a parent (local space is the camera's own axes). The drags always
// start again from the placement at the press, so errors never pile up.

#include "api/Transform.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>

namespace quorin::dusk::view {

// A pick farther than this is pulled back to this distance along the same line.
inline constexpr float kPivotDistanceCap = 500.0f;
// Along the view ray when nothing is hit.
inline constexpr float kPivotFallbackDistance = 5.0f;
// The closest a drag-zoom or a wheel notch takes the camera to its pivot. A view from the pivot
// itself (on the ground, under it after the next wheel notch) has no valid picture, and the
// real-time view's near plane lies a few tenths of a unit ahead of the eye in a scene with the
// ground: closer than this, the surface under the cursor would be cut away, leaving only sky.
inline constexpr float kMinimumPivotDistance = 0.5f;
// The least a wheel notch moves the camera, in or out: a tenth of the way is nothing once the
// camera is close to its pivot, and a handful of notches out must take it back to a view.
inline constexpr float kMinimumWheelStep = 0.2f;
// One notch of a mouse wheel, in degrees.
inline constexpr float kWheelNotchDegrees = 15.0f;
// A click moves less than this on each axis, in logical pixels.
inline constexpr float kClickTolerance = 10.0f;
inline constexpr double kKeySpeed = 8.0;
// The speed lost per second once the keys are up: the glide lasts 0.25 s.
inline constexpr double kKeyGlideDeceleration = 8.0 / 0.25;
// The smallest magnitude of a scale component a scale drag leaves.
inline constexpr float kMinimumScale = 0.01f;

// The drag's angle per pixel: a quarter turn across the window's longer side.
[[nodiscard]] float anglePerPixel(const glm::uvec2& windowSize);

// `hit` pulled toward `eye` to at most kPivotDistanceCap; a hit at the eye itself stays there.
[[nodiscard]] glm::vec3 cappedPivot(const glm::vec3& eye, const glm::vec3& hit);

// Turns the camera about the world's up axis and then its own X axis through `pivot`.
[[nodiscard]] dawn::TargetedTransform rotateAroundPointTransform(const dawn::TargetedTransform& start,
                                                                 const glm::vec3& pivot, const glm::vec2& motion,
                                                                 const glm::uvec2& windowSize);
// Turns the camera in place.
[[nodiscard]] dawn::TargetedTransform orbitTransform(const dawn::TargetedTransform& start, const glm::vec2& motion,
                                                     const glm::uvec2& windowSize);
// Moves the camera in its own plane so that the point at the pivot's depth follows the cursor.
[[nodiscard]] dawn::TargetedTransform panTransform(const dawn::TargetedTransform& start, const glm::vec3& pivot,
                                                   const glm::vec2& motion, const glm::uvec2& windowSize,
                                                   double fieldOfView);
// Moves the camera toward the pivot: up by the window's height comes within
// kMinimumPivotDistance of it, and no drag takes the camera closer.
[[nodiscard]] dawn::TargetedTransform dragZoomTransform(const dawn::TargetedTransform& start, const glm::vec3& pivot,
                                                        const glm::vec2& motion, const glm::uvec2& windowSize);
// One wheel step: a tenth of the way to the pivot (wheel > 0, never within
// kMinimumPivotDistance of it) or away from it, and at least kMinimumWheelStep.
[[nodiscard]] dawn::TargetedTransform wheelZoomTransform(const dawn::TargetedTransform& cam, const glm::vec3& pivot,
                                                         float wheel);
// The wheel steps of a tick's wheel turn of `degrees`: one per notch turned, and one for a turn
// of less than a notch (a fine-resolution wheel's); none without a turn.
[[nodiscard]] int wheelNotches(float degrees);
// Moves the camera along `direction` by speed × delta; a zero direction leaves it where it is.
[[nodiscard]] dawn::TargetedTransform keyMoveTransform(const dawn::TargetedTransform& cam, const glm::vec3& direction,
                                                       double speed, float delta);

// Handle 4: a scale component grown by twice the drag `t` away from zero, never smaller in
// magnitude than kMinimumScale.
[[nodiscard]] float dragScale(float component, float t);
// Handle 9: the turn in degrees about the vertical at `origin` from `grab` to `point`, negative
// when it goes clockwise seen from above; none when either point is at the origin.
[[nodiscard]] std::optional<float> dragTurnDegrees(const glm::vec3& origin, const glm::vec3& grab,
                                                   const glm::vec3& point);

// True when no coordinate is infinite or not a number.
[[nodiscard]] bool finite(const glm::vec3& v);

} // namespace quorin::dusk::view
