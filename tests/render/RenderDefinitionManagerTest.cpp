/*
 * Checks how object definitions become kit shapes, and how those shapes share meshes, materials
 * and textures with the managers that own them. A test describes entities in the scene's document,
 * asks the definition manager for a shape, and compares its parts by address with what the mesh
 * and material managers hold. Lifetime is checked through prune passes: an entry stays while
 * something outside its manager holds it, so users have to be pruned before the things they use.
 * The last tests carry a definition on into world geometry and read back the values its world
 * materials received.
 */
#include "support/KitObjectsTest.h"
#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "document/Archetypes.h"
#include "document/ObjectDefinition.h"
#include "document/Registry.h"
#include "document/TextureSettings.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/MaterialComponents.h"
#include "render/manager/RenderDefinitionManager.h"
#include "render/manager/RenderGeometryManagers.h"
#include "render/manager/RenderMaterialManager.h"
#include "render/manager/RenderMeshManager.h"
#include "render/manager/RenderTextureManager.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

namespace quorin::dawn {
namespace {

using test::lineSection;
using test::quadSection;

// Uses EXPECT because a failing ASSERT returns without a value and does not compile in a function
// that returns one. If the call fails, the test records it and carries on with the pointer as it
// stands.
RED::Object* materialOf(RED::Object* shape) {
    RED::Object* material = nullptr;
    EXPECT_EQ(shape->As<RED::IShape>()->GetMaterial(material), RED_OK);
    return material;
}

// Meant for comparing addresses: two shapes with the same result share storage, not merely equal
// contents. A shape that is neither mesh nor line gives null.
const void* arrayOf(RED::Object* shape, int channel) {
    const void* data = nullptr;
    int components = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    if (auto* mesh = shape->As<RED::IMeshShape>()) {
        mesh->GetArray(data, components, format, channel);
    } else if (auto* line = shape->As<RED::ILineShape>()) {
        line->GetArray(data, components, format, channel);
    }
    return data;
}

class DefinitionManager : public test::KitObjectsTest {
protected:
    void prepareKit() override { zavovi::World::setupEarthSystem(); }
    // Users are cleared before what they use: definitions hold meshes and materials, and materials
    // hold textures.
    void releaseKitObjects() override {
        definitions.clear();
        meshes.clear();
        materials.clear();
        textures.clear();
    }

    // One prune pass in the per-frame order: definitions, then meshes and materials, then textures.
    void prunePass() {
        // Pruning a definition lets go of its mesh and materials, and pruning a material lets go
        // of its textures, so this order frees a whole chain in one pass. In the reverse order a
        // definition with a textured material would need three.
        definitions.prune();
        meshes.prune();
        materials.prune();
        textures.prune();
    }

    test::ManagerScene scene;
    // Each manager takes references to the ones it draws on, so the declarations run from textures
    // to definitions. Destruction then runs the other way.
    RenderTextureManager textures{scene.document};
    RenderMaterialManager materials{scene.document, textures};
    RenderMeshManager meshes{scene.document};
    RenderGeometryDefinitionManager definitions{scene.document, meshes, materials};
};

TEST_F(DefinitionManager, PartKTakesMaterialKOrTheFallback) {
    const struct {
        int parts;
        int materialCount;
        // The three rows fit the larger of parts + 1 and materialCount: max(4, 2) = 4, max(3, 2) =
        // 3 and max(2, 3) = 3. The extra entry is the fallback.
        std::size_t heldMaterials;
    } cases[] = {
        {3, 2, 4}, // the third part gets the fallback; n + 1 entries
        {2, 2, 3},
        {1, 3, 3}, // more materials than parts: the first is used, the list is kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parts << " parts, " << c.materialCount << " materials");
        std::vector<std::shared_ptr<MeshSection>> sections;
        for (int i = 0; i < c.parts; ++i) {
            sections.push_back(quadSection(true, true));
        }
        std::vector<entt::entity> materialEntities;
        for (int i = 0; i < c.materialCount; ++i) {
            materialEntities.push_back(scene.material(MaterialModel::Realistic));
        }
        const entt::entity definition = scene.definition(scene.mesh(sections), materialEntities);

        const auto shape = definitions.get(definition);
        ASSERT_TRUE(shape);
        // An ASSERT, because the loop below indexes the children up to this count.
        ASSERT_EQ(zavovi::childrenCount(shape.get()), c.parts);
        const DefinitionData* data = definitions.definitionData(definition);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->_materials.size(), c.heldMaterials);
        for (int k = 0; k < c.parts; ++k) {
            // In the first row parts 0 and 1 take their own materials and part 2 gets the
            // fallback. The managers return the same object on each request, which is why
            // comparing pointers is enough.
            const auto expected = k < c.materialCount ? materials.get(materialEntities[std::size_t(k)])
                                                      : materials.defaultMaterial();
            EXPECT_EQ(materialOf(zavovi::child(shape.get(), k)), expected.get()) << "part " << k;
        }
    }
}

TEST_F(DefinitionManager, PartsShareTheMeshManagersArrays) {
    // Part 0 is the quad and part 1 the line; the definitions have to keep that order.
    const entt::entity mesh = scene.mesh({quadSection(true, true), lineSection()});
    const entt::entity first = scene.definition(mesh, {});
    const entt::entity second = scene.definition(mesh, {});
    const auto firstShape = definitions.get(first);
    const auto secondShape = definitions.get(second);
    const auto meshShape = meshes.get(mesh);
    EXPECT_EQ(meshes.size(), 1u) << "one mesh entry for both definitions";

    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(part);
        RED::Object* source = zavovi::child(meshShape.get(), part);
        for (const auto& shape : {firstShape, secondShape}) {
            RED::Object* copy = zavovi::child(shape.get(), part);
            // Each definition has its own shape per part, because the material is set on the shape
            // and may differ between definitions. Only the vertex data behind it is shared.
            EXPECT_NE(copy, source);
            EXPECT_EQ(arrayOf(copy, RED::MCL_VERTEX), arrayOf(source, RED::MCL_VERTEX));
        }
    }
    RED::Object* copiedMesh = zavovi::child(firstShape.get(), 0);
    EXPECT_EQ(arrayOf(copiedMesh, RED::MCL_TEX0), arrayOf(zavovi::child(meshShape.get(), 0), RED::MCL_TEX0));
    EXPECT_NE(arrayOf(copiedMesh, RED::MCL_USER0), nullptr) << "tangents built from the shared normals";
    EXPECT_NE(zavovi::child(firstShape.get(), 1)->As<RED::ILineShape>(), nullptr);
}

