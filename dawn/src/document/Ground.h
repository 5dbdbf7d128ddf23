#pragma once

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Registry;

// Turns an entity that the caller has just created, with a null
// LinkComponent<ObjectDefinitionComponent>, into the ground: the ground marker, then the
// instance base with the name "Ground" at the public level, which activates it. The document
// keeps one ground; its callers make one only when the storage of GroundComponent is empty.
void makeGround(Document& document, entt::entity entity);

// Brings the ground into the document: takes a soft-deletion mark away and tells the
// ArchetypeObservers `added`. False, changing nothing, when the entity is not valid or not the
// ground.
bool reviveGround(Registry& registry, entt::entity entity);

// The activation of the ground, run when it is completed (made or loaded): revives it, wakes it
// for the render engine and marks its definition link changed. The ground has no parent.
bool onGroundConstructed(Document& document, entt::entity entity);

} // namespace quorin::dawn
