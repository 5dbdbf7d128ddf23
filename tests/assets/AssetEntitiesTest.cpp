/*
 * Checks the bridge between the assets in a document's library and the entities in its registry.
 * ensureAssetEntity looks an address up in the library and returns an entity for it; populate
 * writes an asset's values to an entity, and updateFrom reads them back into an asset. The
 * builders below add their asset to the library, which must happen before an entity is asked for,
 * since an address without an asset gives the null entity. Changes go through the document's
 * command stack, and the tests call processRequests after each undo or redo before they look at
 * the result.
 */
#include "support/AssetDocument.h"
#include "support/CpuTime.h"

#include "asset/AssetEntities.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/TextureAsset.h"
#include "document/Archetypes.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/MaterialChannels.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/Script.h"
#include "document/Texture.h"
#include "document/TextureSettings.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::AssetDocument;

constexpr auto kRealistic = MaterialModel::Realistic;

// Every address has the same importer part, so two assets of one document need different fragments
// to be told apart.
AssetDescriptor describe(AssetType type, const std::string& fragment, const std::string& name,
                         bool isPrivate = false) {
    return AssetDescriptor(type, Uri("importer", "7f1c", fragment), name, {}, isPrivate, AssetState::None, "n/a");
}

std::shared_ptr<TextureAsset> brick(AssetDocument& document) {
    auto asset = std::make_shared<TextureAsset>(describe(AssetType::Texture, "tex", "brick"));
    // The five bytes are a marker to compare, not the 32 bytes that 4 by 2 pixels of 32 bits would
    // take; nothing here decodes them.
    asset->setImage({4, 2}, foundation::DataBuffer{1, 2, 3, 4, 5}, TextureFormat::BGRA32);
    document.library().add(asset);
    return asset;
}

// The order of the sections matters: part 0 is the triangle section with texture coordinates, part
// 1 the line section without any, and the texture coordinate test asks for them by these numbers.
std::shared_ptr<MeshAsset> chairMesh(AssetDocument& document) {
    auto asset = std::make_shared<MeshAsset>(describe(AssetType::Mesh, "mesh", "chair mesh"));
    auto seat = std::make_shared<SubMesh>();
    seat->triangles = {{0, 1, 2}};
    seat->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    seat->uvs = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    auto edge = std::make_shared<SubLine>();
    edge->segments = {{0, 1}};
    edge->vertices = {{0, 0, 0}, {0, 0, 1}};
    asset->addSection(seat);
    asset->addSection(edge);
    // Wider than the vertices, which lie between 0 and 1, so a test can tell the stored box from
    // one worked out from the points.
    asset->setBoundingBox(BoundingBox3{{-1.0f, -2.0f, -3.0f}, {4.0f, 5.0f, 6.0f}});
    document.library().add(asset);
    return asset;
}

// Scale, wrap, model visibility, texture settings, diffuse colour and ior differ from what a new
// MaterialAsset holds. A value lost on the way to the entity or back then shows up as the default
// instead of passing unnoticed.
std::shared_ptr<MaterialAsset> paint(AssetDocument& document, const std::string& fragment, const Uri& texture) {
    auto asset = std::make_shared<MaterialAsset>(describe(AssetType::Material, fragment, "paint " + fragment));
    asset->offset = {0.5f, 0.25f};
    asset->rotation = {0.0f, 0.0f, 30.0f};
    asset->scale = {2.0f, 3.0f};
    asset->wrap = {true, false};
    asset->code = "print('paint')";
    // The cast reaches the visibility field of the base class, which MaterialAsset hides with its
    // own model().
    static_cast<MaterialVisibilityComponent&>(*asset).model = MaterialVisibility::Public;
    // The material's own sections take Public or Private only.
    asset->textureSettings = MaterialVisibility::Private;
    asset->third = MaterialVisibility::Public;
    // Works because a new material starts with the realistic model; with another one this cast
    // would throw.
    auto& realistic = dynamic_cast<RealisticMaterialAsset&>(*asset->modelAsset());
    realistic.channels.diffuse.color = {0.1f, 0.2f, 0.3f};
    realistic.channels.diffuse.texture = texture;
    realistic.channels.glossiness.value = 0.75;
    realistic.channels.ior.value = 1.5;
    realistic.visibility.bump = MaterialVisibility::Private;
    document.library().add(asset);
    return asset;
}