TEST_F(DefinitionManager, ADefinitionWithoutAUsableMeshHasNoParts) {
    // A null mesh is a valid state: the definition still yields a shape, just without children.
    // The one material is kept and no fallback is added.
    const entt::entity withoutMesh = scene.definition(entt::null, {scene.material(MaterialModel::Realistic)});
    const auto empty = definitions.get(withoutMesh);
    ASSERT_TRUE(empty);
    EXPECT_EQ(zavovi::childrenCount(empty.get()), 0);
    EXPECT_EQ(definitions.definitionData(withoutMesh)->_materials.size(), 1u) << "no fallback without a mesh";

    test::LogCapture log;
    // Here the mesh entity exists but its asset cannot be found. Unlike the null mesh above, this
    // adds the fallback: 0 parts + 1 = 1 entry.
    const entt::entity missingMesh = scene.definition(scene.meshWithoutAsset(), {});
    const auto shape = definitions.get(missingMesh);
    EXPECT_EQ(log.count("Mesh asset not found"), 1);
    ASSERT_TRUE(shape);
    EXPECT_EQ(zavovi::childrenCount(shape.get()), 0);
    const DefinitionData* data = definitions.definitionData(missingMesh);
    EXPECT_FALSE(data->mesh);
    ASSERT_EQ(data->_materials.size(), 1u);
    EXPECT_EQ(data->_materials[0], materials.defaultMaterial());
}

