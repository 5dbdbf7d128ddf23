/*
 * Checks the removal of unused entities from a document, and the name a project takes from an
 * import. The fixture's helpers build chains in which an instance uses a definition, the
 * definition a mesh and materials, and a material its textures. The tests then clean the project,
 * replace a material or purge one entity, and look at what is still live and how many undo steps
 * were made. They clear the command history after building, so that the counts cover the tested
 * call alone. Undoing must bring the removed entities and their links back.
 */
#include "support/ImageFixtures.h"
#include "support/LibraryProject.h"

#include "api/Material.h"
#include "api/RealisticMaterial.h"
#include "document/Archetypes.h"
#include "document/Material.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/Texture.h"
#include "document/components/Components.h"
#include "document/Registry.h"
#include "io/RegistrySnapshot.h"

#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using test::LibraryProject;
using Type = Archetype::Type;

// ASSERT_TRUE leaves only this helper, not the calling test, which goes on after a failed write
// with the failure recorded.
void writeProjectPng(const fs::path& path) {
    ASSERT_TRUE(test::saveBitmap(test::patternBitmap(4, 3, 24), FIF_PNG, path));
}

// The importer is looked up after the project has settled, when the import is done. EXPECT is used
// because a gtest ASSERT can't stand in a function that returns a value.
foundation::Uid importIntoProject(LibraryProject& project, const fs::path& file) {
    project.library().import(file, {});
    EXPECT_TRUE(project.settle());
    return project.library().importerOfFile(file);
}

class CleanProjectTest : public ::testing::Test {
protected:
    DocumentImpl& document() { return m_project.document(); }

    // Whether the entity is part of the document (alive and not soft-deleted).
    bool isLive(Type type, entt::entity entity) {
        const std::vector<entt::entity> live = document().entitiesOfType(type);
        return std::find(live.begin(), live.end(), entity) != live.end();
    }

    entt::entity texture() { return createTexture(document(), ArchetypeLevel::Public); }

    // Textures fill the channels from 0 in the order given: {own, shared} puts own in channel 0
    // and shared in channel 1. An empty list makes a material that uses no texture.
    entt::entity materialWith(const std::vector<entt::entity>& textures) {
        const entt::entity material = createMaterial(document(), ArchetypeLevel::Public);
        RealisticMaterial channels{material, &document()};
        std::uint32_t channel = 0;
        for (const entt::entity used : textures) {
            EXPECT_TRUE(channels.setTexture(channel++, used));
        }
        return material;
    }

    // A material's position in the list is its slot number, so {replaced} occupies slot 0, the
    // slot later passed to assignMaterial.
    entt::entity definitionWith(entt::entity mesh, const std::vector<entt::entity>& materials) {
        const entt::entity definition = createObjectDefinition(document(), ArchetypeLevel::Public);
        EXPECT_TRUE(setObjectDefinitionMesh(document(), definition, mesh));
        EXPECT_TRUE(setObjectDefinitionMaterials(document(), definition, materials));
        return definition;
    }

    // processRequests() runs the stack's pending requests, so the undo has taken effect before the
    // test looks at the document again.
    void undo() {
        document().undo();
        document().commandStack().processRequests();
    }

    LibraryProject m_project;
};

