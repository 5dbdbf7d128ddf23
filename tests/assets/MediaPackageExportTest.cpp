/*
 * Exports entities of a document into a media package and checks both the package's tables and the
 * assets that an import reads back from it. The fixture builds a small chair from a definition, a
 * mesh, a material and a texture, and keeps for each entity an asset with the same content as the
 * expected result. Some tests import the package again, others open it as SQL storage and look at
 * the chunks directly. The rest cover roots that are skipped, replacing an older package, and the
 * refusal to write over the open project.
 */
#include "assets/support/PackageDocument.h"
#include "assets/support/ScriptedImporter.h"
#include "support/TempDir.h"

#include "asset/AssetFactory.h"
#include "asset/AssetForms.h"
#include "asset/MedxAssetImporter.h"
#include "asset/asset/LightDefinitionAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MaterialModelAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/TextureAsset.h"
#include "document/Archetypes.h"
#include "document/LightDefinition.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/MediaPackageExport.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/Texture.h"
#include "io/SqlStorage.h"
#include "io/Thumbnail.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using foundation::DataBuffer;
constexpr ArchetypeLevel kLevel = ArchetypeLevel::Public;
constexpr std::uint32_t kDiffuse = static_cast<std::uint32_t>(RealisticMaterialChannel::Diffuse);

AssetDescriptor descriptorOf(AssetType type, const std::string& key) {
    return AssetDescriptor(type, Uri("importer", "0123", key), key, foundation::Uid(), false,
                           AssetDescriptor::State::None, "n/a");
}

// Two assets count as equal when their saved bytes are equal, so this covers exactly what the
// content format stores.
DataBuffer contentOf(const BaseAsset& asset) {
    DataBuffer buffer;
    saveAssetContent(asset, buffer);
    return buffer;
}

