/*
 * Writes an entity, together with the materials, mesh and textures it uses, into a package held in
 * an SQL storage. The entities are collected with users ahead of what they use, then written in
 * reverse, so that the package address of a dependency is known before its user is captured. The
 * map of written entities carries those addresses from one step to the next and also prevents
 * double writing. A last record, filed under the root's address, completes the package.
 */
#include "document/MediaPackageExport.h"

#include "asset/AssetFactory.h"
#include "asset/AssetLibrary.h"
#include "asset/BaseAsset.h"
#include "asset/AssetForms.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "foundation/id/Uid.h"
#include "io/SqlStorage.h"
#include "io/Thumbnail.h"
#include "online/MediaPackageRecords.h"

#include <nlohmann/json.hpp>

#include <array>
#include <ctime>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace quorin::dawn {
namespace {

const std::string kIdTable = "id";
const std::string kContentTable = "asset_content";
const std::string kCoverTable = "medx_cover";
const std::string kInfoTable = "medx_info";
const std::string kAssetInfoTable = "asset_info";

using Written = std::unordered_map<entt::entity, Uri>;

// The root first, then what each collected entity brings in: a definition its materials in
// slot order and its mesh, a material its textures in channel order. Duplicates stay.
std::vector<entt::entity> collectEntities(const Document& document, entt::entity root) {
    std::vector<entt::entity> entities{root};
    // The list grows while it is walked, so the loop uses an index and reads the size again on
    // each pass; an insert can invalidate iterators and references. Materials added by a
    // definition are thereby expanded in their turn, while meshes and textures add nothing, which
    // ends the loop.
    for (std::size_t i = 0; i < entities.size(); ++i) {
        const entt::entity entity = entities[i];
        const std::optional<Archetype::Type> type = document.typeOf(entity);
        if (type == Archetype::Type::ObjectDefinition) {
            const std::vector<entt::entity> materials = objectDefinitionMaterials(document, entity);
            entities.insert(entities.end(), materials.begin(), materials.end());
            entities.push_back(objectDefinitionMesh(document, entity));
        } else if (type == Archetype::Type::Material) {
            const std::vector<entt::entity> textures = materialTextures(document, entity);
            entities.insert(entities.end(), textures.begin(), textures.end());
        }
    }
    return entities;
}

bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (a.empty() || b.empty()) {
        // A document without a path therefore clashes with no target.
        return false;
    }
    std::error_code error;
    // Compares the files themselves, so two different paths to one file, such as through a link,
    // count as the same. It fails if a file does not exist, and the resolved paths are compared
    // instead.
    if (std::filesystem::equivalent(a, b, error)) {
        return true;
    }
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    return !error && first == second;
}

// The local date and time to the second, with the fixed suffix "+01:00".
std::string creationDate() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 80> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S+01:00", &local);
    return std::string(text.data(), length);
}

void writeJson(SqlStorage& storage, const std::string& table, const std::string& name,
               const nlohmann::json& value) {
    // dump throws on text that is not valid UTF-8, which would end the export at this record.
    const std::string text = value.dump();
    storage.write(name, foundation::DataBuffer(text.begin(), text.end()), {}, table);
}

// The asset as the entity now stands, its references to other entities turned into the package
// addresses under which those were written (and emptied for those not written).
std::shared_ptr<BaseAsset> captureAsset(Document& document, entt::entity entity, const Written& written) {
    const std::shared_ptr<BaseAsset> stored = document.assetLibrary().findAsset(archetypeUri(document, entity));
    if (stored == nullptr) {
        return nullptr;
    }
    // The entity's present state goes into a separate asset, so that remap puts package addresses
    // into this one and not into the library's.
    std::shared_ptr<BaseAsset> asset = createAssetOfKind(*stored);
    if (asset == nullptr) {
        return nullptr;
    }
    asset->updateFrom(document, entity);
    // Maps each written entity's address in the document to its address in the package. Only
    // entities written earlier are in it, which is why the writing order matters.
    UriMap images;
    for (const auto& [writtenEntity, packageUri] : written) {
        images.emplace(archetypeUri(document, writtenEntity), packageUri);
    }
    if (!asset->dependencies().empty()) {
        asset->remap(images);
    }
    return asset;
}

