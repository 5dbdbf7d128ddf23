#pragma once

// The placement of cameras, orthographic cameras and the auxiliary view: a TargetedTransform,
// which stands at a position and looks at a target point. Its matrix is always computed without
// a parent.
//
// The getters expect an entity that carries a TargetedTransform; the entity handles make sure of
// that before calling.

#include "api/Transform.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

namespace quorin::dawn {

class Document;

// Gives the entity a TargetedTransform (construction signal fired) standing at (5, 5, 5) and
// aimed at (0, 5, 1), so √41 from its target. Tells no observer and leaves the modified flag.
void emplaceTargetedTransform(Document& document, entt::entity entity);

[[nodiscard]] const TargetedTransform& targetedTransformOf(const Document& document, entt::entity entity);
// The world position.
[[nodiscard]] glm::vec3 targetedTransformPosition(const Document& document, entt::entity entity);
// The point aimed at.
[[nodiscard]] glm::vec3 targetedTransformTarget(const Document& document, entt::entity entity);

// Replaces the position, rotation, scale and target distance, and tells every
// TargetedTransformObserver the transform, its position and its target point, in that order.
// False when they are all unchanged.
bool setTargetedTransform(Document& document, entt::entity entity, const TargetedTransform& transform);
// Moves the transform to `position`, keeping its rotation and target distance (so the target
// point moves with it); on success tells the position once more.
bool moveTargetedTransform(Document& document, entt::entity entity, const glm::vec3& position);
// Moves the transform as moveTargetedTransform does without marking the document modified: for a
// place the program derives on its own, which is no change of the user's.
bool moveTargetedTransformSilently(Document& document, entt::entity entity, const glm::vec3& position);
// Turns the transform toward `point` from where it stands, the target distance becoming the
// distance to it; on success tells the target once more.
bool aimTargetedTransform(Document& document, entt::entity entity, const glm::vec3& point);

} // namespace quorin::dawn
