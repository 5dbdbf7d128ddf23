#pragma once

#include "api/BoundingBox3.h"
#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Registry;

// A new empty group at the root, named "Group-" and three random characters; it is completed,
// activated and announced before it is returned.
entt::entity createGroup(Document& document, ArchetypeLevel level);

// The box enclosing the group's live object instances and, recursively, its live groups, in the
// group's own coordinates. Lights and soft-deleted children add nothing; the empty box when
// nothing is left.
[[nodiscard]] BoundingBox3 groupBoundingBox(const Document& document, entt::entity entity);
// The group's box placed by the group's own transform, in the coordinates of its parent.
[[nodiscard]] BoundingBox3 accumulateBoundingBox(const Document& document, entt::entity entity);

// Brings a group into the document: takes a soft-deletion mark away and tells the
// ArchetypeObservers `added`. False, changing nothing, when the entity is not valid or not a
// group.
bool reviveGroup(Registry& registry, entt::entity entity);

// The activation of a group, run when it is completed (made or loaded) and when it is restored:
// revives it, re-attaches it to its parent and refreshes the world transforms of its subtree.
bool onGroupConstructed(Document& document, entt::entity entity);

} // namespace quorin::dawn
