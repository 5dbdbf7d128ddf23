#pragma once

// Visibility configurations: lists of the scene items that a render leaves out. The list holds
// plain entity ids, not links: it keeps no use count, and an entity that is gone by now is
// simply passed over when the list is read.
//
// The getters expect a visibility configuration; the entity handles make sure of that before
// calling.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <vector>

namespace quorin::dawn {

class Document;

// A new visibility configuration named "VisibilityConfig-" and three random characters, hiding
// nothing.
entt::entity createVisibilityConfig(Document& document, ArchetypeLevel level);

// The stored list, as the user made it.
[[nodiscard]] const std::vector<entt::entity>& visibilityConfigHiddenList(const Document& document,
                                                                          entt::entity entity);

// Every entity the configuration hides, for the render engine: each listed entity that is a live
// scene item, preceded by its live descendants, depth first. A listed entity that is not a live
// scene item is passed over with everything below it; an entity reached twice (listed, and also
// below a listed group) comes twice.
[[nodiscard]] std::vector<entt::entity> visibilityConfigHiddenEntities(const Document& document,
                                                                       entt::entity entity);

// Replaces the stored list: a guarded write that tells the VisibilityConfigObservers and marks
// the list changed for the render engine. The same ids in another order are a change.
bool setVisibilityConfigHiddenEntities(Document& document, entt::entity entity,
                                       const std::vector<entt::entity>& hidden);

// Marks the list changed, so that the render engine applies it again. False when the entity is
// not a valid visibility configuration.
bool markVisibilityConfigChanged(Document& document, entt::entity entity);

} // namespace quorin::dawn
