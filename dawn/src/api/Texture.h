#pragma once

#include "api/Asset.h"
#include "document/AssetEnums.h"

#include <glm/vec2.hpp>

namespace quorin::dawn {

// The handle of a texture entity. Its image lives in the texture asset of the document's asset
// library that the entity's address names; a handle whose entity is gone, or whose asset the
// library does not hold, reads an RGB24 image of 0 by 0 pixels.
class Texture : public Asset {
public:
    using Asset::Asset;

    [[nodiscard]] TextureFormat format() const;
    [[nodiscard]] glm::uvec2 size() const;
};

} // namespace quorin::dawn