// Counts whatever carries an ArchetypeComponent, entities marked with UndeadComponent included, so
// it also notices an entity that was made and then withdrawn.
std::size_t entityCount(const Document& document) {
    const auto view = document.registry().view<const ArchetypeComponent>();
    return static_cast<std::size_t>(std::distance(view.begin(), view.end()));
}

// Validity is tested first because the registry may not be asked for the components of an entity
// it does not know. The null entity is not valid, so it counts as not live, and so does a valid
// entity marked with UndeadComponent.
bool isLive(const Document& document, entt::entity entity) {
    return document.registry().valid(entity) && !document.registry().all_of<UndeadComponent>(entity);
}

TEST(AssetEntities, ATextureEntityShowsItsAssetsImageThroughTheLibrary) {
    AssetDocument document;
    const auto asset = brick(document);
    const entt::entity texture = ensureAssetEntity(document, asset->descriptor().uri, ArchetypeLevel::Public);
    ASSERT_TRUE(isLive(document, texture));
    EXPECT_TRUE(document.registry().all_of<TextureComponent>(texture));
    EXPECT_EQ(archetypeName(document, texture), "brick");
    EXPECT_EQ(archetypeUri(document, texture), asset->descriptor().uri);
    EXPECT_EQ(textureSize(document, texture), glm::uvec2(4, 2));
    EXPECT_EQ(textureFormat(document, texture), TextureFormat::BGRA32);
    const auto image = textureData(document, texture);
    // Stops the test here, because the next line dereferences the pointer, which is null for a
    // texture without an image.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(*image, (foundation::DataBuffer{1, 2, 3, 4, 5}));

    TextureAsset copy(describe(AssetType::Texture, "other", "copy"));
    // The copy has an address of its own and is not in the library; the image it receives comes
    // from the asset behind the entity's address.
    copy.updateFrom(document, texture);
    EXPECT_EQ(copy.size(), glm::uvec2(4, 2));
    EXPECT_EQ(copy.format(), TextureFormat::BGRA32);
    EXPECT_EQ(copy.data(), asset->data());
}

TEST(AssetEntities, ATextureWhoseAssetIsGoneReadsAsAnEmptyImage) {
    AssetDocument document;
    // Made directly and given its address by hand, because ensureAssetEntity makes no entity for
    // an address without an asset.
    const entt::entity texture = createTexture(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setArchetypeUri(document, texture, Uri("importer", "7f1c", "missing")));
    EXPECT_EQ(textureFormat(document, texture), TextureFormat::RGB24);
    EXPECT_EQ(textureSize(document, texture), glm::uvec2(0, 0));
    EXPECT_EQ(textureData(document, texture), nullptr);

    TextureAsset asset(describe(AssetType::Texture, "keep", "keep"));
    asset.setImage({1, 1}, foundation::DataBuffer{9}, TextureFormat::R8);
    // With no image to read, updateFrom leaves the asset as it was: it keeps its single pixel and
    // the byte 9 and is not reset to an empty image.
    asset.updateFrom(document, texture);
    EXPECT_EQ(asset.size(), glm::uvec2(1, 1));
    EXPECT_EQ(asset.data(), foundation::DataBuffer{9});
}

