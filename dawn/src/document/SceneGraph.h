#pragma once

// The hierarchy of scene items (groups, object and light instances, the ground): each has a
// parent and an ordered list of children, and its Transform is expressed in its parent's space.
// The hierarchy changes only through makeSceneGraphItem, refreshSceneGraphItem and reparent;
// soft deletion leaves both ends of every relationship as they are.
//
// The getters, refreshSceneGraphItem and reparent expect scene items; the document and the
// entity handles make sure of that before calling.

#include "api/Transform.h"
#include "document/ArchetypeLevel.h"
#include "document/components/SharedComponents.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

#include <string>

namespace quorin::dawn {

class Document;

// Gives `entity` a root place in the hierarchy, an identity transform, the scene-item marker and
// an empty script, then finishes it with its name and level, which announces it.
void makeSceneGraphItem(Document& document, entt::entity entity, const std::string& name,
                        ArchetypeLevel level);

[[nodiscard]] RelationshipComponent relationship(const Document& document, entt::entity entity);
[[nodiscard]] entt::entity parentOf(const Document& document, entt::entity entity);

// True when `entity` lies in the subtree below `ancestor` (soft-deleted items included).
[[nodiscard]] bool isAncestorOf(entt::entity ancestor, entt::entity entity, const entt::registry& registry);

// Valid, a scene item, and not soft-deleted.
[[nodiscard]] bool isLiveSceneGraphItem(const Document& document, entt::entity entity);

// Re-attaches `entity` to its parent's children when it is missing there, and recomputes the
// world transforms of its subtree from its parent's, parents before children. Marks
// Changed<Transform> on every item whose world matrix moved. Tells no observer.
void refreshSceneGraphItem(entt::registry& registry, entt::entity entity);

// Moves `child` under `parent` (null for the root), keeping its world position, and its world
// rotation and scale as far as the new parent's scale allows. False, changing nothing, when the
// parent is the child itself, lies below it, or already is its parent.
bool reparent(Document& document, entt::entity child, entt::entity parent);

[[nodiscard]] Transform& transformOf(Document& document, entt::entity entity);
[[nodiscard]] const Transform& transformOf(const Document& document, entt::entity entity);
[[nodiscard]] const glm::vec3& transformPosition(const Document& document, entt::entity entity);
[[nodiscard]] const glm::vec3& transformRotation(const Document& document, entt::entity entity);
[[nodiscard]] const glm::vec3& transformScale(const Document& document, entt::entity entity);

// The document-level transform setter: the guarded transform write, then Changed<Transform>.
bool setTransformDirect(Document& document, entt::entity entity, const Transform& transform);
// Replace one local value of the entity's transform through setTransformDirect.
bool setInstancePositionDirect(Document& document, entt::entity entity, const glm::vec3& position);
bool setInstanceRotationDirect(Document& document, entt::entity entity, const glm::vec3& degrees);
bool setInstanceScaleDirect(Document& document, entt::entity entity, const glm::vec3& scale);

} // namespace quorin::dawn
