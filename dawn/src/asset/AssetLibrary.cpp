#include "asset/AssetLibrary.h"

#include "asset/BaseAsset.h"
#include "asset/TextureThumbnail.h"
#include "asset/asset/TextureAsset.h"

namespace quorin::dawn {

ThumbnailImpl AssetLibrary::textureThumbnail(const Uri& uri, double transparency) {
    const auto texture = std::dynamic_pointer_cast<TextureAsset>(findAsset(uri));
    return texture == nullptr ? ThumbnailImpl() : makeTextureAssetThumbnail(*texture, transparency);
}

} // namespace quorin::dawn
