/*
 * Edits one transform by moves given in world or local space. Every move ends in setOrientation or
 * setWorldPosition, which store local values and mark them pending. refresh then rebuilds the
 * world values at the next query, at a move that reads them, or at destruction. World results
 * become local ones through the parent's derived values, so those must stay current throughout.
 */
#include "api/TransformModifier.h"

#include "api/Transform.h"

#include <cmath>

namespace quorin::dawn {
namespace {

// A quaternion holds half the angle: 90 degrees about y gives w and y of about 0.707. The axis
// must have unit length, or the quaternion has not.
glm::quat turnAbout(const glm::vec3& axis, float angle) {
    const float half = angle * 0.5f;
    return glm::quat(std::cos(half), axis * std::sin(half));
}

} // namespace

TransformModifier::TransformModifier(Transform& transform, const Transform* parent) noexcept
    : m_transform(&transform), m_parent(parent) {}

TransformModifier::~TransformModifier() {
    refresh();
}

void TransformModifier::refresh() {
    // Only moves made here set the flag, so world values already stale at construction stay stale
    // until the first move.
    if (!m_pending) {
        return;
    }
    m_transform->updateMatrix(m_parent);
    m_pending = false;
}

glm::vec3 TransformModifier::position() {
    refresh();
    return m_transform->worldPosition();
}

glm::vec3 TransformModifier::axisX() {
    refresh();
    return glm::vec3(m_transform->matrix()[0]);
}

glm::vec3 TransformModifier::axisY() {
    refresh();
    return glm::vec3(m_transform->matrix()[1]);
}

glm::vec3 TransformModifier::axisZ() {
    refresh();
    return glm::vec3(m_transform->matrix()[2]);
}

void TransformModifier::setOrientation(const glm::quat& orientation) {
    const float length = glm::length(orientation);
    // A NaN length also fails the comparison and gives the identity.
    const glm::quat unit = length > 0.0f ? orientation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    m_transform->setRotation(eulerDegrees(unit));
    m_pending = true;
}

void TransformModifier::setWorldOrientation(const glm::quat& orientation) {
    setOrientation(m_parent != nullptr ? m_parent->toLocalRotation(orientation) : orientation);
}

void TransformModifier::setWorldPosition(const glm::vec3& point) {
    // With an unrotated parent at x = 10 scaled by 2, world x = 14 is stored as local x = 2.
    m_transform->setPosition(m_parent != nullptr ? m_parent->toLocalPoint(point) : point);
    m_pending = true;
}

void TransformModifier::rotate(const glm::vec3& axis, float angle, TransformSpace space) {
    rotate(turnAbout(axis, angle), space);
}

void TransformModifier::rotate(const glm::quat& rotation, TransformSpace space) {
    if (space == TransformSpace::World) {
        refresh();
        // Multiplying on the left turns about the world's axes; on the right it would turn about
        // the transform's own.
        setWorldOrientation(rotation * m_transform->worldRotation());
        return;
    }
    // About its own axes: the turn comes after the local orientation, within the parent's
    // frame, so the parent plays no part.
    setOrientation(eulerOrientation(m_transform->rotation()) * rotation);
}

void TransformModifier::rotateAround(const glm::vec3& pivot, const glm::vec3& axis, float angle) {
    const glm::quat turn = turnAbout(axis, angle);
    refresh();
    const glm::vec3 position = pivot + turn * (m_transform->worldPosition() - pivot);
    const glm::quat orientation = turn * m_transform->worldRotation();
    setWorldPosition(position);
    setWorldOrientation(orientation);
}

void TransformModifier::translate(const glm::vec3& offset, TransformSpace space) {
    refresh();
    const glm::vec3 worldOffset = space == TransformSpace::World ? offset : m_transform->toWorldDirection(offset);
    setWorldPosition(m_transform->worldPosition() + worldOffset);
}

} // namespace quorin::dawn
