#include "asset/AssetEntities.h"

#include "asset/AssetLibrary.h"
#include "asset/BaseAsset.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/Registry.h"
#include "document/Uri.h"
#include "document/components/Components.h"

#include "foundation/command/CommandBatch.h"

#include <span>

namespace quorin::dawn {
namespace {

bool isShared(AssetType type) {
    return type == AssetType::Mesh || type == AssetType::Texture;
}

// The live asset entity that carries the address and that `accept` takes, the one that took the
// address last; null when there is none. The registry's index of addresses gives the few entities
// that carry it, so the cost does not grow with the document's other assets.
template <typename Accept>
entt::entity firstAssetEntity(const Document& document, const Uri& uri, Accept&& accept) {
    const Registry& registry = document.registry();
    const std::span<const entt::entity> carriers = registry.uriIndex().entitiesOf(uri);
    for (auto it = carriers.rbegin(); it != carriers.rend(); ++it) {
        const entt::entity entity = *it;
        if (registry.all_of<AssetComponent>(entity) && !registry.all_of<UndeadComponent>(entity) &&
            accept(registry, entity)) {
            return entity;
        }
    }
    return entt::null;
}

// The first live mesh or texture entity that carries the address; null when there is none.
entt::entity sharedEntity(const Document& document, const Uri& uri) {
    return firstAssetEntity(document, uri, [](const Registry& registry, entt::entity entity) {
        return registry.any_of<MeshComponent, TextureComponent>(entity);
    });
}

} // namespace

entt::entity findAssetEntity(const Document& document, const Uri& uri) {
    return firstAssetEntity(document, uri, [](const Registry&, entt::entity) { return true; });
}

entt::entity ensureAssetEntity(Document& document, const Uri& uri, ArchetypeLevel level) {
    const std::shared_ptr<BaseAsset> asset = document.assetLibrary().findAsset(uri);
    if (!asset) {
        return entt::null;
    }
    const AssetDescriptor& descriptor = asset->descriptor();
    if (descriptor.state == AssetState::Unfound) {
        return entt::null;
    }
    if (isShared(descriptor.type)) {
        const entt::entity existing = sharedEntity(document, uri);
        if (existing != entt::null) {
            return existing;
        }
    }
    const ArchetypeLevel entityLevel =
        descriptor.isPrivate && level == ArchetypeLevel::Public ? ArchetypeLevel::Private : level;
    const foundation::CommandBatch batch(document.commandStack(), level != ArchetypeLevel::System);
    const entt::entity entity = asset->instantiate(document, entityLevel);
    if (document.registry().valid(entity) && document.registry().all_of<Uri>(entity)) {
        static_cast<void>(editArchetypeUri(document, entity, descriptor.uri));
    }
    return entity;
}

} // namespace quorin::dawn
