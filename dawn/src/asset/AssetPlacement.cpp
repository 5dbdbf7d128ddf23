#include "asset/AssetLibraryImpl.h"

#include "api/AssetDescriptor.h"
#include "api/ObjectDefinition.h"
#include "asset/AssetImporter.h"
#include "asset/BaseAsset.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/Registry.h"

#include "foundation/command/CommandBatch.h"

#include <algorithm>

namespace quorin::dawn {
namespace {

bool isPlaceable(AssetType kind) {
    return kind == AssetType::ObjectDefinition || kind == AssetType::FileConfig || kind == AssetType::SceneGraph;
}

// Mesh and texture assets have one entity each in a document; every other kind gets a new one
// on every request.
bool isShared(AssetType kind) {
    return kind == AssetType::Mesh || kind == AssetType::Texture;
}

} // namespace

entt::entity AssetLibraryImpl::ensureAssetEntity(const Uri& uri, ArchetypeLevel level) {
    const std::shared_ptr<BaseAsset> asset = getAsset(uri);
    if (asset == nullptr) {
        return entt::null;
    }
    const AssetDescriptor descriptor = asset->descriptor();
    if (descriptor.state == AssetDescriptor::State::Unfound) {
        return entt::null;
    }
    Document& document = *m_document;
    if (isShared(descriptor.type)) {
        constexpr auto meshesAndTextures =
            static_cast<Archetype::Type>(static_cast<std::uint64_t>(Archetype::Type::Mesh) |
                                         static_cast<std::uint64_t>(Archetype::Type::Texture));
        const Registry& registry = document.registry();
        for (const entt::entity entity : document.entitiesOfType(meshesAndTextures)) {
            const Uri* held = registry.try_get<Uri>(entity);
            if (held != nullptr && held->toString() == uri.toString()) {
                return entity;
            }
        }
    }
    const ArchetypeLevel effective =
        descriptor.isPrivate && level == ArchetypeLevel::Public ? ArchetypeLevel::Private : level;
    const foundation::CommandBatch batch(document.commandStack(), level != ArchetypeLevel::System);
    const entt::entity entity = asset->instantiate(document, effective);
    if (entity != entt::null) {
        editArchetypeUri(document, entity, descriptor.uri);
    }
    return entity;
}

entt::entity AssetLibraryImpl::assetEntity(const Uri& uri) {
    return ensureAssetEntity(uri, ArchetypeLevel::Public);
}

std::vector<entt::entity> AssetLibraryImpl::importEntities(const foundation::Uid& importer) {
    std::vector<Uri> topLevel = importerAssets(importer);
    m_database.forEachAsset(importer, [&](const std::shared_ptr<BaseAsset>& asset) {
        for (const Uri& dependency : asset->dependencies()) {
            const auto found = std::find(topLevel.begin(), topLevel.end(), dependency);
            if (found != topLevel.end()) {
                topLevel.erase(found);
            }
        }
    });
    std::vector<entt::entity> entities;
    entities.reserve(topLevel.size());
    for (const Uri& uri : topLevel) {
        entities.push_back(assetEntity(uri));
    }
    return entities;
}

void AssetLibraryImpl::instantiate(const Uri& uri, const glm::vec3& position, entt::entity parent) {
    instantiate(uri, ArchetypeLevel::Public, position, parent);
}

void AssetLibraryImpl::instantiate(const Uri& uri, ArchetypeLevel level, const glm::vec3& position,
                                   entt::entity parent) {
    const std::shared_ptr<BaseAsset> asset = getAsset(uri);
    if (asset == nullptr || !isPlaceable(asset->descriptor().type)) {
        return;
    }
    const foundation::CommandBatch batch(m_document->commandStack(), level != ArchetypeLevel::System);
    if (asset->descriptor().type == AssetType::ObjectDefinition) {
        const entt::entity definition = ensureAssetEntity(uri, level);
        if (definition != entt::null) {
            m_document->instantiate(definition, position, parent);
        }
    }
    // Scene files and scene graphs are placed by their own assets' placement.
}

void AssetLibraryImpl::instantiateImport(const foundation::Uid& importer) {
    Uri fileConfig;
    m_database.forEachAssetDescriptor(importer, [&](const AssetDescriptor& asset) {
        if (asset.type == AssetType::FileConfig) {
            fileConfig = asset.uri;
        }
    });
    if (fileConfig.isValid()) {
        instantiate(fileConfig, glm::vec3(0.0F), entt::null);
        return;
    }
    static_cast<void>(importEntities(importer));
}

void AssetLibraryImpl::createOverlayAssets() {
    for (const Uri& uri : m_overlayUris) {
        static_cast<void>(ensureAssetEntity(uri, ArchetypeLevel::System));
    }
}

void AssetLibraryImpl::assignMaterial(const Uri& material, entt::entity definition, std::uint64_t slot) {
    Document& document = *m_document;
    if (!document.isOfType(Archetype::Type::ObjectDefinition, definition)) {
        m_logger.warning("unknown definition for material assignment");
        return;
    }
    const ObjectDefinition handle(definition, &document);
    if (slot >= handle.materials().size()) {
        m_logger.warning("out of bounds for material assignment");
        return;
    }
    const foundation::CommandBatch batch(document.commandStack(), handle.level() != ArchetypeLevel::System);
    const entt::entity entity = assetEntity(material);
    document.assignMaterial(entity, definition, slot, true);
}

void AssetLibraryImpl::incrementAssetUse(const Uri& uri) {
    if (const std::shared_ptr<AssetImporter> importer = importerOfUri(uri)) {
        importer->incrementUseCount(uri);
    }
}

void AssetLibraryImpl::decrementAssetUse(const Uri& uri) {
    if (const std::shared_ptr<AssetImporter> importer = importerOfUri(uri)) {
        importer->decrementUseCount(uri);
    }
}

bool AssetLibraryImpl::restoreEntity(const Uri& uri, Document& document, entt::entity entity) {
    const std::shared_ptr<BaseAsset> asset = getAsset(uri);
    if (asset == nullptr) {
        return false;
    }
    asset->populate(document, entity);
    return true;
}

} // namespace quorin::dawn
