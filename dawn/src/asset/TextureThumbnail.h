#pragma once

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class TextureAsset;
class ThumbnailImpl;

// The picture of a texture asset's image showing `transparency` (0 to 1), as makeImageThumbnail
// makes it from the decoded rows. Empty when the texture has no data, or its data does not
// decode to as many pixels as its size and format say.
[[nodiscard]] ThumbnailImpl makeTextureAssetThumbnail(const TextureAsset& texture, double transparency);

// Makes `thumbnail` the picture of a texture entity's image, found in the document's asset
// library by the entity's address. Leaves the thumbnail as it was for an entity that is not a
// live texture of the document, a texture without image data, or data that does not decode.
void makeTextureThumbnail(ThumbnailImpl& thumbnail, Document& document, entt::entity entity,
                          double transparency);

} // namespace quorin::dawn
