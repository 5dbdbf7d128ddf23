#pragma once

#include "api/Archetype.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

// The kind of an entity, read from the kind marker it carries: 0 when the entity is not valid or
// carries none. An entity with several markers gets the first in a fixed order, so that a free
// camera (which also carries CameraComponent) is a FreeCamera.
[[nodiscard]] Archetype::Type archetypeType(const entt::registry& registry, entt::entity entity);

} // namespace quorin::dawn
