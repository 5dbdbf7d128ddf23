#pragma once

#include "api/Transform.h"
#include "heliodon/SunPosition.h"

namespace quorin::dawn {

// The perspective view a render target shows and eases towards: the camera placement, its
// horizontal field of view in degrees, the sun, the frame's width over height and the exposure.
struct CameraState {
    CameraState() = default;
    CameraState(const TargetedTransform& transform, double fov, const SunPosition& sun, double ratio,
                double exposure);

    TargetedTransform transform;
    double fov = 60.0;
    SunPosition sun{45.0, 0.0};
    double ratio = 1.0;
    double exposure = 1.0;

    // Sun positions compare within their own tolerance; the numbers exactly.
    [[nodiscard]] bool operator==(const CameraState& other) const;
};

// The orthographic view of the auxiliary target: placement, view extent and clip range.
struct OrthoCameraState {
    OrthoCameraState() = default;
    OrthoCameraState(const TargetedTransform& transform, double sizeX, double sizeY, double near, double far);

    TargetedTransform transform;
    double sizeX = 5.0;
    double sizeY = 5.0;
    double near = 0.0;
    double far = 10000.0;

    [[nodiscard]] bool operator==(const OrthoCameraState& other) const;
};

// The placement at fraction t, clamped to [0, 1], between two placements: position, scale and
// target distance linear, the rotation through the normalised blend of the two orientations.
[[nodiscard]] TargetedTransform interpolate(const TargetedTransform& from, const TargetedTransform& to,
                                            double t);

// The state at fraction t between two states; t exactly 1 gives an exact copy of `to`, any
// other t is clamped to [0, 1] and every value blended.
[[nodiscard]] CameraState interpolate(const CameraState& from, const CameraState& to, double t);
[[nodiscard]] OrthoCameraState interpolate(const OrthoCameraState& from, const OrthoCameraState& to,
                                           double t);

} // namespace quorin::dawn
