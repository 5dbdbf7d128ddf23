#pragma once

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <string>

namespace quorin::dawn {

class Document;

// Finishes a new instance (object instance, light instance, the ground): adds the instance
// marker, then makes it a scene item with its name and level, which completes and activates it.
// Every component of its kind must already be in place.
void makeInstance(Document& document, entt::entity entity, const std::string& name, ArchetypeLevel level);

} // namespace quorin::dawn