TEST_F(DefinitionManager, OnlyLiveDefinitionsWithTheirAssetBecomeShapes) {
    const entt::entity mesh = scene.mesh({quadSection(true, true)});
    const entt::entity binned = scene.definition(mesh, {});
    scene.softDelete(binned);
    const entt::entity withoutAddress = scene.definition(mesh, {});
    setArchetypeUri(scene.document, withoutAddress, Uri());
    const entt::entity wrongAsset = scene.definition(mesh, {});
    // The address is a real one, but it leads to a mesh asset, so the lookup succeeds and the type
    // is what rules it out.
    setArchetypeUri(scene.document, wrongAsset, archetypeUri(scene.document, mesh));

    const struct {
        entt::entity entity;
        const char* what;
    } cases[] = {
        {binned, "in the bin"},
        {withoutAddress, "no address"},
        {wrongAsset, "its address names a mesh asset"},
        {mesh, "not a definition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(definitions.get(c.entity));
        // A refused request must not leave an empty entry in the cache either.
        EXPECT_FALSE(definitions.contains(c.entity));
    }
    prunePass();
    // Being asked for refused definitions must not have built their mesh or the fallback material
    // for good.
    EXPECT_EQ(live(), 0u);
}

TEST_F(DefinitionManager, ASceneBuiltAndLetGoLeavesNoKitObjectBehind) {
    const entt::entity texture = scene.texture({1, 1}, TextureFormat::R8, {9});
    const entt::entity textured = scene.material(MaterialModel::Realistic);
    // Links the texture to the material by entity, which makes the chain definition, material,
    // texture that the prune passes have to follow.
    scene.document.registry().get<RealisticMaterialComponent<Reference>>(textured).diffuse.texture.entity =
        texture;
    const entt::entity plain = scene.material(MaterialModel::Overlay);
    // Three parts against two materials, so the kept definition draws on the fallback as well.
    const entt::entity mesh = scene.mesh({quadSection(true, true), lineSection(), quadSection(false, false)});
    const entt::entity kept = scene.definition(mesh, {textured, plain});
    // Shares its material with the kept definition but has a mesh of its own. The first pass may
    // therefore remove one definition and one mesh, and no material.
    const entt::entity dropped = scene.definition(scene.mesh({quadSection(true, true)}), {plain});

    // Holding the returned pointer stands in for an instance in the scene and keeps the entry
    // alive through the first pass. The next line discards its result, so that entry has no holder
    // outside the manager.
    auto instance = definitions.get(kept);
    definitions.get(dropped);
    const std::size_t built = live();
    // Makes sure something was built; otherwise the final count of 0 would prove nothing.
    ASSERT_GT(built, 0u);

    // The dropped definition goes with its own mesh in one pass; what the kept one uses stays.
    test::LogCapture log;
    prunePass();
    EXPECT_EQ(log.count("Prune unused definition"), 1);
    EXPECT_EQ(log.count("Prune unused mesh"), 1);
    EXPECT_EQ(log.count("Prune unused material"), 0);
    EXPECT_EQ(log.count("Prune unused texture"), 0);
    EXPECT_TRUE(meshes.contains(mesh));
    EXPECT_TRUE(textures.contains(texture));

    // The last instance lets go: one pass frees everything.
    instance.reset();
    prunePass();
    EXPECT_EQ(definitions.size() + meshes.size() + materials.size() + textures.size(), 0u);
    EXPECT_EQ(live(), 0u);
}

TEST_F(DefinitionManager, ARebuildTakesTheNewMaterialsAndReleasesTheOld) {
    const entt::entity before = scene.material(MaterialModel::Realistic);
    const entt::entity after = scene.material(MaterialModel::Water);
    const entt::entity definition = scene.definition(scene.mesh({quadSection(true, true)}), {before});
    const auto shape = definitions.get(definition);

    ASSERT_TRUE(setObjectDefinitionMaterials(scene.document, definition, {after}));
    ASSERT_TRUE(definitions.update(definition));
    // The update refills the existing shape instead of replacing it, so whoever already holds the
    // pointer gets the new materials without asking again.
    EXPECT_EQ(definitions.get(definition), shape);
    EXPECT_EQ(materialOf(zavovi::child(shape.get(), 0)), materials.get(after).get());
    // The local shape keeps the definition alive, and with it the new material. The old one lost
    // its only user in the rebuild and goes in this pass.
    prunePass();
    EXPECT_FALSE(materials.contains(before));
    EXPECT_TRUE(materials.contains(after));
}

TEST_F(DefinitionManager, APartShapeDrawsOnePartWithTheGivenMaterial) {
    const entt::entity mesh = scene.mesh({quadSection(true, true), lineSection()});
    const entt::entity material = scene.material(MaterialModel::Emissive);
    const entt::entity highlight = scene.definition(mesh, {});

    // Called before any get for this entity, so the get below can only return what was cached
    // here. Had the definition been built normally, the shape would have two parts.
    const auto shape = definitions.buildPartShape(highlight, mesh, material, 1);
    ASSERT_TRUE(shape);
    EXPECT_EQ(definitions.get(highlight), shape) << "cached under the entity";
    ASSERT_EQ(zavovi::childrenCount(shape.get()), 1);
    EXPECT_NE(zavovi::child(shape.get(), 0)->As<RED::ILineShape>(), nullptr);
    EXPECT_EQ(materialOf(zavovi::child(shape.get(), 0)), materials.get(material).get());

    // The mesh has parts 0 and 1, so index 2 is past the end. The cached shape is emptied and
    // returned, not left showing the previous part and not replaced by null.
    EXPECT_EQ(definitions.buildPartShape(highlight, mesh, material, 2), shape) << "reused";
    EXPECT_EQ(zavovi::childrenCount(shape.get()), 0) << "no part 2";
}

// A world geometry made from a definition's shape, deleted with its last holder.
std::shared_ptr<RED::Object> worldGeometry(const std::shared_ptr<RED::ITransformShape>& shape) {
    return {zavovi::World::createGeometry(shape), zavovi::ARTGeometry::GeometryDeleter{}};
}

TEST_F(DefinitionManager, TheGeometryManagerDropsTheWorldGeometryWithTheEntry) {
    const entt::entity definition = scene.definition(scene.mesh({quadSection(true, true)}), {});
    const auto geometry = worldGeometry(definitions.get(definition));
    ASSERT_TRUE(geometry);
    // The world geometries are keyed by the entity's full integral value, which in entt includes
    // its version, so a recycled entity gets a different key.
    const auto key = static_cast<std::uint32_t>(entt::to_integral(definition));
    definitions.geometries().set(key, zavovi::World::createInstanceGeometry(geometry));
    ASSERT_TRUE(definitions.geometries().get(key));

    test::LogCapture log;
    // Removal does not wait for other holders: the entry and its instance geometry go although the
    // test still holds the world geometry. It logs the same message as a prune.
    definitions.remove(definition);
    EXPECT_EQ(log.count("Prune unused definition"), 1);
    EXPECT_FALSE(definitions.contains(definition));
    EXPECT_EQ(definitions.definitionData(definition), nullptr);
    EXPECT_FALSE(definitions.geometries().get(key));
}

TEST_F(DefinitionManager, TheWorldMaterialsTakeTheDocumentsValues) {
    const entt::entity texture = scene.texture({1, 1}, TextureFormat::R8, {9});
    const entt::entity realistic = scene.material(MaterialModel::Realistic);
    auto& r = scene.document.registry().get<RealisticMaterialComponent<Reference>>(realistic);
    r.diffuse.color = {0.5f, 0.5f, 0.5f};
    r.diffuse.texture.entity = texture;
    r.transmission.value = 0.25;
    r.ior.value = 1.4;
    // Repeats along v only. The two directions differ so that swapping them would show.
    ASSERT_TRUE(setTextureWrapDirect(scene.document, realistic, {false, true}));
    const entt::entity emissive = scene.material(MaterialModel::Emissive);
    scene.document.registry().get<EmissiveMaterialComponent<Reference>>(emissive).intensity = 5.0;
    const entt::entity overlay = scene.material(MaterialModel::Overlay);
    // Three parts for three materials, so each material is used by exactly one part; the lookup
    // below relies on that.
    const entt::entity definition = scene.definition(
        scene.mesh({quadSection(true, true), quadSection(true, true), quadSection(true, true)}),
        {realistic, emissive, overlay});
    const auto geometry = worldGeometry(definitions.get(definition));
    ASSERT_TRUE(geometry);
    // Marks the material as changed by hand. The refresh has to pass on the values and then remove
    // the marker, which is checked further down.
    scene.document.registry().emplace_or_replace<Changed<RealisticMaterialComponent<Reference>>>(realistic);

    definitions.refreshArtMaterials(definition, geometry);

    // Finds the world material that stands for a document material in this geometry. Anything but
    // exactly one slot gives null, which the ASSERT after each lookup turns into a failure.
    const auto artMaterial = [&](entt::entity material) -> ART::IMaterial* {
        const auto slots = zavovi::World::materialsOf(geometry, materials.get(material));
        return slots.size() == 1 ? slots[0].second->As<ART::IMaterial>() : nullptr;
    };
    ART::IMaterial* art = artMaterial(realistic);
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->GetKind(), ART::MK_REALISTIC);
    // The document's colour is gamma encoded and reaches the world decoded: 0.5 becomes about
    // 0.2176.
    EXPECT_NEAR(art->GetColor().R, 0.2176, 1e-4);
    EXPECT_DOUBLE_EQ(art->GetValue(ART::MC_TRANSMISSION), 0.25);
    EXPECT_DOUBLE_EQ(art->GetValue(ART::MC_IOR), 1.4);
    EXPECT_EQ(art->GetTexture(ART::MC_COLOR), materials.textureSlots(realistic)->at(0).get());
    // Both start as the opposite of what is expected, so a getter that writes nothing is caught.
    bool repeatU = true;
    bool repeatV = false;
    ASSERT_EQ(art->GetTextureWrap(ART::MC_COLOR, repeatU, repeatV), RED_OK);
    EXPECT_FALSE(repeatU);
    EXPECT_TRUE(repeatV);
    EXPECT_FALSE(scene.document.registry().all_of<Changed<RealisticMaterialComponent<Reference>>>(realistic))
        << "the change markers are consumed";

    ART::IMaterial* glowing = artMaterial(emissive);
    ASSERT_NE(glowing, nullptr);
    EXPECT_EQ(glowing->GetKind(), ART::MK_EMISSIVE);
    EXPECT_DOUBLE_EQ(glowing->GetValue(ART::MC_EMISSIVE_INTENSITY), 5.0);

    EXPECT_TRUE(materials.updateArtMaterials(overlay, geometry).empty()) << "overlays never reach the world";
    // This material was just created and never requested from the manager, so no kit material
    // exists that could be matched to a slot; the result is empty, not an error.
    EXPECT_TRUE(materials.updateArtMaterials(scene.material(MaterialModel::Realistic), geometry).empty())
        << "a material without a kit material";
}

} // namespace
} // namespace quorin::dawn
