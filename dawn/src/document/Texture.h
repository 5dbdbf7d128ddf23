#pragma once

// Texture entities: the images that material channels use, each with its own texture settings.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// A new texture named "Texture-" and three random characters, with default texture settings.
// No command is pushed.
entt::entity createTexture(Document& document, ArchetypeLevel level);

} // namespace quorin::dawn
