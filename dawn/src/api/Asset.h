#pragma once

#include "api/Archetype.h"

namespace quorin::dawn {

// Base of the handles of entities made from assets (cameras, renders, materials, definitions,
// textures, meshes, baking): such an entity carries an address, a thumbnail and a use count.
// It adds no operation; it marks what the handle names.
class Asset : public Archetype {
public:
    using Archetype::Archetype;
};

} // namespace quorin::dawn
