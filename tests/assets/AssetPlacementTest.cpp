#include "support/LibraryProject.h"
#include "support/ScriptedImporter.h"

#include "api/Archetype.h"
#include "asset/AssetFactory.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "document/Registry.h"

#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using test::LibraryProject;
using test::ScriptedImporter;
using Type = Archetype::Type;

// An asset whose entity is a plain document entity of its kind.
class PlainAsset final : public BaseAsset {
public:
    PlainAsset(const AssetDescriptor& descriptor, Type entityType) : BaseAsset(descriptor), m_entityType(entityType) {}

    // The cast needs a Document that is really a DocumentImpl, which the fixture's project
    // supplies. The level is passed on unchanged, so the levels the tests see are decided by the
    // library before this call.
    entt::entity createEntity(Document& document, ArchetypeLevel level) override {
        return static_cast<DocumentImpl&>(document).createArchetype(m_entityType, level);
    }
    AssetInfo info() const override { return {}; }
    std::vector<Uri> dependencies() const override { return {}; }
    void remap(const UriMap& /*images*/) override {}
    void save(OutputArchive& /*out*/, std::uint32_t /*version*/) const override {}
    void load(InputArchive& /*in*/, std::uint32_t /*version*/) override {}
    std::uint32_t version() const override { return 1; }

private:
    Type m_entityType;
};

// Makes the assets of the scheme "plain": the path names the kind ("mesh", "texture",
// "material", "definition"), and the parameters "private" and "unfound" mark the descriptor.
class PlainFactory final : public AssetFactory {
public:
    // Looks the kind up by the Uri's path. An unknown path such as "nothing" gives a null asset,
    // which the library has to answer with a null entity.
    std::shared_ptr<BaseAsset> create(const Uri& uri) override {
        struct Kind {
            AssetType asset;
            Type entity;
        };
        static const std::map<std::string, Kind> kinds{{"mesh", {AssetType::Mesh, Type::Mesh}},
                                                       {"texture", {AssetType::Texture, Type::Texture}},
                                                       {"material", {AssetType::Material, Type::Material}},
                                                       {"definition", {AssetType::ObjectDefinition, Type::ObjectDefinition}}};
        const auto kind = kinds.find(uri.path());
        if (kind == kinds.end()) {
            return nullptr;
        }
        // A mark counts only when its parameter is exactly "1"; an absent parameter reads as "0".
        // So plain("mesh", {{"unfound", "1"}}) still yields an asset, but one whose descriptor is
        // in the state Unfound.
        const AssetDescriptor descriptor(kind->second.asset, uri, uri.path(), {}, uri.parameter("private", "0") == "1",
                                         uri.parameter("unfound", "0") == "1" ? AssetDescriptor::State::Unfound
                                                                              : AssetDescriptor::State::None);
        return std::make_shared<PlainAsset>(descriptor, kind->second.entity);
    }
};

Uri plain(const std::string& kind, Uri::Parameters parameters = {}) {
    return Uri("plain", kind, "1", std::move(parameters));
}

class AssetPlacement : public ::testing::Test {
protected:
    // The factory has to be registered before a test body asks for a "plain" Uri, so the
    // constructor does it for each test's new project.
    AssetPlacement() { library().provider().registerFactory("plain", std::make_shared<PlainFactory>()); }

    AssetLibraryImpl& library() { return m_project.library(); }
    DocumentImpl& document() { return m_project.document(); }
    // Tests compare this with an earlier reading instead of a fixed number, so steps made during
    // set-up don't matter.
    std::size_t historySize() { return document().commandStack().history().size(); }

    LibraryProject m_project;
};

TEST_F(AssetPlacement, MeshesAndTexturesHaveOneEntityEachOtherKindsOneEntityPerRequest) {
    struct Case {
        const char* kind;
        bool shared;
    };
    // Two requests for the same Uri tell the kinds apart: "mesh" returns the same entity twice and
    // adds one step, while "material" returns two entities and adds two.
    for (const Case& each : {Case{"mesh", true}, Case{"texture", true}, Case{"material", false},
                             Case{"definition", false}}) {
        SCOPED_TRACE(each.kind);
        const Uri uri = plain(each.kind);
        const std::size_t before = historySize();
        const entt::entity first = library().assetEntity(uri);
        const entt::entity second = library().assetEntity(uri);
        ASSERT_NE(first, entt::null);
        EXPECT_EQ(first == second, each.shared);
        // Shared or not, an entity carries the Uri of its asset, which links it back to the
        // library.
        EXPECT_EQ(document().registry().get<Uri>(first), uri);
        EXPECT_EQ(document().registry().get<Uri>(second), uri);
        // Each entity made is one step of the history.
        EXPECT_EQ(historySize(), before + (each.shared ? 1U : 2U));
    }
}

TEST_F(AssetPlacement, ThePrivateMarkAndTheSystemLevelDecideTheEntitysLevel) {
    struct Case {
        Uri uri;
        ArchetypeLevel asked;
        ArchetypeLevel made;
        bool recorded;
    };
    // The private mark lowers a Public request to Private, but a System request stays System
    // despite the mark and leaves no undo step. The last row shows that an unmarked asset takes
    // the level asked for. Rows two and three use the same Uri with different results, which works
    // because materials are not shared between requests.
    const Case cases[] = {
        {plain("material"), ArchetypeLevel::Public, ArchetypeLevel::Public, true},
        {plain("material", {{"private", "1"}}), ArchetypeLevel::Public, ArchetypeLevel::Private, true},
        {plain("material", {{"private", "1"}}), ArchetypeLevel::System, ArchetypeLevel::System, false},
        {plain("material"), ArchetypeLevel::Private, ArchetypeLevel::Private, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.uri.toString());
        const std::size_t before = historySize();
        const entt::entity entity = library().ensureAssetEntity(each.uri, each.asked);
        ASSERT_NE(entity, entt::null);
        EXPECT_EQ(Archetype(entity, &document()).level(), each.made);
        EXPECT_EQ(historySize(), before + (each.recorded ? 1U : 0U));
    }
}

