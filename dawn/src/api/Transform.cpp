#include "api/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>

namespace quorin::dawn {

namespace {

// The stored factors of the degree conversions; files and scripts rely on these exact floats.
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

glm::mat4 localMatrix(const glm::vec3& position, const glm::quat& orientation, const glm::vec3& scale) {
    const glm::mat3 rotation = glm::mat3_cast(orientation);
    glm::mat4 local{1.0f};
    for (int axis = 0; axis < 3; ++axis) {
        local[axis] = glm::vec4(rotation[axis] * scale[axis], 0.0f);
    }
    local[3] = glm::vec4(position, 1.0f);
    return local;
}

// An up vector for looking along `direction`. The world's up serves unless the view is within
// about 8 degrees of vertical; then the up vector comes from the shortest turn of +z onto the
// direction, so that looking straight down or up still gives a well-defined roll.
glm::vec3 upVectorFor(const glm::vec3& direction) {
    if (std::abs(direction.y) < 0.99f) {
        return {0.0f, 1.0f, 0.0f};
    }
    const glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::quat turn;
    if (1.0f + direction.z < 1e-6f) {
        turn = glm::quat(0.0f, 0.0f, -1.0f, 0.0f); // a half turn about -y: (w, x, y, z)
    } else {
        turn = glm::normalize(glm::quat(1.0f + glm::dot(forward, direction), glm::cross(forward, direction)));
    }
    const glm::vec3 right = glm::inverse(turn) * glm::vec3(1.0f, 0.0f, 0.0f);
    return glm::cross(right, direction);
}

// `t` clamped to [0, 1]; a t that is not a number blends nothing in.
float blendFactor(double t) {
    const auto weight = static_cast<float>(t);
    return weight > 0.0f ? std::min(weight, 1.0f) : 0.0f;
}

// The component-wise blend of two orientations, normalised; the identity when the two cancel.
glm::quat blendOrientations(const glm::quat& from, const glm::quat& to, float t) {
    const glm::quat blend = from * (1.0f - t) + to * t;
    const float length = glm::length(blend);
    if (!(length > 0.0f)) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    return blend / length;
}

} // namespace

glm::quat eulerOrientation(const glm::vec3& degrees) {
    return glm::quat(degrees * kRadiansPerDegree);
}

glm::vec3 eulerDegrees(const glm::quat& orientation) {
    return glm::eulerAngles(orientation) * kDegreesPerRadian;
}

Transform::Transform(const Transform& from, const Transform& to, double t) {
    const float weight = blendFactor(t);
    m_position = from.m_position * (1.0f - weight) + to.m_position * weight;
    m_rotation = eulerDegrees(
        blendOrientations(eulerOrientation(from.m_rotation), eulerOrientation(to.m_rotation), weight));
    m_scale = from.m_scale * (1.0f - weight) + to.m_scale * weight;
    updateMatrix(nullptr);
}

glm::vec3 Transform::toLocalPoint(const glm::vec3& point) const {
    return glm::vec3(m_inverse * glm::vec4(point, 1.0f));
}

glm::quat Transform::toLocalRotation(const glm::quat& orientation) const {
    return glm::inverse(m_worldRotation) * orientation;
}

glm::vec3 Transform::toWorldDirection(const glm::vec3& direction) const {
    return m_worldRotation * direction;
}

void Transform::updateMatrix(const Transform* parent) {
    const glm::quat orientation = eulerOrientation(m_rotation);
    const glm::mat4 local = localMatrix(m_position, orientation, m_scale);
    if (parent != nullptr) {
        m_matrix = parent->m_matrix * local;
        m_worldRotation = parent->m_worldRotation * orientation;
        m_worldScale = m_scale * parent->m_worldScale;
    } else {
        m_matrix = local;
        m_worldRotation = orientation;
        m_worldScale = m_scale;
    }
    m_inverse = glm::inverse(m_matrix);
    m_worldPosition = glm::vec3(m_matrix[3]);
}

bool Transform::operator==(const Transform& other) const noexcept {
    return m_position == other.m_position && m_rotation == other.m_rotation && m_scale == other.m_scale;
}

TargetedTransform::TargetedTransform(const TargetedTransform& from, const TargetedTransform& to, double t)
    : Transform(from, to, t) {
    const float weight = blendFactor(t);
    m_targetDistance = from.m_targetDistance * (1.0f - weight) + to.m_targetDistance * weight;
    updateMatrix();
}

TargetedTransform& TargetedTransform::operator=(const TargetedTransform& other) {
    setPosition(other.Transform::position());
    setRotation(other.rotation());
    setScale(other.scale());
    m_targetDistance = other.m_targetDistance;
    updateMatrix();
    return *this;
}

glm::vec3 TargetedTransform::axisX() const noexcept {
    return glm::vec3(matrix()[0]);
}

glm::vec3 TargetedTransform::axisY() const noexcept {
    return glm::vec3(matrix()[1]);
}

glm::vec3 TargetedTransform::axisZ() const noexcept {
    return glm::vec3(matrix()[2]);
}

glm::vec3 TargetedTransform::target() const noexcept {
    return worldPosition() - m_targetDistance * axisZ();
}

void TargetedTransform::setTarget(const glm::vec3& point) {
    updateMatrix();
    const glm::vec3 eye = worldPosition();
    const float distance = glm::distance(eye, point);
    if (!(distance > 0.0f)) {
        return;
    }
    // The orientation in double precision, stored in single: a target far along the x axis looks
    // along a direction next to the Euler angles' gimbal lock, where the arcsine of a single
    // precision sine moved the other components of the target by metres.
    const glm::dvec3 from(eye);
    const glm::dvec3 to(point);
    const glm::dvec3 direction = (to - from) / glm::distance(from, to);
    const glm::dmat4 view = glm::lookAtRH(from, to, glm::dvec3(upVectorFor(glm::vec3(direction))));
    const glm::dquat orientation = glm::inverse(glm::quat_cast(glm::dmat3(view)));
    setRotation(glm::vec3(glm::eulerAngles(orientation) * double(kDegreesPerRadian)));
    m_targetDistance = distance;
    updateMatrix();
}

bool TargetedTransform::operator==(const TargetedTransform& other) const noexcept {
    return Transform::operator==(other) && m_targetDistance == other.m_targetDistance;
}

} // namespace quorin::dawn