TEST(AssetEntities, MeshesAndTexturesAreSharedOtherKindsAreMadeAgain) {
    AssetDocument document;
    const Uri meshUri = chairMesh(document)->descriptor().uri;
    const Uri textureUri = brick(document)->descriptor().uri;
    const Uri materialUri = paint(document, "mat", Uri())->descriptor().uri;
    const entt::entity mesh = ensureAssetEntity(document, meshUri, ArchetypeLevel::Public);
    const entt::entity texture = ensureAssetEntity(document, textureUri, ArchetypeLevel::Public);
    // The second request returns the entity of the first. This holds for meshes and textures; a
    // material gets a new entity per request, as the end of the test shows.
    EXPECT_EQ(ensureAssetEntity(document, meshUri, ArchetypeLevel::Public), mesh);
    EXPECT_EQ(ensureAssetEntity(document, textureUri, ArchetypeLevel::Public), texture);
    const entt::entity first = ensureAssetEntity(document, materialUri, ArchetypeLevel::Public);
    const entt::entity second = ensureAssetEntity(document, materialUri, ArchetypeLevel::Public);
    EXPECT_TRUE(isLive(document, first));
    EXPECT_TRUE(isLive(document, second));
    EXPECT_NE(first, second);
}

TEST(AssetEntities, NoEntityForAMissingOrUnfoundAsset) {
    AssetDocument document;
    auto lost = std::make_shared<MeshAsset>(describe(AssetType::Mesh, "lost", "lost"));
    // The asset is in the library but marked as unfound, which must be treated like an address the
    // library does not have.
    lost->setState(AssetState::Unfound);
    document.library().add(lost);
    const std::size_t before = entityCount(document);
    EXPECT_EQ(ensureAssetEntity(document, lost->descriptor().uri, ArchetypeLevel::Public),
              entt::entity{entt::null});
    EXPECT_EQ(ensureAssetEntity(document, Uri("importer", "7f1c", "nothing"), ArchetypeLevel::Public),
              entt::entity{entt::null});
    EXPECT_EQ(entityCount(document), before);
    // A refused request leaves no trace: there is no new entity and no empty step for the user to
    // undo.
    EXPECT_FALSE(document.commandStack().canUndo());
}

TEST(AssetEntities, ThePrivateLevelOfAnAssetIsKeptAndTheSystemLevelMakesNoHistory) {
    struct Case {
        bool isPrivate;
        ArchetypeLevel asked;
        ArchetypeLevel expected;
        bool recorded;
    };
    // A private asset asked for as Public comes out Private. System outranks the private flag, so
    // the third case stays System, and it is the one case that leaves nothing to undo.
    const Case cases[] = {
        {false, ArchetypeLevel::Public, ArchetypeLevel::Public, true},
        {true, ArchetypeLevel::Public, ArchetypeLevel::Private, true},
        {true, ArchetypeLevel::System, ArchetypeLevel::System, false},
    };
    for (const Case& c : cases) {
        // A new document for each case, so that canUndo speaks of this one request and not of an
        // earlier case.
        AssetDocument document;
        auto asset = std::make_shared<MaterialAsset>(describe(AssetType::Material, "m", "m", c.isPrivate));
        document.library().add(asset);
        const entt::entity material = ensureAssetEntity(document, asset->descriptor().uri, c.asked);
        ASSERT_TRUE(isLive(document, material));
        EXPECT_EQ(archetypeLevel(document, material), c.expected);
        EXPECT_EQ(document.commandStack().canUndo(), c.recorded);
    }
}

TEST(AssetEntities, AMeshEntityHasItsBoxAndFallsBackToTheAssetsCoordinates) {
    AssetDocument document;
    const auto asset = chairMesh(document);
    const entt::entity mesh = ensureAssetEntity(document, asset->descriptor().uri, ArchetypeLevel::Public);
    ASSERT_TRUE(isLive(document, mesh));
    EXPECT_TRUE(document.registry().all_of<MeshComponent>(mesh));
    EXPECT_EQ(meshBoundingBox(document, mesh), asset->boundingBox());
    EXPECT_EQ(archetypeName(document, mesh), "chair mesh");

    const std::vector<glm::vec2> own{{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.75f}};
    // The entity has no coordinates of its own yet, so the read falls through to those of the
    // asset's section.
    EXPECT_EQ(meshUv(document, mesh, 0), dynamic_cast<const SubMesh&>(*asset->sections()[0]).uvs);
    // A line section and a part beyond the sections have no coordinates of the asset.
    EXPECT_TRUE(meshUv(document, mesh, 1).empty());
    EXPECT_TRUE(meshUv(document, mesh, 7).empty());
    // From here on the entity's own coordinates hide the asset's for part 0. The other parts are
    // not affected, as the check of part 1 below shows.
    ASSERT_TRUE(setMeshUv(document, mesh, 0, own));
    EXPECT_EQ(meshUv(document, mesh, 0), own);
    EXPECT_TRUE(meshUv(document, mesh, 1).empty());

    // Populating again gives the part back its asset's coordinates, in one undoable step.
    asset->populate(document, mesh);
    // Populating removes the entity's own coordinates instead of overwriting them with a copy, so
    // the read falls back to the asset again.
    EXPECT_FALSE(hasMeshUv(document, mesh, 0));
    document.commandStack().undo();
    document.commandStack().processRequests();
    // A single undo is enough to bring the removed coordinates back.
    EXPECT_EQ(meshUv(document, mesh, 0), own);
}