TEST_F(AssetPlacement, MissingAndUnfoundAssetsGetNoEntity) {
    const std::size_t before = historySize();
    // Three ways to have no usable asset: the factory returns null, the asset exists but is marked
    // Unfound, and the Uri is empty. Each must give a null entity without touching the history.
    EXPECT_EQ(library().assetEntity(plain("nothing")), entt::null);
    EXPECT_EQ(library().assetEntity(plain("mesh", {{"unfound", "1"}})), entt::null);
    EXPECT_EQ(library().assetEntity(Uri()), entt::null);
    EXPECT_EQ(historySize(), before);
    EXPECT_TRUE(document().entitiesOfType(Type::Mesh).empty());
}

TEST_F(AssetPlacement, OnlyDefinitionsArePlacedAndEachPlacementIsOneStep) {
    // Instances are counted against a baseline, so the test doesn't depend on what a new project
    // already holds.
    const std::size_t instancesBefore = document().entitiesOfType(Type::ObjectInstance).size();
    const std::size_t before = historySize();
    // A mesh or texture must be refused before its entity is made; otherwise a Mesh entity would
    // be left in the document with nothing placed.
    library().instantiate(plain("mesh"), glm::vec3(1.0F), entt::null);
    library().instantiate(plain("texture"), glm::vec3(1.0F), entt::null);
    EXPECT_EQ(historySize(), before);
    EXPECT_TRUE(document().entitiesOfType(Type::Mesh).empty());

    library().instantiate(plain("definition"), glm::vec3(1.0F, 2.0F, 3.0F), entt::null);
    // Placing makes two entities, the definition and its instance, yet both belong to one step, so
    // a single undo takes back the whole placement.
    EXPECT_EQ(historySize(), before + 1);
    EXPECT_EQ(document().entitiesOfType(Type::ObjectInstance).size(), instancesBefore + 1);
    EXPECT_EQ(document().entitiesOfType(Type::ObjectDefinition).size(), 1U);
}

TEST_F(AssetPlacement, MaterialsAreAssignedOnlyToExistingSlotsOfDefinitions) {
    const entt::entity mesh = library().assetEntity(plain("mesh"));
    const entt::entity definition = library().assetEntity(plain("definition"));
    const std::size_t before = historySize();
    // Neither target has a slot 0: the first is a mesh, and the second is a plain definition that
    // was never given materials.
    library().assignMaterial(plain("material"), mesh, 0);
    library().assignMaterial(plain("material"), definition, 0);
    EXPECT_EQ(historySize(), before);
    // The material's Uri is valid, so an entity left here would mean it was made before the slot
    // was checked.
    EXPECT_TRUE(document().entitiesOfType(Type::Material).empty());
}

// The entities of an import are those of its assets that no other asset of it refers to.
TEST_F(AssetPlacement, AnImportsEntitiesAreThoseOfItsTopLevelAssets) {
    const fs::path source = m_project.file("chair.obj");
    std::ofstream(source) << "o chair\n";
    // The maker must be set before import() is called, as it supplies the importer for the file.
    // The script never reads the file's text and creates three fixed assets.
    library().database().setImporterMaker([](AssetLibrary* owner, const ImporterDescriptor& descriptor) {
        return std::make_shared<ScriptedImporter>(owner, descriptor, [](ScriptedImporter& importer) {
            const Uri mesh = importer.makeAssetUri(AssetType::Mesh, "seat");
            const Uri material = importer.makeAssetUri(AssetType::Material, "oak");
            const Uri definition = importer.makeAssetUri(AssetType::ObjectDefinition, "chair");
            importer.createAsset<MeshAsset>(AssetType::Mesh, mesh, "seat", false, AssetDescriptor::State::None, "");
            importer.createAsset<MaterialAsset>(AssetType::Material, material, "oak", false,
                                                AssetDescriptor::State::None, "");
            const auto chair = importer.createAsset<ObjectDefinitionAsset>(
                AssetType::ObjectDefinition, definition, "chair", false, AssetDescriptor::State::None, "");
            // These two links make the seat and the oak dependencies of the chair, so they stop
            // being top-level assets.
            chair->setMesh(mesh);
            chair->setMaterials({material});
            return true;
        });
    });
    library().import(source, {});
    // The import's results can be read only once the project has settled.
    ASSERT_TRUE(m_project.settle());
    const foundation::Uid id = library().importerOfFile(source);
    ASSERT_FALSE(id.isNull());
    ASSERT_EQ(library().importerAssets(id).size(), 3U);
    // Index 2 is the chair, the third asset created, so the check relies on the assets keeping
    // their order of creation.
    EXPECT_EQ(library().assetDependencies(library().importerAssets(id)[2]).size(), 2U);
    // Of three assets two are referred to by the chair, which leaves one entity. An identifier of
    // no import gives an empty list.
    EXPECT_EQ(library().importEntities(id).size(), 1U);
    EXPECT_TRUE(library().importEntities(foundation::Uid::generate()).empty());
}

} // namespace
} // namespace quorin::dawn