TEST_F(CleanProjectTest, PurgeRemovesWhatNothingUsesDownTheChainsAsOneStep) {
    const entt::entity usedTexture = texture();
    const entt::entity usedMesh = createMesh(document(), ArchetypeLevel::Public);
    const entt::entity usedMaterial = materialWith({usedTexture});
    const entt::entity usedDefinition = definitionWith(usedMesh, {usedMaterial});
    // The instance is the root of the first chain: it is kept though nothing uses it, and it keeps
    // everything below it in use.
    const entt::entity instance = createObjectInstance(document(), ArchetypeLevel::Public);
    ASSERT_TRUE(setObjectInstanceDefinition(document(), instance, usedDefinition));

    const entt::entity lostTexture = texture();
    const entt::entity lostMesh = createMesh(document(), ArchetypeLevel::Public);
    const entt::entity lostMaterial = materialWith({lostTexture});
    const entt::entity lostDefinition = definitionWith(lostMesh, {lostMaterial});
    const entt::entity strayTexture = texture();
    // Forgets the steps of building both chains, so the single step counted below is the purge.
    document().commandStack().clear();

    // Removal has to follow the chain downwards. lostMaterial is unused only once lostDefinition
    // is gone, and lostTexture only once lostMaterial is gone; a single pass over the counts as
    // they stood would leave them behind.
    document().cleanProject();
    const struct {
        Type type;
        entt::entity entity;
        bool kept;
    } expected[] = {
        {Type::Texture, usedTexture, true},        {Type::Mesh, usedMesh, true},
        {Type::Material, usedMaterial, true},      {Type::ObjectDefinition, usedDefinition, true},
        {Type::ObjectInstance, instance, true},    {Type::Texture, lostTexture, false},
        {Type::Mesh, lostMesh, false},             {Type::Material, lostMaterial, false},
        {Type::ObjectDefinition, lostDefinition, false}, {Type::Texture, strayTexture, false},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(isLive(e.type, e.entity), e.kept) << Archetype::typeToString(e.type) << " "
                                                     << static_cast<std::uint32_t>(e.entity);
    }
    EXPECT_EQ(document().commandStack().history().size(), 1U) << "one undo step";

    // With five entities kept and in use, a second run must not add an empty step to the history.
    document().cleanProject();
    EXPECT_EQ(document().commandStack().history().size(), 1U) << "a second run finds nothing";

    // One undo must revive the five removed entities together, so the loop expects every row to be
    // live, whatever its kept flag says.
    undo();
    for (const auto& e : expected) {
        EXPECT_TRUE(isLive(e.type, e.entity)) << static_cast<std::uint32_t>(e.entity);
    }
}

TEST_F(CleanProjectTest, ReplacingASlotsMaterialWithCleanupRemovesWhatOnlyItUsed) {
    const entt::entity shared = texture();
    const entt::entity own = texture();
    const entt::entity replaced = materialWith({own, shared});
    const entt::entity neighbour = materialWith({shared});
    const entt::entity definition = definitionWith(createMesh(document(), ArchetypeLevel::Public), {replaced});
    const entt::entity other = definitionWith(createMesh(document(), ArchetypeLevel::Public), {neighbour});
    const entt::entity newcomer = materialWith({});
    document().commandStack().clear();

    // Puts newcomer in slot 0 with cleanup on. The replaced material loses its only user and goes,
    // and then own, which only it used. The shared texture drops from two users to one and stays.
    document().assignMaterial(newcomer, definition, 0, true);
    EXPECT_EQ(objectDefinitionMaterials(document(), definition), std::vector<entt::entity>{newcomer});
    EXPECT_FALSE(isLive(Type::Material, replaced));
    EXPECT_FALSE(isLive(Type::Texture, own));
    EXPECT_TRUE(isLive(Type::Texture, shared)) << "the neighbour still uses it";
    EXPECT_TRUE(isLive(Type::Material, neighbour));
    EXPECT_TRUE(isLive(Type::ObjectDefinition, other));
    EXPECT_EQ(document().commandStack().history().size(), 1U);

    // The assignment and the cleanup form one step, so one undo restores both the slot and the
    // removed entities.
    undo();
    EXPECT_EQ(objectDefinitionMaterials(document(), definition), std::vector<entt::entity>{replaced});
    EXPECT_TRUE(isLive(Type::Material, replaced));
    EXPECT_TRUE(isLive(Type::Texture, own));
}

TEST_F(CleanProjectTest, ATextureOnlyAnAbandonedModelUsedIsUnusedSavedAsSuchAndPurged) {
    const entt::entity wood = texture();
    const entt::entity material = materialWith({wood});
    document().commandStack().clear();

    // The texture was set through the realistic model's channels. After the switch to Water the
    // material no longer counts as its user, and the use count falls from 1 to 0.
    ASSERT_TRUE(Material(material, &document()).setModel(MaterialModel::Water));
    EXPECT_EQ(useCount(document(), wood), 0u);
    entt::registry saved;
    // Goes through the snapshot into an empty registry, to check the count as saved and not just
    // the one in memory. The entity keeps its identifier on the way, so wood can be looked up in
    // the copy.
    readRegistrySnapshot(saved, writeRegistrySnapshot(document().registry()));
    EXPECT_EQ(saved.get<Counter>(wood).count, 0u) << "the saved project counts no use either";

    document().cleanProject();
    EXPECT_FALSE(isLive(Type::Texture, wood));

    // The first undo takes back the cleaning and the second the change of model; only then is the
    // texture in its channel again, with a use count of 1.
    undo();
    undo();
    EXPECT_TRUE(isLive(Type::Texture, wood));
    EXPECT_EQ(materialTextures(document(), material), std::vector<entt::entity>{wood});
    EXPECT_EQ(useCount(document(), wood), 1u);
}