TEST(AssetEntities, AMaterialEntityHasEveryValueOfItsAssetAndGivesThemBack) {
    AssetDocument document;
    const auto texture = brick(document);
    const auto asset = paint(document, "mat", texture->descriptor().uri);
    const entt::entity material = ensureAssetEntity(document, asset->descriptor().uri, ArchetypeLevel::Public);
    ASSERT_TRUE(isLive(document, material));
    EXPECT_EQ(materialModel(document, material), kRealistic);
    EXPECT_EQ(textureOffset(document, material), glm::vec2(0.5f, 0.25f));
    EXPECT_EQ(textureRotation(document, material), glm::vec3(0.0f, 0.0f, 30.0f));
    EXPECT_EQ(textureScale(document, material), glm::vec2(2.0f, 3.0f));
    EXPECT_EQ(textureWrap(document, material), glm::bvec2(true, false));
    EXPECT_EQ(script(document, material), "print('paint')");
    EXPECT_EQ(materialVisibility(document, material, 0), MaterialVisibility::Public);
    // Section 1 is the one that paint() made Private through textureSettings, so this line would
    // catch sections stored in the wrong order.
    EXPECT_EQ(materialVisibility(document, material, 1), MaterialVisibility::Private);
    EXPECT_EQ(materialVisibility(document, material, 2), MaterialVisibility::Public);
    const auto diffuse = static_cast<std::uint32_t>(RealisticMaterialChannel::Diffuse);
    EXPECT_EQ(materialChannelColor(document, material, kRealistic, diffuse), glm::vec3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(materialChannelValue(document, material, kRealistic,
                                   static_cast<std::uint32_t>(RealisticMaterialChannel::Glossiness)),
              0.75);
    EXPECT_EQ(materialChannelValue(document, material, kRealistic,
                                   static_cast<std::uint32_t>(RealisticMaterialChannel::Ior)),
              1.5);
    EXPECT_EQ(materialChannelVisibility(document, material, kRealistic,
                                        static_cast<std::uint32_t>(RealisticMaterialChannel::Bump)),
              MaterialVisibility::Private);
    // The asset names its texture by address, but the channel holds an entity. Populating the
    // material therefore has to provide an entity for that address, and the two are compared
    // through archetypeUri.
    const entt::entity diffuseTexture = materialChannelTexture(document, material, kRealistic, diffuse);
    ASSERT_TRUE(isLive(document, diffuseTexture));
    EXPECT_EQ(archetypeUri(document, diffuseTexture), texture->descriptor().uri);

    MaterialAsset back(describe(AssetType::Material, "back", "back"));
    // Starts from another model on purpose: updateFrom has to switch to the entity's model before
    // it reads the channels, or the casts to RealisticMaterialAsset below would throw.
    back.setModel(MaterialModel::Water);
    back.updateFrom(document, material);
    EXPECT_EQ(back.model(), kRealistic);
    EXPECT_EQ(back.offset, asset->offset);
    EXPECT_EQ(back.rotation, asset->rotation);
    EXPECT_EQ(back.scale, asset->scale);
    EXPECT_EQ(back.wrap, asset->wrap);
    EXPECT_EQ(back.code, asset->code);
    // The casts limit the comparison to the visibility part of the two assets, which have
    // different addresses and names.
    EXPECT_EQ(static_cast<const MaterialVisibilityComponent&>(back),
              static_cast<const MaterialVisibilityComponent&>(*asset));
    const auto& original = dynamic_cast<const RealisticMaterialAsset&>(*asset->modelAsset());
    const auto& read = dynamic_cast<const RealisticMaterialAsset&>(*back.modelAsset());
    EXPECT_EQ(read.channels, original.channels);
    EXPECT_EQ(read.visibility, original.visibility);
}

TEST(AssetEntities, PopulatingAMaterialAgainFollowsItsAssetsTextures) {
    AssetDocument document;
    const auto texture = brick(document);
    const auto asset = paint(document, "mat", texture->descriptor().uri);
    const entt::entity material = ensureAssetEntity(document, asset->descriptor().uri, ArchetypeLevel::Public);
    const auto diffuse = static_cast<std::uint32_t>(RealisticMaterialChannel::Diffuse);
    const entt::entity shown = materialChannelTexture(document, material, kRealistic, diffuse);
    // Without this check the comparison after populating could pass with the null entity on both
    // sides.
    ASSERT_NE(shown, entt::entity{entt::null});

    // The same address keeps the same texture entity.
    asset->populate(document, material);
    EXPECT_EQ(materialChannelTexture(document, material, kRealistic, diffuse), shown);

    // A removed texture address leaves the channel without texture.
    dynamic_cast<RealisticMaterialAsset&>(*asset->modelAsset()).channels.diffuse.texture = Uri();
    // The asset was edited directly, so it must be populated again for the entity to follow. An
    // empty address has to clear the link that the channel already holds, not be skipped as
    // nothing to do.
    asset->populate(document, material);
    EXPECT_EQ(materialChannelTexture(document, material, kRealistic, diffuse), entt::entity{entt::null});
}

TEST(AssetEntities, AnObjectDefinitionLinksItsMeshAndOneMaterialEntityPerAddress) {
    AssetDocument document;
    const auto mesh = chairMesh(document);
    const auto wood = paint(document, "wood", Uri());
    const auto steel = paint(document, "steel", Uri());
    auto chair = std::make_shared<ObjectDefinitionAsset>(describe(AssetType::ObjectDefinition, "def", "chair"));
    chair->setMesh(mesh->descriptor().uri);
    // Wood is listed twice on purpose, so that three slots need two material entities.
    chair->setMaterials({wood->descriptor().uri, steel->descriptor().uri, wood->descriptor().uri});
    chair->setSlotNames({"seat", "legs", "back"});
    document.library().add(chair);

    const entt::entity definition = ensureAssetEntity(document, chair->descriptor().uri, ArchetypeLevel::Public);
    ASSERT_TRUE(isLive(document, definition));
    EXPECT_EQ(archetypeName(document, definition), "chair");
    const entt::entity meshEntity = objectDefinitionMesh(document, definition);
    ASSERT_TRUE(isLive(document, meshEntity));
    EXPECT_EQ(archetypeUri(document, meshEntity), mesh->descriptor().uri);
    EXPECT_EQ(objectDefinitionMaterialSlots(document, definition), (std::vector<std::string>{"seat", "legs", "back"}));
    const std::vector<entt::entity> materials = objectDefinitionMaterials(document, definition);
    ASSERT_EQ(materials.size(), 3U);
    EXPECT_EQ(archetypeUri(document, materials[0]), wood->descriptor().uri);
    EXPECT_EQ(archetypeUri(document, materials[1]), steel->descriptor().uri);
    // Within one definition a repeated address shares its entity, although two separate
    // ensureAssetEntity calls for a material give two entities. Editing the wood therefore changes
    // both of its slots.
    EXPECT_EQ(materials[2], materials[0]);
    EXPECT_EQ(archetypeName(document, materials[1]), "paint steel");

    ObjectDefinitionAsset back(describe(AssetType::ObjectDefinition, "back", "back"));
    // Reads the links backwards: entities become addresses again, and the shared wood entity must
    // appear at both of its places for the lists to match.
    back.updateFrom(document, definition);
    EXPECT_EQ(back.mesh(), chair->mesh());
    EXPECT_EQ(back.materials(), chair->materials());
    EXPECT_EQ(back.slotNames(), chair->slotNames());

    // Populating after the list grew keeps the slots that still match.
    const auto glass = paint(document, "glass", Uri());
    // Going from three to four materials also makes setMaterials name the slots afresh; the checks
    // below look at the entities alone.
    chair->setMaterials({wood->descriptor().uri, steel->descriptor().uri, wood->descriptor().uri,
                         glass->descriptor().uri});
    chair->populate(document, definition);
    const std::vector<entt::entity> grown = objectDefinitionMaterials(document, definition);
    ASSERT_EQ(grown.size(), 4U);
    // The first entities must be the very same ones, not new ones with equal addresses, so that
    // whatever refers to them stays valid while the list grows.
    EXPECT_EQ(grown[0], materials[0]);
    EXPECT_EQ(grown[1], materials[1]);
    EXPECT_EQ(archetypeUri(document, grown[3]), glass->descriptor().uri);
}

TEST(AssetEntities, ADefinitionWithoutMeshAddressHasNoMeshAndOneUndoTakesItAllBack) {
    AssetDocument document;
    const auto wood = paint(document, "wood", Uri());
    auto table = std::make_shared<ObjectDefinitionAsset>(describe(AssetType::ObjectDefinition, "t", "table"));
    table->setMaterials({wood->descriptor().uri});
    document.library().add(table);
    const entt::entity definition = ensureAssetEntity(document, table->descriptor().uri, ArchetypeLevel::Public);
    ASSERT_TRUE(isLive(document, definition));
    // An empty mesh address is no error: the definition is made and simply links no mesh.
    EXPECT_EQ(objectDefinitionMesh(document, definition), entt::entity{entt::null});
    // Nobody asked for this entity by itself; it came into being while the definition was
    // populated, and so it belongs to the same undo step.
    const entt::entity material = objectDefinitionMaterial(document, definition, 0);
    ASSERT_TRUE(isLive(document, material));

    document.commandStack().undo();
    document.commandStack().processRequests();
    EXPECT_FALSE(isLive(document, definition));
    EXPECT_FALSE(isLive(document, material));
    // Nothing is left to undo, which proves that the definition, its material and the links
    // between them were recorded as one step.
    EXPECT_FALSE(document.commandStack().canUndo());
}

// The entity of a shared asset is found through every way an entity takes, changes or loses its
// address: made, undone, redone, given another address, destroyed.
TEST(AssetEntities, TheEntityOfAnAddressIsFoundAsTheAddressComesAndGoes) {
    AssetDocument document;
    const Uri meshUri = chairMesh(document)->descriptor().uri;
    // No asset has this address. The look-up goes by the address an entity carries, not by what
    // the library holds.
    const Uri other("importer", "7f1c", "elsewhere");
    EXPECT_EQ(findAssetEntity(document, meshUri), entt::entity{entt::null}) << "before any entity";
    const entt::entity mesh = ensureAssetEntity(document, meshUri, ArchetypeLevel::Public);
    ASSERT_TRUE(isLive(document, mesh));
    EXPECT_EQ(findAssetEntity(document, meshUri), mesh) << "made";

    document.commandStack().undo();
    document.commandStack().processRequests();
    EXPECT_EQ(findAssetEntity(document, meshUri), entt::entity{entt::null}) << "undone";
    document.commandStack().redo();
    document.commandStack().processRequests();
    // Redo brings back the same entity identifier, so handles taken before the undo are good
    // again, and the address must lead to it once more.
    EXPECT_EQ(findAssetEntity(document, meshUri), mesh) << "redone";
    EXPECT_EQ(ensureAssetEntity(document, meshUri, ArchetypeLevel::Public), mesh) << "shared once redone";

    // A change of address has two halves: the old address must stop leading to the entity and the
    // new one must start to. The lines below check both, and then the way back.
    ASSERT_TRUE(setArchetypeUri(document, mesh, other));
    EXPECT_EQ(findAssetEntity(document, meshUri), entt::entity{entt::null}) << "its address changed";
    EXPECT_EQ(findAssetEntity(document, other), mesh) << "found by its new address";
    ASSERT_TRUE(setArchetypeUri(document, mesh, meshUri));
    EXPECT_EQ(findAssetEntity(document, other), entt::entity{entt::null}) << "its address given back";
    EXPECT_EQ(findAssetEntity(document, meshUri), mesh) << "found by its address again";

    // Destroyed in the registry itself, past the command stack, so the look-up has to follow the
    // registry and cannot rely on commands to tell it. A stale entry would return a dead entity
    // here.
    document.registry().destroy(mesh);
    EXPECT_EQ(findAssetEntity(document, meshUri), entt::entity{entt::null}) << "destroyed";
    // With the address free again, a new request has to make a new entity and register it under
    // the same address.
    const entt::entity again = ensureAssetEntity(document, meshUri, ArchetypeLevel::Public);
    EXPECT_TRUE(isLive(document, again));
    EXPECT_EQ(findAssetEntity(document, meshUri), again) << "made again";
}

// Placing a model finds the entity of each of its meshes by address: the look-up must not walk
// every asset entity of the document. 2,000 look-ups are timed in processor time among 300 and then
// among 3,000 texture entities of other addresses; a walk costs about ten times as much among ten
// times the entities, an index about the same.
TEST(AssetEntities, FindingAnEntityByItsAddressCostsAboutTheSameAmongTenTimesTheAssets) {
    AssetDocument document;
    const Uri meshUri = chairMesh(document)->descriptor().uri;
    const entt::entity mesh = ensureAssetEntity(document, meshUri, ArchetypeLevel::Public);
    ASSERT_TRUE(isLive(document, mesh));
    // Counts on across both calls of addTextures, giving t0 to t299 first and then t300 to t2999,
    // so no two textures share an address.
    int made = 0;
    const auto addTextures = [&](int count) {
        for (int i = 0; i < count; ++i, ++made) {
            const entt::entity texture = createTexture(document, ArchetypeLevel::Public);
            ASSERT_TRUE(
                setArchetypeUri(document, texture, Uri("importer", "7f1c", "t" + std::to_string(made))));
        }
    };
    constexpr int kLookups = 2000;
    const auto lookupSeconds = [&] {
        // Processor time of this thread, so that other work on the machine disturbs the
        // measurement less than it would with a wall clock.
        const double begin = test::threadCpuSeconds();
        for (int i = 0; i < kLookups; ++i) {
            // The mesh entity exists already, so each call is a pure look-up. The comparison also
            // makes sure that the time was spent on correct answers.
            EXPECT_EQ(ensureAssetEntity(document, meshUri, ArchetypeLevel::Public), mesh);
        }
        return test::threadCpuSeconds() - begin;
    };
    addTextures(300);
    const double few = lookupSeconds();
    // Raises the number of other entities from 300 to 3,000, the tenfold growth that the two
    // timings compare.
    addTextures(2700);
    const double many = lookupSeconds();
    std::printf("%d look-ups: %.4f s among 300 assets, %.4f s among 3,000\n", kLookups, few, many);
    // The bound lies between the two outcomes: an index gives a ratio near 1 and a walk one near
    // 10, so a factor of 4 tolerates noise in the timing and still catches a walk.
    EXPECT_LT(many, 4.0 * few) << "the look-up walked every asset entity";
    // Guards against a look-up that is quick because it misses entries: the texture added last,
    // number 2999, must be found as well.
    const entt::entity last = findAssetEntity(document, Uri("importer", "7f1c", "t2999"));
    EXPECT_TRUE(isLive(document, last) && document.registry().all_of<TextureComponent>(last))
        << "the last of the other entities is found by its address too";
}

} // namespace
