#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace quorin::dawn {

// The orientation of Euler angles in degrees: the rotation about x first, then y, then z.
[[nodiscard]] glm::quat eulerOrientation(const glm::vec3& degrees);
// The Euler angles in degrees of an orientation, the reverse of eulerOrientation.
[[nodiscard]] glm::vec3 eulerDegrees(const glm::quat& orientation);

// The placement of a scene item: the local position, Euler rotation (degrees about x, then y,
// then z) and scale that an editor changes, plus the world values derived from them and from the
// parent's transform. The derived values are recomputed only by updateMatrix, so that a whole
// hierarchy can be edited first and refreshed once, parents before children.
class Transform {
public:
    Transform() = default;
    // The blend of two transforms at `t`, clamped to [0, 1]: positions and scales blend
    // linearly, orientations component by component (normalised, without taking the shorter
    // way round), and the derived values are computed with no parent.
    Transform(const Transform& from, const Transform& to, double t);

    [[nodiscard]] const glm::vec3& position() const noexcept { return m_position; }
    [[nodiscard]] const glm::vec3& rotation() const noexcept { return m_rotation; }
    [[nodiscard]] const glm::vec3& scale() const noexcept { return m_scale; }

    // Store the local value; the derived values keep what the last updateMatrix made.
    void setPosition(const glm::vec3& position) noexcept { m_position = position; }
    void setRotation(const glm::vec3& degrees) noexcept { m_rotation = degrees; }
    void setScale(const glm::vec3& scale) noexcept { m_scale = scale; }

    [[nodiscard]] const glm::vec3& worldPosition() const noexcept { return m_worldPosition; }
    [[nodiscard]] const glm::quat& worldRotation() const noexcept { return m_worldRotation; }
    [[nodiscard]] const glm::vec3& worldScale() const noexcept { return m_worldScale; }
    // The world matrix: the parent's world matrix times translate * rotate * scale.
    [[nodiscard]] const glm::mat4& matrix() const noexcept { return m_matrix; }
    [[nodiscard]] const glm::mat4& inverse() const noexcept { return m_inverse; }

    // Recomputes every derived value from the local ones and the parent's derived values (read
    // as they stand); a null parent makes the local values the world values. The world scale is
    // the component-wise product of the scales, not the scale hidden in a sheared matrix.
    void updateMatrix(const Transform* parent);

    // A world point in this transform's frame, through the inverse world matrix.
    [[nodiscard]] glm::vec3 toLocalPoint(const glm::vec3& point) const;
    // A world orientation relative to this transform's world rotation.
    [[nodiscard]] glm::quat toLocalRotation(const glm::quat& orientation) const;
    // A direction of this transform's frame turned into the world (by the world rotation only).
    [[nodiscard]] glm::vec3 toWorldDirection(const glm::vec3& direction) const;

    // The local values decide; derived values are ignored, so an updated and a stale copy of the
    // same transform are equal.
    [[nodiscard]] bool operator==(const Transform& other) const noexcept;

private:
    glm::vec3 m_position{0.0f};
    glm::vec3 m_rotation{0.0f};
    glm::vec3 m_scale{1.0f};
    glm::vec3 m_worldPosition{0.0f};
    glm::quat m_worldRotation{1.0f, 0.0f, 0.0f, 0.0f}; // w first in glm's constructor
    glm::vec3 m_worldScale{1.0f};
    glm::mat4 m_matrix{1.0f};
    glm::mat4 m_inverse{1.0f};
};

// The placement of a camera or light: a transform without a parent that looks along its
// negative z axis at a point targetDistance away.
class TargetedTransform : public Transform {
public:
    TargetedTransform() = default;
    TargetedTransform(const TargetedTransform&) = default;
    // The blend of two targeted transforms at `t`, clamped to [0, 1]; the target distance
    // blends linearly.
    TargetedTransform(const TargetedTransform& from, const TargetedTransform& to, double t);
    virtual ~TargetedTransform() = default;

    // Copies the local values and the target distance, then recomputes the derived values
    // instead of copying them.
    TargetedTransform& operator=(const TargetedTransform& other);

    [[nodiscard]] float targetDistance() const noexcept { return m_targetDistance; }
    void setTargetDistance(float distance) noexcept { m_targetDistance = distance; }

    // The world position, as last computed.
    [[nodiscard]] const glm::vec3& position() const noexcept { return worldPosition(); }
    // The first three components of the world matrix's columns; unit length only at scale 1.
    [[nodiscard]] glm::vec3 axisX() const noexcept;
    [[nodiscard]] glm::vec3 axisY() const noexcept;
    [[nodiscard]] glm::vec3 axisZ() const noexcept;
    // The point aimed at: the world position minus targetDistance times the z axis.
    [[nodiscard]] glm::vec3 target() const noexcept;

    // Turns the transform to look at a world point from where it stands and makes the target
    // distance the distance to it. A point at the position itself gives no direction: the
    // rotation and distance are then left as they were.
    void setTarget(const glm::vec3& point);

    // A targeted transform never has a parent.
    void updateMatrix() { Transform::updateMatrix(nullptr); }

    [[nodiscard]] bool operator==(const TargetedTransform& other) const noexcept;

private:
    float m_targetDistance = 1.0f;
};

} // namespace quorin::dawn
