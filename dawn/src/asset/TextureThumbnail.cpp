/*
 * Turns a texture's encoded image into a thumbnail. The entity version checks the entity, looks up
 * its asset by address and hands it to the asset version, which decodes the data; an invalid
 * picture coming back leaves the caller's thumbnail untouched.
 */
#include "asset/TextureThumbnail.h"

#include "asset/AssetLibrary.h"
#include "asset/ImageCodec.h"
#include "asset/asset/TextureAsset.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"
#include "io/Thumbnail.h"

namespace quorin::dawn {

ThumbnailImpl makeTextureAssetThumbnail(const TextureAsset& texture, double transparency) {
    if (texture.data().empty()) {
        return {};
    }
    const utils::PixelRows rows = utils::decodeImage(texture.data(), texture.size(), texture.format());
    // The cast comes first so that the whole product is computed in 64 bits; 100 by 50 pixels at 3
    // bytes each need 15000 bytes.
    const std::uint64_t needed =
        static_cast<std::uint64_t>(texture.width()) * texture.height() * utils::bpp(texture.format());
    if (rows.empty() || rows.size() < needed) {
        return {};
    }
    return makeImageThumbnail(texture.size(), texture.format(), rows, transparency);
}

void makeTextureThumbnail(ThumbnailImpl& thumbnail, Document& document, entt::entity entity,
                          double transparency) {
    const Registry& registry = document.registry();
    // The validity test has to come first, as entt allows component queries on valid entities
    // only.
    if (!registry.valid(entity) || !registry.all_of<TextureComponent, Uri>(entity) ||
        registry.all_of<UndeadComponent>(entity)) {
        return;
    }
    const auto texture =
        std::dynamic_pointer_cast<TextureAsset>(document.assetLibrary().findAsset(registry.get<Uri>(entity)));
    if (texture == nullptr) {
        return;
    }
    ThumbnailImpl picture = makeTextureAssetThumbnail(*texture, transparency);
    if (picture.isValid()) {
        thumbnail = std::move(picture);
    }
}

} // namespace quorin::dawn