void writeAsset(Document& document, SqlStorage& storage, entt::entity entity, Written& written) {
    const std::shared_ptr<BaseAsset> asset = captureAsset(document, entity, written);
    if (asset == nullptr) {
        return;
    }
    // Content and cover share this identifier as their row name, and the package address is built
    // from it.
    const std::string identifier = foundation::Uid::generate().toString();

    foundation::DataBuffer content;
    saveAssetContent(*asset, content);
    storage.write(identifier, std::move(content), {}, kContentTable);

    foundation::DataBuffer cover;
    saveThumbnail(archetypeThumbnail(document, entity), cover);
    storage.write(identifier, std::move(cover), {}, kCoverTable);

    const Uri packageUri(std::string(kStorageScheme), identifier);
    // Entities written after this one can now refer to it. An entity whose capture failed never
    // gets here, so references to it are emptied.
    written.emplace(entity, packageUri);

    MediaAssetInfo info;
    info.uri = packageUri.toString();
    info.name = archetypeName(document, entity);
    info.type = document.typeOf(entity).value_or(Archetype::Type::None);
    // Read from the captured asset after its remap, so these are package addresses rather than
    // document ones.
    std::vector<Uri> dependencies = asset->dependencies();
    // Empty slots (a definition without mesh, a slot without material) refer to nothing.
    std::erase_if(dependencies, [](const Uri& uri) { return !uri.isValid(); });
    info.dependencies = uriTexts(std::move(dependencies));
    const AssetInfo metadata = asset->info();
    info.metadata.insert(metadata.begin(), metadata.end());
    nlohmann::json value;
    writeAssetInfo(value, info);
    writeJson(storage, kAssetInfoTable, packageUri.path(), value);
}

} // namespace

void ensurePackageTables(SqlStorage& storage) {
    for (const std::string& table : {kIdTable, kContentTable, kCoverTable, kInfoTable, kAssetInfoTable}) {
        // Creates only what is missing, so the function can be called on a storage that already
        // has some of the tables.
        if (!storage.tableExists(table)) {
            storage.createTable(table);
        }
    }
}

// Gives one text for each address in the same order, invalid ones included; writeAsset drops those
// beforehand.
std::vector<std::string> uriTexts(std::vector<Uri> uris) {
    std::vector<std::string> texts;
    texts.reserve(uris.size());
    for (const Uri& uri : uris) {
        texts.push_back(uri.toString());
    }
    return texts;
}

void exportMediaPackage(Document& document, entt::entity root, const std::filesystem::path& path) {
    // Returns without an error and before the target file is touched.
    if (!document.isExportable(root)) {
        return;
    }
    // Must come before the storage is opened, because clearing it would wipe the open project.
    if (isSameFile(path, document.path())) {
        throw std::invalid_argument("A media package cannot replace the open project: " + path.string());
    }
    const std::vector<entt::entity> entities = collectEntities(document, root);

    SqlStorage storage(path, SqlStorage::Mode::Create, false);
    storage.clear();
    ensurePackageTables(storage);

    Written written;
    // For a definition D with mesh X and material M in two slots, M using texture T, the list is
    // D, M, M, X, T, T. Backwards this writes T, X, M, D and skips the repeats. Since each
    // occurrence of an entity adds its dependencies behind itself, even the last M has a T after
    // it.
    for (auto entity = entities.rbegin(); entity != entities.rend(); ++entity) {
        if (written.contains(*entity) || !document.isOfType(Archetype::Type::Asset, *entity)) {
            continue;
        }
        writeAsset(document, storage, *entity, written);
    }
    const auto rootUri = written.find(root);
    // The root has no address if its asset could not be captured; the info record is then left
    // out.
    if (rootUri == written.end()) {
        return;
    }
    MediaInfo media;
    media.createdAt = creationDate();
    nlohmann::json value;
    writePackageInfo(value, media);
    // The row name is what ties the record to the root; the code here sets only the creation date
    // in the record itself.
    writeJson(storage, kInfoTable, rootUri->second.path(), value);
}

void Document::exportPackage(entt::entity root, const std::filesystem::path& path) {
    exportMediaPackage(*this, root, path);
}

} // namespace quorin::dawn
