#pragma once

// Object instances: scene items that show an object definition through a counted link. The
// ground carries the same link and shares its setter.

#include "api/BoundingBox3.h"
#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Registry;

// A new object instance at the root, without definition, named "ObjectInstance-" and three
// random characters; it is completed, activated and announced before it is returned.
entt::entity createObjectInstance(Document& document, ArchetypeLevel level);

// The definition the instance (or the ground) shows; null for none.
[[nodiscard]] entt::entity objectInstanceDefinition(const Document& document, entt::entity entity);

// Links the definition the instance (or the ground) shows, keeping the use counts, tells the
// ObjectInstanceObservers the new and the previous definition and marks
// Changed<LinkComponent<ObjectDefinitionComponent>>. False, changing nothing, when the entity is
// not valid, has no definition link, is soft-deleted or locked, when the definition is unchanged,
// and when it is neither null nor a valid entity.
bool setObjectInstanceDefinition(Document& document, entt::entity entity, entt::entity definition);

// The box of the definition's mesh placed by the instance's own transform, in the coordinates of
// the instance's parent; the empty box without definition or mesh.
[[nodiscard]] BoundingBox3 objectInstanceBoundingBox(const Document& document, entt::entity entity);

// Brings an object instance into the document: takes a soft-deletion mark away and tells the
// ArchetypeObservers `added`. False, changing nothing, when the entity is not valid or not an
// object instance.
bool reviveObjectInstance(Registry& registry, entt::entity entity);

// The activation of an object instance, run when it is completed (made or loaded) and when it is
// restored: revives it, wakes it for the render engine, re-attaches it to its parent and
// refreshes its world transform, and marks its definition link changed.
bool onObjectInstanceConstructed(Document& document, entt::entity entity);

} // namespace quorin::dawn
