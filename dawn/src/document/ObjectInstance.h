#pragma once

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Registry;

// Brings an object instance into the document: takes a soft-deletion mark away and tells the
// ArchetypeObservers `added`. False, changing nothing, when the entity is not valid or not an
// object instance.
bool reviveObjectInstance(Registry& registry, entt::entity entity);

// The activation of an object instance, run when it is completed (made or loaded) and when it is
// restored: revives it, wakes it for the render engine, re-attaches it to its parent and
// refreshes its world transform, and marks its definition link changed.
bool onObjectInstanceConstructed(Document& document, entt::entity entity);

} // namespace quorin::dawn
