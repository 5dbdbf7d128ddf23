/*
 * Holds the view states a target eases between, with exact comparison of their numbers and
 * blending by a fraction. Both state overloads of interpolate pass their placement to the
 * TargetedTransform one, which turns Euler degrees into quaternions and back, and blend the plain
 * numbers with mix.
 */
#include "render/CameraState.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace quorin::dawn {

namespace {

// Rotations are kept in degrees, while glm's quaternion constructor and eulerAngles work in
// radians.
constexpr float kRadiansPerDegree = glm::pi<float>() / 180.0f;
constexpr float kCameraDegreesPerRadian = 180.0f / glm::pi<float>();

// Gives exactly `from` at 0 and `to` at 1; mix(60, 90, 0.25) is 45 + 22.5 = 67.5.
double mix(double from, double to, double t) {
    return (1.0 - t) * from + t * to;
}

} // namespace

CameraState::CameraState(const TargetedTransform& transform, double fov, const SunPosition& sun, double ratio,
                         double exposure)
    : transform(transform), fov(fov), sun(sun), ratio(ratio), exposure(exposure) {}

bool CameraState::operator==(const CameraState& other) const {
    return transform == other.transform && fov == other.fov && sun == other.sun && ratio == other.ratio &&
           exposure == other.exposure;
}

OrthoCameraState::OrthoCameraState(const TargetedTransform& transform, double sizeX, double sizeY,
                                   double near, double far)
    : transform(transform), sizeX(sizeX), sizeY(sizeY), near(near), far(far) {}

bool OrthoCameraState::operator==(const OrthoCameraState& other) const {
    return transform == other.transform && sizeX == other.sizeX && sizeY == other.sizeY &&
           near == other.near && far == other.far;
}

TargetedTransform interpolate(const TargetedTransform& from, const TargetedTransform& to, double t) {
    const auto f = static_cast<float>(std::clamp(t, 0.0, 1.0));
    const glm::quat a(from.Transform::rotation() * kRadiansPerDegree);
    glm::quat b(to.Transform::rotation() * kRadiansPerDegree);
    // Blend along the shorter arc: q and -q are the same orientation.
    if (glm::dot(a, b) < 0.0f) {
        b = -b;
    }
    // A weighted sum of two different unit quaternions is shorter than 1, so it is brought back to
    // unit length before the angles are read.
    const glm::quat blended = glm::normalize(a * (1.0f - f) + b * f);

    TargetedTransform result;
    result.setPosition(glm::mix(from.Transform::position(), to.Transform::position(), f));
    // The angles can come back as other numbers than those put in, even for the same orientation.
    result.setRotation(glm::eulerAngles(blended) * kCameraDegreesPerRadian);
    result.setScale(glm::mix(from.scale(), to.scale(), f));
    result.setTargetDistance((1.0f - f) * from.targetDistance() + f * to.targetDistance());
    result.updateMatrix();
    return result;
}

CameraState interpolate(const CameraState& from, const CameraState& to, double t) {
    // Skips the trip through quaternions, whose rounding could leave the state unequal to `to`
    // under operator==.
    if (t == 1.0) {
        return to;
    }
    const double u = std::clamp(t, 0.0, 1.0);
    return CameraState(interpolate(from.transform, to.transform, u), mix(from.fov, to.fov, u),
                       mixClamped(from.sun, to.sun, u), mix(from.ratio, to.ratio, u),
                       mix(from.exposure, to.exposure, u));
}

OrthoCameraState interpolate(const OrthoCameraState& from, const OrthoCameraState& to, double t) {
    if (t == 1.0) {
        // As for the perspective state: an eased view that has arrived compares equal to its goal.
        return to;
    }
    const double u = std::clamp(t, 0.0, 1.0);
    return OrthoCameraState(interpolate(from.transform, to.transform, u), mix(from.sizeX, to.sizeX, u),
                            mix(from.sizeY, to.sizeY, u), mix(from.near, to.near, u),
                            mix(from.far, to.far, u));
}

} // namespace quorin::dawn