// A file that cannot be opened gives an empty buffer, not an error.
DataBuffer fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string textOf(const DataBuffer& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A document holding a chair: object definition "chair" with mesh "seat" and one slot of
// material "wood", whose diffuse channel shows texture "bricks". Each entity's address names an
// asset of the document's library.
class MediaPackageExport : public ::testing::Test {
protected:
    MediaPackageExport() {
        // Referenced entities come first: the material reads the texture's address, and the
        // definition reads those of the mesh and the material. An address is there to read only
        // after bind() has run.
        texture = addTexture("bricks");
        material = addMaterial("wood", texture);
        mesh = addMesh("seat");
        definition = addDefinition("chair", mesh, {material});
    }

    // Ties an entity to its asset: the entity takes the asset's address and name, then the asset
    // takes the entity's content. Callers set up the entity fully before this call, because later
    // changes to it do not reach the asset kept in originals.
    void bind(entt::entity entity, const std::shared_ptr<BaseAsset>& asset) {
        setArchetypeUri(document, entity, asset->descriptor().uri);
        setArchetypeName(document, entity, asset->descriptor().name);
        // Export writes what the entity holds: the original is the asset as its entity has it.
        asset->updateFrom(document, entity);
        document.library().add(asset);
        originals[asset->descriptor().uri.toString()] = asset;
    }

    entt::entity addTexture(const std::string& key) {
        const entt::entity entity = createTexture(document, kLevel);
        auto asset = std::make_shared<TextureAsset>(descriptorOf(AssetType::Texture, key));
        // Seven bytes that begin like a PNG but hold no picture. They only have to come back
        // unchanged.
        asset->setImage({2, 1}, DataBuffer{0x89, 'P', 'N', 'G', 1, 2, 3}, TextureFormat::RGB24);
        bind(entity, asset);
        setThumbnail(document, entity, TimedThumbnailImpl(ThumbnailImpl(1, 1, {{9, 8, 7, 255}})));
        return entity;
    }

    entt::entity addMaterial(const std::string& key, entt::entity diffuse) {
        const entt::entity entity = createMaterial(document, kLevel);
        auto asset = std::make_shared<MaterialAsset>(descriptorOf(AssetType::Material, key));
        if (diffuse != entt::null) {
            // The link is made twice, on the entity as a handle and on the asset as an address, so
            // that both describe the same material.
            EXPECT_TRUE(editMaterialChannelTexture(document, entity, MaterialModel::Realistic, kDiffuse, diffuse));
            auto* realistic = dynamic_cast<RealisticMaterialAsset*>(asset->modelAsset());
            realistic->channels.diffuse.texture = archetypeUri(document, diffuse);
        }
        bind(entity, asset);
        return entity;
    }

    entt::entity addMesh(const std::string& key) {
        const entt::entity entity = createMesh(document, kLevel);
        auto asset = std::make_shared<MeshAsset>(descriptorOf(AssetType::Mesh, key));
        auto section = std::make_shared<SubMesh>();
        // A single triangle, with one normal and one texture coordinate for each of its three
        // vertices.
        section->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        section->normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        section->uvs = {{0, 0}, {1, 0}, {0, 1}};
        section->triangles = {{0, 1, 2}};
        asset->addSection(section);
        bind(entity, asset);
        return entity;
    }

    entt::entity addDefinition(const std::string& key, entt::entity meshEntity, std::vector<entt::entity> slots) {
        const entt::entity entity = createObjectDefinition(document, kLevel);
        if (meshEntity != entt::null) {
            EXPECT_TRUE(setObjectDefinitionMesh(document, entity, meshEntity));
        }
        EXPECT_TRUE(setObjectDefinitionMaterials(document, entity, slots));
        auto asset = std::make_shared<ObjectDefinitionAsset>(descriptorOf(AssetType::ObjectDefinition, key));
        asset->setMesh(meshEntity == entt::null ? Uri() : archetypeUri(document, meshEntity));
        std::vector<Uri> materials;
        for (const entt::entity slot : slots) {
            // An empty slot becomes an empty address and is not dropped, so the later slots keep
            // their positions.
            materials.push_back(slot == entt::null ? Uri() : archetypeUri(document, slot));
        }
        asset->setMaterials(materials);
        bind(entity, asset);
        return entity;
    }

    // Reads a whole table into a map from chunk name to bytes. The package is opened read-only and
    // closed again on return, so a test can export to the same path afterwards. A name listed
    // without a chunk makes value() throw.
    std::map<std::string, DataBuffer> chunks(const std::string& table) const {
        SqlStorage storage(package, SqlStorage::Mode::ReadOnly, false);
        std::map<std::string, DataBuffer> result;
        for (const std::string& name : storage.names(table)) {
            result[name] = storage.loadChunk(name, table).value();
        }
        return result;
    }

    // The folder is declared before the package path, whose initializer uses it. The entities
    // start as null and are filled in by the constructor body.
    test::TempDir dir;
    test::PackageDocument document;
    std::filesystem::path package = dir.path() / "chair.medx";
    std::map<std::string, std::shared_ptr<BaseAsset>> originals;
    entt::entity texture = entt::null;
    entt::entity material = entt::null;
    entt::entity mesh = entt::null;
    entt::entity definition = entt::null;
};

TEST_F(MediaPackageExport, ADefinitionImportsBackAsEqualAssets) {
    document.exportPackage(definition, package);

    MedxAssetImporter importer(nullptr, test::descriptorOfType(ImporterType::Medx, package));
    ASSERT_TRUE(importer.runAllSteps());
    // The four are the chair, its mesh, its material and the material's texture, though only the
    // chair was given as root.
    ASSERT_EQ(importer.assets().size(), 4U);

    // The imported assets refer to each other by their new addresses: map those back to the
    // original addresses, then every asset's content equals the original's.
    UriMap toOriginal;
    std::map<std::string, std::shared_ptr<BaseAsset>> imported;
    for (const auto& asset : importer.assets()) {
        imported[asset->descriptor().name] = asset;
    }
    // The whole map has to be filled before any asset is remapped, because the chair refers to the
    // mesh and the material, and the material to the texture.
    for (const auto& [text, original] : originals) {
        const auto found = imported.find(original->descriptor().name);
        ASSERT_NE(found, imported.end()) << original->descriptor().name;
        toOriginal[found->second->descriptor().uri] = original->descriptor().uri;
    }
    for (const auto& [text, original] : originals) {
        SCOPED_TRACE(original->descriptor().name);
        // Remapping is done on a separate asset, so the imported one keeps its new addresses.
        const std::shared_ptr<BaseAsset> copy = createAssetOfKind(*imported.at(original->descriptor().name));
        copy->remap(toOriginal);
        EXPECT_EQ(copy->descriptor().type, original->descriptor().type);
        EXPECT_EQ(contentOf(*copy), contentOf(*original));
    }
    // What a user would pick, the definition and its material, is public; the mesh and the texture
    // that only serve them are private.
    EXPECT_FALSE(imported.at("chair")->descriptor().isPrivate);
    EXPECT_FALSE(imported.at("wood")->descriptor().isPrivate);
    EXPECT_TRUE(imported.at("seat")->descriptor().isPrivate);
    EXPECT_TRUE(imported.at("bricks")->descriptor().isPrivate);
    EXPECT_EQ(imported.at("bricks")->thumbnail().print(), archetypeThumbnail(document, texture).print());
}

TEST_F(MediaPackageExport, WritesEachAssetOnceUnderOneNameInEveryTable) {
    // The material fills two slots: it and its texture are still written once.
    const entt::entity twice = addDefinition("bench", mesh, {material, material});
    document.exportPackage(twice, package);

    const auto contents = chunks("asset_content");
    const auto covers = chunks("medx_cover");
    const auto infos = chunks("asset_info");
    const auto packageInfo = chunks("medx_info");
    // The bench, its mesh, the material and the texture. The chair is in the document too, but the
    // root does not refer to it.
    ASSERT_EQ(contents.size(), 4U);
    std::set<std::string> names;
    for (const auto& [name, content] : contents) {
        SCOPED_TRACE(name);
        names.insert(name);
        EXPECT_TRUE(covers.contains(name));
        ASSERT_TRUE(infos.contains(name));
        ASSERT_GE(content.size(), 4U);
        // The content starts with the number 1 as a 32-bit word, lowest byte first.
        EXPECT_EQ(DataBuffer(content.begin(), content.begin() + 4), (DataBuffer{1, 0, 0, 0}));
        const std::string info = textOf(infos.at(name));
        EXPECT_EQ(info.rfind("{\"dependencies\":", 0), 0U) << info;
        // The record is compact JSON. A search for spaces is enough to prove it, since none of the
        // names used here contains one.
        EXPECT_EQ(info.find(' '), std::string::npos) << info;
        EXPECT_EQ(nlohmann::json::parse(info).at("uri"), "storage://" + name);
    }
    EXPECT_EQ(covers.size(), 4U);
    EXPECT_EQ(infos.size(), 4U);
    ASSERT_EQ(packageInfo.size(), 1U);

    // The package record names the root's chunks.
    const std::string rootName = packageInfo.begin()->first;
    const nlohmann::json root = nlohmann::json::parse(textOf(infos.at(rootName)));
    EXPECT_EQ(root.at("name"), "bench");
    EXPECT_EQ(root.at("type"), "ObjectDefinition");
    // Dependencies are listed per slot, so the material's address appears twice although its chunk
    // is written once. Cutting off the scheme leaves the chunk name.
    const std::string woodUri = root.at("dependencies").at(0);
    EXPECT_EQ(root.at("dependencies").at(1), woodUri);
    EXPECT_TRUE(names.contains(woodUri.substr(std::string("storage://").size())));

    const nlohmann::json record = nlohmann::json::parse(textOf(packageInfo.begin()->second));
    EXPECT_EQ(record.at("version"), 1);
    const std::string createdAt = record.at("createdAt");
    // The date takes 10 characters, the T one, the time 8 and the offset 6, which makes 25. The
    // offset therefore starts at position 19.
    EXPECT_EQ(createdAt.size(), 25U);
    EXPECT_EQ(createdAt.substr(10, 1), "T");
    EXPECT_EQ(createdAt.substr(19), "+01:00");
    // The record's bytes are exactly what earlier exports wrote.
    EXPECT_EQ(textOf(packageInfo.begin()->second), "{\"createdAt\":\"" + createdAt + "\",\"version\":1}");
}

TEST_F(MediaPackageExport, ExportingAgainReplacesThePackage) {
    // Opens the package anew for each call, so the answer comes from the file as it is at that
    // moment.
    const auto tables = [this] {
        SqlStorage storage(package, SqlStorage::Mode::ReadOnly, false);
        return storage.tables();
    };
    document.exportPackage(definition, package);
    const auto first = chunks("asset_content");
    document.exportPackage(texture, package);

    const auto second = chunks("asset_content");
    ASSERT_EQ(second.size(), 1U);
    // The texture was in the first package as well, so a different name here shows that chunk
    // names are made afresh by each export.
    EXPECT_FALSE(first.contains(second.begin()->first));
    for (const char* table : {"id", "asset_content", "medx_cover", "medx_info", "asset_info"}) {
        const auto present = tables();
        EXPECT_NE(std::find(present.begin(), present.end(), table), present.end()) << table;
    }
}

TEST_F(MediaPackageExport, ADefinitionWithoutMeshExportsTheRest) {
    const entt::entity bare = addDefinition("frame", entt::null, {material, entt::null});
    document.exportPackage(bare, package);

    // Frame, material and texture. The missing mesh and the empty slot add no chunk, and below
    // only the material is left as a dependency.
    EXPECT_EQ(chunks("asset_content").size(), 3U);
    const auto packageInfo = chunks("medx_info");
    ASSERT_EQ(packageInfo.size(), 1U);
    const nlohmann::json root = nlohmann::json::parse(textOf(chunks("asset_info").at(packageInfo.begin()->first)));
    EXPECT_EQ(root.at("dependencies").size(), 1U);
}

TEST_F(MediaPackageExport, IgnoresRootsThatCannotBeExported) {
    const entt::entity overlay = addMaterial("overlay", entt::null);
    // The material is switched to the Overlay model after it was added, which is what makes it
    // unfit as a root.
    ASSERT_TRUE(setMaterialModel(document, overlay, MaterialModel::Overlay));
    const entt::entity light = createLightDefinition(document, kLevel);
    struct Case {
        const char* name;
        entt::entity root;
    };
    // Each of these is passed over silently, with no exception and no file. The cases can share
    // one path because none of them creates it.
    for (const Case& c : {Case{"mesh", mesh}, Case{"overlay material", overlay}, Case{"light definition", light},
                          Case{"invalid entity", entt::null}}) {
        SCOPED_TRACE(c.name);
        document.exportPackage(c.root, package);
        EXPECT_FALSE(std::filesystem::exists(package));
    }
}

TEST_F(MediaPackageExport, RefusesToOverwriteTheOpenProject) {
    const std::filesystem::path project = dir.path() / "house.qrn";
    {
        std::ofstream out(project, std::ios::binary);
        out << "the project's own bytes";
    }
    // From here the document counts this file as its open project. The definition can be exported
    // elsewhere, so the target alone causes the refusal.
    document.setPath(project);
    const DataBuffer before = fileBytes(project);

    // The second target names the same file with an extra dot in the path, so comparing the two
    // texts would not be enough to notice it.
    for (const std::filesystem::path& target : {project, dir.path() / "." / "house.qrn"}) {
        SCOPED_TRACE(target.string());
        EXPECT_THROW(document.exportPackage(definition, target), std::invalid_argument);
        // The bytes are unchanged, so the check comes before the target is opened for writing or
        // removed.
        EXPECT_EQ(fileBytes(project), before);
    }
}

TEST(UriTexts, GivesTheFullTextsInOrder) {
    // The empty address in the middle must give an empty text and not be skipped, so that
    // positions in the result match those in the input.
    const std::vector<Uri> uris = {Uri("storage", "b"), Uri(), Uri("importer", "x", "7")};
    EXPECT_EQ(uriTexts(uris), (std::vector<std::string>{"storage://b", "", "importer://x#7"}));
}

} // namespace
} // namespace quorin::dawn
