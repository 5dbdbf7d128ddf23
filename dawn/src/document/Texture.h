#pragma once

// Texture entities: the images that material channels use, each with its own texture settings.
// The image itself is not a component: it belongs to the entity's texture asset, found in the
// document's asset library by the entity's address.

#include "document/ArchetypeLevel.h"
#include "document/AssetEnums.h"

#include "foundation/buffer/DataBuffer.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>

#include <memory>

namespace quorin::dawn {

class Document;

// A new texture named "Texture-" and three random characters, with default texture settings.
// No command is pushed.
entt::entity createTexture(Document& document, ArchetypeLevel level);

// The pixel format, the size in pixels and the encoded image of the entity's texture asset.
// An entity whose address names no texture asset of the library reads as RGB24, 0 by 0 and no
// image.
[[nodiscard]] TextureFormat textureFormat(Document& document, entt::entity entity);
[[nodiscard]] glm::uvec2 textureSize(Document& document, entt::entity entity);
// The image shares its asset's lifetime: the pointer keeps the asset alive, so the image stays
// readable even when the library lets the asset go meanwhile. Null when there is no image.
[[nodiscard]] std::shared_ptr<const foundation::DataBuffer> textureData(Document& document, entt::entity entity);

} // namespace quorin::dawn
