/*
 * Supplies defaults for a library that holds nothing, and a texture thumbnail that goes through
 * the virtual findAsset, so overriding that lookup is enough to make it work.
 */
#include "asset/AssetLibrary.h"

#include "api/AssetDescriptor.h"
#include "asset/BaseAsset.h"
#include "asset/ImporterObserver.h"
#include "asset/TextureThumbnail.h"
#include "asset/asset/TextureAsset.h"

namespace quorin::dawn {

std::optional<AssetDescriptor> AssetLibrary::assetDescriptor(const Uri& /*uri*/) const {
    return std::nullopt;
}

const ThumbnailImpl& AssetLibrary::assetThumbnail(const Uri& /*uri*/) const {
    // Static because the caller receives a reference.
    static const ThumbnailImpl none;
    return none;
}

ThumbnailImpl AssetLibrary::textureThumbnail(const Uri& uri, double transparency) {
    const auto texture = std::dynamic_pointer_cast<TextureAsset>(findAsset(uri));
    // The cast gives null for a missing asset and for one that is no texture; both yield an empty
    // thumbnail.
    return texture == nullptr ? ThumbnailImpl() : makeTextureAssetThumbnail(*texture, transparency);
}

} // namespace quorin::dawn
