/*
 * Turns library assets into entities of the document. Placement by address fetches the asset and
 * lets its type decide: a definition gets an entity and then an instance of it, while file configs
 * and scene graphs place themselves. Entry points that take no level work at the public level.
 * Edits that belong together share one command batch, opened after the checks so that a refused
 * request leaves nothing behind.
 */
#include "asset/AssetLibraryImpl.h"

#include "api/AssetDescriptor.h"
#include "api/ObjectDefinition.h"
#include "asset/AssetImporter.h"
#include "asset/AssetEntities.h"
#include "asset/BaseAsset.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/Registry.h"

#include "foundation/command/CommandBatch.h"

#include <algorithm>
#include <unordered_set>

namespace quorin::dawn {
namespace {

// Must agree with the switch in `instantiate`: a type added only here reaches the empty default
// case, and one added only there is turned away before the switch.
bool isPlaceable(AssetType kind) {
    return kind == AssetType::ObjectDefinition || kind == AssetType::FileConfig || kind == AssetType::SceneGraph;
}

} // namespace

entt::entity AssetLibraryImpl::ensureAssetEntity(const Uri& uri, ArchetypeLevel level) {
    // The qualifier is needed, because inside the class the plain name finds this member, which
    // hides the free function.
    return dawn::ensureAssetEntity(*m_document, uri, level);
}

entt::entity AssetLibraryImpl::assetEntity(const Uri& uri) {
    return ensureAssetEntity(uri, ArchetypeLevel::Public);
}

std::vector<entt::entity> AssetLibraryImpl::importEntities(const foundation::Uid& importer) {
    // The assets no other asset of the import depends on, in the import's order.
    std::unordered_set<Uri> dependencies;
    // Dependencies are gathered over the whole import before any address is dropped, since an
    // asset may be listed before the one that uses it. With A depending on B, and C on its own, A
    // and C remain.
    m_database.forEachAsset(importer, [&](const std::shared_ptr<BaseAsset>& asset) {
        for (const Uri& dependency : asset->dependencies()) {
            dependencies.insert(dependency);
        }
    });
    std::vector<Uri> topLevel = importerAssets(importer);
    std::erase_if(topLevel, [&](const Uri& uri) { return dependencies.contains(uri); });
    std::vector<entt::entity> entities;
    entities.reserve(topLevel.size());
    for (const Uri& uri : topLevel) {
        // A null entity is kept, so the result has one entry per top-level address and callers
        // must check each.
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
    // Lives until the function returns, so one undo takes back both a newly made definition entity
    // and its instance.
    const foundation::CommandBatch batch(m_document->commandStack(), level != ArchetypeLevel::System);
    switch (asset->descriptor().type) {
    case AssetType::ObjectDefinition: {
        const entt::entity definition = ensureAssetEntity(uri, level);
        if (definition != entt::null) {
            m_document->instantiate(definition, position, parent);
        }
        break;
    }
    case AssetType::FileConfig:
        if (const auto fileConfig = std::dynamic_pointer_cast<FileConfigAsset>(asset)) {
            // A file config receives neither `position` nor `parent`.
            fileConfig->place(*m_document, level);
        }
        break;
    case AssetType::SceneGraph:
        if (const auto sceneGraph = std::dynamic_pointer_cast<SceneGraphAsset>(asset)) {
            static_cast<void>(sceneGraph->place(*m_document, level, position, parent));
        }
        break;
    default:
        break;
    }
}

void AssetLibraryImpl::instantiateImport(const foundation::Uid& importer) {
    Uri fileConfig;
    m_database.forEachAssetDescriptor(importer, [&](const AssetDescriptor& asset) {
        if (asset.type == AssetType::FileConfig) {
            // Each match overwrites the one before, so the last file config visited is placed.
            fileConfig = asset.uri;
        }
    });
    if (fileConfig.isValid()) {
        instantiate(fileConfig, glm::vec3(0.0F), entt::null);
        return;
    }
    // Without a file config, the top-level assets get entities but no instances.
    static_cast<void>(importEntities(importer));
}

void AssetLibraryImpl::createOverlayAssets() {
    // Once per document: a document that has them (filled twice, or loaded) keeps its own.
    for (const Uri& uri : m_overlayUris) {
        // `ensureAssetEntity` reuses only mesh and texture entities, so this lookup keeps other
        // overlays from being added twice.
        if (findAssetEntity(*m_document, uri) == entt::null) {
            static_cast<void>(ensureAssetEntity(uri, ArchetypeLevel::System));
        }
    }
}

void AssetLibraryImpl::assignMaterial(const Uri& material, entt::entity definition, std::uint64_t slot) {
    Document& document = *m_document;
    if (!document.isOfType(Archetype::Type::ObjectDefinition, definition)) {
        m_logger.warning("unknown definition for material assignment");
        return;
    }
    const ObjectDefinition handle(definition, &document);
    // With two materials, slots 0 and 1 pass and 2 is refused.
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
    // Writes to the `document` passed in, which need not be the library's own.
    asset->populate(document, entity);
    return true;
}

} // namespace quorin::dawn
