#pragma once

#include "api/Archetype.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <vector>

namespace quorin::dawn {

class Transform;

// The handle of a node of the scene graph: a group, an object or light instance, the ground.
// It reads the node's place in the hierarchy and its local placement, and moves, turns, scales
// and re-parents it, each change one undoable edit (a direct write for a system-level item). A
// setter returns true when the item changed; an equal value, a locked or soft-deleted item, or
// an entity that is gone or not a scene item change nothing. Such a handle reads a root item at
// the origin.
class SceneGraphItem : public Archetype {
public:
    using Archetype::Archetype;

    // The null entity at the top of the hierarchy.
    [[nodiscard]] entt::entity parent() const;
    // In the hierarchy's order.
    [[nodiscard]] std::vector<entt::entity> children() const;

    // The local values of the transform; the rotation in Euler degrees.
    [[nodiscard]] const glm::vec3& position() const;
    [[nodiscard]] const glm::vec3& rotation() const;
    [[nodiscard]] const glm::vec3& scale() const;
    [[nodiscard]] const Transform& transform() const;

    // Moves the item under `parent` (the null entity for the top), keeping where it stands in
    // the world. Refused for a parent that is neither null nor a live scene item, the item
    // itself or one of its descendants.
    virtual bool setParent(entt::entity parent);

    bool setPosition(const glm::vec3& position);
    bool setRotation(const glm::vec3& degrees);
    bool setScale(const glm::vec3& scale);

protected:
    // The item may be edited: it is alive, a scene item, neither locked nor soft-deleted.
    [[nodiscard]] bool isEditable() const;
};

} // namespace quorin::dawn