TEST_F(CleanProjectTest, PurgingAnImportedAssetsEntityRemovesItsImportOnlyWhenAsked) {
    struct Case {
        const char* name;
        bool purgeAssets;
        std::size_t importsLeft;
    };
    for (const Case& c : {Case{"assets kept", false, 1}, Case{"assets purged", true, 0}}) {
        SCOPED_TRACE(c.name);
        // A project of its own for each case, so the import purged or kept in one can't affect the
        // number of importers in the other.
        LibraryProject project;
        const fs::path png = project.file("brick.png");
        writeProjectPng(png);
        const foundation::Uid id = importIntoProject(project, png);
        // A texture entity made from the imported picture.
        const entt::entity entity = createTexture(project.document(), ArchetypeLevel::Public);
        // The Uri ties the entity to the imported asset; through it a purge can find the import.
        // The call to at(0) throws if the import made no asset.
        ASSERT_TRUE(setArchetypeUri(project.document(), entity, project.library().importerAssets(id).at(0)));

        // The entity goes in both cases. The flag decides about the import behind it: one importer
        // is left with false, none with true.
        project.document().purgeEntity(entity, c.purgeAssets);
        const std::vector<entt::entity> live = project.document().entitiesOfType(Type::Texture);
        EXPECT_EQ(std::count(live.begin(), live.end(), entity), 0);
        EXPECT_EQ(project.library().importers().size(), c.importsLeft);
    }
}

TEST_F(CleanProjectTest, AnEntityInUseIsNotPurgedNorAnythingBelowIt) {
    const entt::entity used = texture();
    const entt::entity material = materialWith({used});
    const entt::entity definition = definitionWith(createMesh(document(), ArchetypeLevel::Public), {material});
    const entt::entity instance = createObjectInstance(document(), ArchetypeLevel::Public);
    ASSERT_TRUE(setObjectInstanceDefinition(document(), instance, definition));
    document().commandStack().clear();

    // The instance still uses the definition, so the purge is refused as a whole, even with asset
    // purging on. Nothing below is removed and no step is recorded.
    document().purgeEntity(definition, true);
    EXPECT_TRUE(isLive(Type::ObjectDefinition, definition));
    EXPECT_TRUE(isLive(Type::Material, material));
    EXPECT_TRUE(isLive(Type::Texture, used));
    EXPECT_TRUE(document().commandStack().history().empty());
}

// The name a never-saved project takes from its first import.
class ImportNamesTheProject : public ::testing::Test {
protected:
    ImportNamesTheProject() {
        writeProjectPng(m_house);
        writeProjectPng(m_garden);
    }

    // Must stay declared before the two paths, whose initialisers call it. Members are built in
    // order of declaration, and the constructor's body then writes files to finished paths.
    LibraryProject m_project;
    // The extra dot shows that just the last extension is dropped: "House Plan.v2.png" gives
    // "House Plan.v2".
    const fs::path m_house = m_project.file("House Plan.v2.png");
    const fs::path m_garden = m_project.file("garden.png");
};

TEST_F(ImportNamesTheProject, TheFirstImportNamesANeverSavedDocumentAfterItsFile) {
    importIntoProject(m_project, m_house);
    EXPECT_EQ(m_project.document().name(), "House Plan.v2");

    // A name unlike either file's shows whether the second import renames the document.
    m_project.document().setName("Villa");
    importIntoProject(m_project, m_garden);
    EXPECT_EQ(m_project.document().name(), "Villa") << "a second import leaves the name alone";
}

TEST_F(ImportNamesTheProject, AnImportIntoASavedProjectLeavesItsName) {
    // Saving names the document after the project file, and from then on even a first import must
    // leave that name alone.
    ASSERT_TRUE(m_project.document().saveAs(m_project.file("villa.slnx")));
    ASSERT_EQ(m_project.document().name(), "villa");
    importIntoProject(m_project, m_house);
    EXPECT_EQ(m_project.document().name(), "villa");
}

} // namespace
} // namespace quorin::dawn
