#include "dusk/viewport/ViewTransforms.h"

#include "api/TransformModifier.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace quorin::dusk::view {

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

float longerSide(const glm::uvec2& size) {
    return float(std::max(std::max(size.x, size.y), 1u));
}

// The largest share of the way from `eye` to `pivot` a zoom may go: up to kMinimumPivotDistance
// short of the pivot, none when the eye is that close already.
float pivotReach(const glm::vec3& eye, const glm::vec3& pivot) {
    const float distance = glm::length(pivot - eye);
    return distance > kMinimumPivotDistance ? 1.0f - kMinimumPivotDistance / distance : 0.0f;
}

} // namespace

float anglePerPixel(const glm::uvec2& windowSize) {
    return kQuarterTurn / longerSide(windowSize);
}

glm::vec3 cappedPivot(const glm::vec3& eye, const glm::vec3& hit) {
    const glm::vec3 along = hit - eye;
    const float distance = glm::length(along);
    if (!(distance > 0.0f)) {
        return hit;
    }
    return eye + along / distance * std::min(distance, kPivotDistanceCap);
}

dawn::TargetedTransform rotateAroundPointTransform(const dawn::TargetedTransform& start, const glm::vec3& pivot,
                                                   const glm::vec2& motion, const glm::uvec2& windowSize) {
    dawn::TargetedTransform result = start;
    const float k = anglePerPixel(windowSize);
    {
        // The modifier writes the world values back when it ends, before the copy leaves.
        dawn::TransformModifier modifier(result, nullptr);
        modifier.rotateAround(pivot, kUp, -motion.x * k);
        const glm::vec3 axis = glm::normalize(modifier.axisX());
        modifier.rotateAround(pivot, axis, -motion.y * k);
    }
    return result;
}

dawn::TargetedTransform orbitTransform(const dawn::TargetedTransform& start, const glm::vec2& motion,
                                       const glm::uvec2& windowSize) {
    dawn::TargetedTransform result = start;
    const float k = anglePerPixel(windowSize);
    {
        // The modifier writes the world values back when it ends, before the copy leaves.
        dawn::TransformModifier modifier(result, nullptr);
        modifier.rotate(kUp, -motion.x * k, dawn::TransformSpace::World);
        const glm::vec3 axis = glm::normalize(modifier.axisX());
        modifier.rotate(axis, -motion.y * k, dawn::TransformSpace::World);
    }
    return result;
}

dawn::TargetedTransform panTransform(const dawn::TargetedTransform& start, const glm::vec3& pivot,
                                     const glm::vec2& motion, const glm::uvec2& windowSize, double fieldOfView) {
    dawn::TargetedTransform result = start;
    const float t = std::tan(float(fieldOfView) * 0.5f * kDegreesToRadians);
    const float s = glm::length(pivot - start.position()) * 2.0f * t / longerSide(windowSize);
    {
        // The modifier writes the world values back when it ends, before the copy leaves.
        dawn::TransformModifier modifier(result, nullptr);
        modifier.translate(glm::vec3(-motion.x * s, motion.y * s, 0.0f), dawn::TransformSpace::Local);
    }
    return result;
}

dawn::TargetedTransform dragZoomTransform(const dawn::TargetedTransform& start, const glm::vec3& pivot,
                                          const glm::vec2& motion, const glm::uvec2& windowSize) {
    dawn::TargetedTransform result = start;
    // Up by the window's height comes to the least distance from the pivot; further up stays
    // there instead of reaching or passing it (and going under the ground the pivot lies on).
    const float f =
        std::min(-motion.y / float(std::max(windowSize.y, 1u)), pivotReach(start.position(), pivot));
    {
        // The modifier writes the world values back when it ends, before the copy leaves.
        dawn::TransformModifier modifier(result, nullptr);
        modifier.translate(f * (pivot - start.position()), dawn::TransformSpace::World);
    }
    return result;
}

dawn::TargetedTransform wheelZoomTransform(const dawn::TargetedTransform& cam, const glm::vec3& pivot, float wheel) {
    dawn::TargetedTransform result = cam;
    const glm::vec3 along = pivot - cam.position();
    const float distance = glm::length(along);
    // At the pivot itself there is no way to go.
    if (!(distance > 0.0f) || !std::isfinite(distance)) {
        return result;
    }
    float step = std::max(0.1f * distance, kMinimumWheelStep);
    // A notch in never comes closer than the least distance either.
    step = wheel > 0.0f ? std::min(step, std::max(distance - kMinimumPivotDistance, 0.0f)) : -step;
    {
        // The modifier writes the world values back when it ends, before the copy leaves.
        dawn::TransformModifier modifier(result, nullptr);
        modifier.translate(along / distance * step, dawn::TransformSpace::World);
    }
    return result;
}

int wheelNotches(float degrees) {
    if (degrees == 0.0f || !std::isfinite(degrees)) {
        return 0;
    }
    // Bounded, so that a wild value cannot hold the tick: past this many a notch moves nothing
    // that shows.
    constexpr float kMostNotches = 100.0f;
    return std::max(1, int(std::lround(std::min(std::abs(degrees) / kWheelNotchDegrees, kMostNotches))));
}

dawn::TargetedTransform keyMoveTransform(const dawn::TargetedTransform& cam, const glm::vec3& direction,
                                         double speed, float delta) {
    const float length = glm::length(direction);
    // Opposite keys held together cancel out: nothing to normalise, no move.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return cam;
    }
    dawn::TargetedTransform result = cam;
    const auto step = float(speed * double(delta));
    {
        // The modifier writes the world values back when it ends, before the copy leaves.
        dawn::TransformModifier modifier(result, nullptr);
        modifier.translate(direction / length * step, dawn::TransformSpace::World);
    }
    return result;
}

float dragScale(float component, float t) {
    const float sign = component >= 0.0f ? 1.0f : -1.0f;
    const float scaled = component + 2.0f * sign * t;
    return std::abs(scaled) < kMinimumScale ? kMinimumScale : scaled;
}

std::optional<float> dragTurnDegrees(const glm::vec3& origin, const glm::vec3& grab, const glm::vec3& point) {
    const glm::vec3 from = grab - origin;
    const glm::vec3 to = point - origin;
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    if (!(fromLength > 0.0f) || !(toLength > 0.0f) || !std::isfinite(fromLength) || !std::isfinite(toLength)) {
        return std::nullopt;
    }
    const glm::vec3 u = from / fromLength;
    const glm::vec3 v = to / toLength;
    float angle = std::acos(std::clamp(glm::dot(u, v), -1.0f, 1.0f));
    if (glm::cross(u, v).y < 0.0f) {
        angle = -angle;
    }
    return angle * kRadiansToDegrees;
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace quorin::dusk::view
