/*
 * Creates texture entities and reads the format, size and image of the asset behind one. The
 * getters share textureAssetOf, which goes from the entity's Uri to the asset library on each
 * call, so nothing is remembered between calls. When that lookup gives null, each getter answers
 * with its own fallback.
 */
#include "document/Texture.h"

#include "asset/AssetLibrary.h"
#include "asset/asset/TextureAsset.h"
#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// The texture asset that the entity's address names; null for any other entity or asset.
std::shared_ptr<TextureAsset> textureAssetOf(Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    // The order matters: entt's all_of expects a live entity, so valid() has to stop a stale id
    // first.
    if (!registry.valid(entity) || !registry.all_of<Uri>(entity)) {
        return nullptr;
    }
    const Uri uri = registry.get<Uri>(entity);
    return std::dynamic_pointer_cast<TextureAsset>(document.assetLibrary().findAsset(uri));
}

} // namespace

entt::entity createTexture(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<TextureSettingsComponent>(entity);
    registry.emplace<TextureComponent>(entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName("Texture-"), level);
    return entity;
}

TextureFormat textureFormat(Document& document, entt::entity entity) {
    const auto asset = textureAssetOf(document, entity);
    return asset ? asset->format() : TextureFormat::RGB24;
}

glm::uvec2 textureSize(Document& document, entt::entity entity) {
    const auto asset = textureAssetOf(document, entity);
    return asset ? asset->size() : glm::uvec2(0, 0);
}

std::shared_ptr<const foundation::DataBuffer> textureData(Document& document, entt::entity entity) {
    const auto asset = textureAssetOf(document, entity);
    if (!asset || asset->data().empty()) {
        return nullptr;
    }
    // The aliasing constructor of shared_ptr: it points at the buffer inside the asset but counts
    // as an owner of the asset, so no bytes are copied.
    return {asset, &asset->data()};
}

} // namespace quorin::dawn
