#pragma once

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Registry;

// Brings a group into the document: takes a soft-deletion mark away and tells the
// ArchetypeObservers `added`. False, changing nothing, when the entity is not valid or not a
// group.
bool reviveGroup(Registry& registry, entt::entity entity);

// The activation of a group, run when it is completed (made or loaded) and when it is restored:
// revives it, re-attaches it to its parent and refreshes the world transforms of its subtree.
bool onGroupConstructed(Document& document, entt::entity entity);

} // namespace quorin::dawn
