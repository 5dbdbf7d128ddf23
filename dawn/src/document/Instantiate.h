#pragma once

// Placing a definition in the scene: a new instance of an object or light definition.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

namespace quorin::dawn {

class Document;

// Whether the entity is a live object or light definition, which can be placed.
[[nodiscard]] bool canInstantiate(const Document& document, entt::entity definition);

// A new instance of the definition at `level`, at `position`, named after the definition, as
// one step of the undo history (none at the system level). An object instance goes under
// `parent` (the ground, or null, is the root); a light instance stays at the root. Null when the
// entity cannot be placed.
entt::entity instantiateDefinition(Document& document, entt::entity definition, ArchetypeLevel level,
                                   const glm::vec3& position, entt::entity parent);

// Puts the scene item at world point `position` under `parent` (null for the root): it stands at
// that point whatever the parent's placement, its local placement being the point in the
// parent's frame.
void placeAtWorldPoint(Document& document, entt::entity item, const glm::vec3& position, entt::entity parent);

} // namespace quorin::dawn
