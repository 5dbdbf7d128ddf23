/*
 * Materials of each model are written into a document's registry, turned into kit materials and
 * read back as plain values to compare. Two managers are covered: one makes the shaded materials
 * and takes its images from a texture manager, the other makes flat wireframe materials from the
 * main colour alone. Components are edited directly in the registry, so an entry that is already
 * cached needs an update before it shows the edit. Materials hold their textures, and so a texture
 * can be pruned only after the materials that use it have let go.
 */
#include "support/KitObjectsTest.h"
#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "document/Registry.h"
#include "document/TextureSettings.h"
#include "document/components/MaterialComponents.h"
#include "render/manager/RenderMaterialManager.h"
#include "render/manager/RenderTextureManager.h"
#include "render/manager/RenderWireframeMaterialManager.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace quorin::dawn {
namespace {

using namespace documentMaterials;

// A failed query is reported but does not end the case, since a function that returns a value
// cannot use ASSERT; the checks that follow then compare whatever info holds.
RED::MaterialInfo infoOf(const std::shared_ptr<RED::IMaterial>& material) {
    RED::MaterialInfo info;
    EXPECT_EQ(RED::GetMaterialInfo(material, info), RED_OK);
    return info;
}

void expectColor(const RED::Color& actual, double r, double g, double b) {
    EXPECT_NEAR(actual.R, r, 1e-4);
    EXPECT_NEAR(actual.G, g, 1e-4);
    EXPECT_NEAR(actual.B, b, 1e-4);
}

bool isIdentity(const RED::Matrix& matrix) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (std::abs(matrix(row, column) - (row == column ? 1.0f : 0.0f)) > 1e-6f) {
                return false;
            }
        }
    }
    return true;
}

class MaterialManagers : public test::KitObjectsTest {
protected:
    // Materials go before textures because they hold the images in their slots; the other way
    // round, the texture cache would be emptied while its images are still in use.
    void releaseKitObjects() override {
        wireframes.clear();
        materials.clear();
        textures.clear();
    }

    Registry& registry() { return scene.document.registry(); }
    // A single pixel with one channel is enough here: the cases compare which image sits in a
    // slot, not what it shows.
    entt::entity greyTexture(std::uint8_t value) { return scene.texture({1, 1}, TextureFormat::R8, {value}); }

    test::ManagerScene scene;
    // Declared before the materials, which are constructed with this manager; in reverse order of
    // destruction it then outlives them.
    RenderTextureManager textures{scene.document};
    RenderMaterialManager materials{scene.document, textures};
    RenderWireframeMaterialManager wireframes{scene.document};
};

TEST_F(MaterialManagers, ARealisticMaterialReachesTheKitDecodedWithItsIndexOfRefraction) {
    const struct {
        double ior;
        // An index of 0 reaches the kit as 1, while 1.0 and 1.5 pass unchanged.
        float expected;
    } cases[] = {{0.0, 1.0f}, {1.5, 1.5f}, {1.0, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ior);
        const entt::entity entity = scene.material(MaterialModel::Realistic);
        auto& m = registry().get<Realistic>(entity);
        m.diffuse.color = {0.5f, 0.5f, 0.5f};
        m.ior.value = c.ior;
        m.reflectance.value = 0.3;
        m.transmission.value = 0.2;
        m.glossiness.value = 0.7;

        const RED::MaterialInfo info = infoOf(materials.get(entity));
        EXPECT_EQ(info.model, 2) << "the realistic set-up";
        // Only the colour is decoded: 0.5 to the power 2.2 is 0.2176. Reflectance, transmission
        // and glossiness are plain amounts and arrive as stored, the first two spread evenly over
        // the three channels.
        expectColor(info.diffuse, 0.2176, 0.2176, 0.2176);
        EXPECT_FLOAT_EQ(info.refractionIndex, c.expected);
        expectColor(info.reflection, 0.3, 0.3, 0.3);
        expectColor(info.transmission, 0.2, 0.2, 0.2);
        EXPECT_NEAR(info.glossiness, 0.7, 1e-6);
    }
}

TEST_F(MaterialManagers, EachModelFillsTheRealisticSetUpItsOwnWay) {
    const entt::entity pbr = scene.material(MaterialModel::PbrMetallic);
    auto& p = registry().get<PbrMetallic>(pbr);
    p.albedo.color = {1.0f, 0.5f, 0.0f};
    p.metalness.value = 0.4;
    p.roughness.value = 0.8;
    const RED::MaterialInfo pbrInfo = infoOf(materials.get(pbr));
    expectColor(pbrInfo.diffuse, 1.0, std::pow(0.5, 2.2), 0.0);
    // Metalness takes the place that reflectance has in the realistic model, as one grey value.
    expectColor(pbrInfo.reflection, 0.4, 0.4, 0.4);
    EXPECT_NEAR(pbrInfo.glossiness, 0.8, 1e-6) << "roughness handed over unchanged";
    EXPECT_FLOAT_EQ(pbrInfo.refractionIndex, 1.0f);
    expectColor(pbrInfo.transmission, 0, 0, 0);

    const entt::entity water = scene.material(MaterialModel::Water);
    auto& w = registry().get<Water>(water);
    w.ior = 1.33;
    w.transmittance = 0.5;
    // The scale is stored for water as well, and the call succeeds; the identity matrix below
    // therefore shows that the set-up leaves the setting out, not that it was never there. The
    // same scale on a realistic material is the counter-check.
    ASSERT_TRUE(setTextureScaleDirect(scene.document, water, {4.0f, 4.0f}));
    const RED::MaterialInfo waterInfo = infoOf(materials.get(water));
    EXPECT_FLOAT_EQ(waterInfo.refractionIndex, 1.33f);
    expectColor(waterInfo.transmission, 0.5, 0.5, 0.5);
    expectColor(waterInfo.reflection, 0, 0, 0);
    EXPECT_TRUE(isIdentity(waterInfo.diffuseMatrix)) << "water ignores the texture settings";

    const entt::entity realistic = scene.material(MaterialModel::Realistic);
    ASSERT_TRUE(setTextureScaleDirect(scene.document, realistic, {4.0f, 4.0f}));
    EXPECT_FALSE(isIdentity(infoOf(materials.get(realistic)).diffuseMatrix)) << "the others use them";
}

TEST_F(MaterialManagers, AnEmissiveMaterialsIntensityTakesNoPartInTheKitMaterial) {
    RED::MaterialInfo infos[2];
    const double intensities[2] = {1.0, 5.0};
    for (int i = 0; i < 2; ++i) {
        // A new entity in each pass means that both materials are built from scratch and differ in
        // nothing but the intensity, 1 against 5.
        const entt::entity entity = scene.material(MaterialModel::Emissive);
        auto& e = registry().get<Emissive>(entity);
        e.color.color = {0.2f, 0.4f, 0.6f};
        e.intensity = intensities[i];
        infos[i] = infoOf(materials.get(entity));
    }
    // Exact comparison is fine here, because equal inputs run through the same calculation; a
    // tolerance could hide a small influence of the intensity.
    EXPECT_EQ(infos[0].diffuse, infos[1].diffuse);
    EXPECT_EQ(infos[0].emissive, infos[1].emissive);
    EXPECT_EQ(infos[0].reflection, infos[1].reflection);
    expectColor(infos[0].diffuse, std::pow(0.2, 2.2), std::pow(0.4, 2.2), std::pow(0.6, 2.2));
}

TEST_F(MaterialManagers, AnOverlayMaterialIsFlatWithItsOpacity) {
    const entt::entity overlay = scene.material(MaterialModel::Overlay);
    auto& o = registry().get<OverlayMaterialComponent>(overlay);
    o.color = {0.5f, 0.5f, 0.5f};
    o.transparency = {0.25f, 0.25f, 0.25f};
    const RED::MaterialInfo info = infoOf(materials.get(overlay));
    EXPECT_EQ(info.model, 1) << "the generic set-up";
    // Opacity is one minus transparency, channel by channel: 1 - 0.25 = 0.75.
    expectColor(info.opacity, 0.75, 0.75, 0.75);
    expectColor(info.diffuse, 0.2176, 0.2176, 0.2176);
    // The flat material carries the same decoded colour in ambient and diffuse, so both have to
    // follow when the colour changes.
    expectColor(info.ambient, 0.2176, 0.2176, 0.2176);
}

TEST_F(MaterialManagers, TheFallbackIsOneMagentaMaterialUnderTheNullEntity) {
    const auto fallback = materials.defaultMaterial();
    ASSERT_TRUE(fallback);
    EXPECT_EQ(materials.defaultMaterial(), fallback);
    // The fallback is an ordinary cache entry with the null entity as its key, so it counts in
    // size and a prune can remove it like the others.
    EXPECT_TRUE(materials.contains(entt::null));
    expectColor(infoOf(fallback).diffuse, 1.0, 0.0, 1.0);
}

TEST_F(MaterialManagers, OnlyLiveMaterialsBecomeKitMaterials) {
    const entt::entity binned = scene.material(MaterialModel::Realistic);
    scene.softDelete(binned);
    const entt::entity texture = greyTexture(1);
    // A deleted material, a live entity that is no material, and an id the scene has not handed
    // out: each must be refused without leaving an entry or a kit object behind.
    for (const entt::entity entity : {binned, texture, entt::entity{4000}}) {
        EXPECT_FALSE(materials.get(entity));
        EXPECT_FALSE(materials.contains(entity));
    }
    EXPECT_EQ(live(), 0u);

    // A material without a model is made but not set up, and cannot be refreshed.
    const entt::entity modelless = scene.material(MaterialModel::Realistic);
    // Only the model component goes; the entity stays a live material, which is why get still
    // succeeds where the three above fail.
    registry().remove<Realistic>(modelless);
    const auto bare = materials.get(modelless);
    ASSERT_TRUE(bare);
    // Model 0 is a material on which no set-up has run, against 1 for the generic and 2 for the
    // realistic one. Callers cannot tell this from the pointer that get returns, only update
    // reports it.
    EXPECT_EQ(infoOf(bare).model, 0);
    EXPECT_FALSE(materials.update(modelless));
}

TEST_F(MaterialManagers, ChangingAColourRefreshesOnlyTheMaterialThatUsesIt) {
    const entt::entity changed = scene.material(MaterialModel::Realistic);
    const entt::entity untouched = scene.material(MaterialModel::Realistic);
    const auto changedMaterial = materials.get(changed);
    const auto untouchedMaterial = materials.get(untouched);
    // Both versions are read before the edit, since infoOf copies the state of the moment.
    // Afterwards the changed one has only to be greater, so the check does not depend on how many
    // steps a set-up takes, while the other must be exactly equal.
    const std::uint64_t untouchedVersion = infoOf(untouchedMaterial).version;
    const std::uint64_t changedVersion = infoOf(changedMaterial).version;

    registry().get<Realistic>(changed).diffuse.color = {1.0f, 0.0f, 0.0f};
    ASSERT_TRUE(materials.update(changed));

    EXPECT_EQ(materials.get(changed), changedMaterial) << "set up again in place";
    EXPECT_GT(infoOf(changedMaterial).version, changedVersion);
    expectColor(infoOf(changedMaterial).diffuse, 1.0, 0.0, 0.0);
    EXPECT_EQ(infoOf(untouchedMaterial).version, untouchedVersion) << "the other material was not touched";
}

TEST_F(MaterialManagers, TexturesGoToTheirSlotsAndLiveAsLongAsAMaterialHoldsThem) {
    const entt::entity diffuse = greyTexture(10);
    const entt::entity bump = greyTexture(20);
    const entt::entity first = scene.material(MaterialModel::Realistic);
    const entt::entity second = scene.material(MaterialModel::Realistic);
    registry().get<Realistic>(first).diffuse.texture.entity = diffuse;
    registry().get<Realistic>(first).bump.entity = bump;
    registry().get<Realistic>(second).diffuse.texture.entity = diffuse;

    // Held as definitions hold them.
    auto firstMaterial = materials.get(first);
    auto secondMaterial = materials.get(second);
    const RED::MaterialInfo info = infoOf(firstMaterial);
    // The slots belong to the manager's entry for this material, so they are read here, before the
    // update below sets the entry up again.
    const TextureSlots* slots = materials.textureSlots(first);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->size(), 6u) << "every slot of the realistic model, empty or not";
    ASSERT_TRUE(slots->at(0));
    // Slot 0 is the diffuse texture and slot 5 the bump map. The slots own the images and the kit
    // material reports the bare pointers, hence the get().
    EXPECT_EQ(info.diffuseTexture, slots->at(0).get());
    EXPECT_EQ(info.bumpTexture, slots->at(5).get());
    // A slot without a texture entity still has its place in the list, but the kit material gets
    // null for it.
    EXPECT_EQ(info.reflectionTexture, nullptr);
    EXPECT_EQ(slots->at(0), textures.texture(diffuse, true)) << "one image for both materials";

    // The first material lets its diffuse texture go: the second still holds it.
    registry().get<Realistic>(first).diffuse.texture.entity = entt::null;
    // The update has to release the old diffuse image as well as clear the slot. The bump map
    // stays, because the first material is still held and still names it.
    ASSERT_TRUE(materials.update(first));
    materials.prune();
    textures.prune();
    EXPECT_TRUE(textures.contains(diffuse)) << "the second material holds it";
    EXPECT_TRUE(textures.contains(bump));

    // Both materials let go: a prune of the materials, then of the textures, takes them all.
    firstMaterial.reset();
    secondMaterial.reset();
    // This has to come before the texture prune: until the cached materials are gone their slots
    // count as holders, and neither texture would be dropped.
    materials.prune();
    test::LogCapture log;
    textures.prune();
    // One line for each texture, diffuse and bump, although two materials shared the diffuse one.
    EXPECT_EQ(log.count("Prune unused texture"), 2);
    EXPECT_EQ(textures.size(), 0u);
}

TEST_F(MaterialManagers, PruneRemovesUnheldMaterialsWithTheirLine) {
    const entt::entity held = scene.material(MaterialModel::Realistic);
    const entt::entity unused = scene.material(MaterialModel::Realistic);
    const auto kept = materials.get(held);
    // Neither this result nor the fallback's is kept, so both entries are held by the cache alone
    // when the prune runs.
    materials.get(unused);
    materials.defaultMaterial();

    test::LogCapture log;
    materials.prune();
    EXPECT_EQ(log.count("Prune unused material"), 2) << "the unheld material and the fallback";
    EXPECT_TRUE(materials.contains(held));
    EXPECT_EQ(materials.size(), 1u);
    // The slots go together with the material; entries left behind would keep textures from being
    // pruned.
    EXPECT_EQ(materials.textureSlots(unused), nullptr);
}

TEST_F(MaterialManagers, AWireframeMaterialShowsTheMainColourAsStoredWithItsOpacity) {
    const struct {
        MaterialModel model;
        // Each model keeps its main colour in a component and field of its own, so every row
        // brings the function that sets it.
        std::function<void(Registry&, entt::entity)> configure;
        RED::Color color;
        // One minus the transmission for the realistic model, 1 - 0.4 = 0.6, and one minus the
        // transparency of each channel for the overlay: 0.5, 0.25 and 0 become 0.5, 0.75 and 1.
        // The other rows expect full opacity.
        RED::Color opacity;
    } cases[] = {
        {MaterialModel::Realistic,
         [](Registry& r, entt::entity e) {
             r.get<Realistic>(e).diffuse.color = {0.5f, 0.25f, 0.0f};
             r.get<Realistic>(e).transmission.value = 0.4;
         },
         {0.5, 0.25, 0.0},
         {0.6, 0.6, 0.6}},
        {MaterialModel::PbrMetallic,
         [](Registry& r, entt::entity e) {
             r.get<PbrMetallic>(e).albedo.color = {0.1f, 0.2f, 0.3f};
         },
         {0.1, 0.2, 0.3},
         {1, 1, 1}},
        {MaterialModel::Emissive,
         [](Registry& r, entt::entity e) {
             r.get<Emissive>(e).color.color = {0.3f, 0.3f, 0.9f};
         },
         {0.3, 0.3, 0.9},
         {1, 1, 1}},
        {MaterialModel::Water,
         [](Registry& r, entt::entity e) {
             r.get<Water>(e).color = {0.0f, 0.5f, 0.5f};
         },
         {0.0, 0.5, 0.5},
         {1, 1, 1}},
        {MaterialModel::Overlay,
         [](Registry& r, entt::entity e) {
             r.get<OverlayMaterialComponent>(e).color = {0.9f, 0.1f, 0.1f};
             r.get<OverlayMaterialComponent>(e).transparency = {0.5f, 0.25f, 0.0f};
         },
         {0.9, 0.1, 0.1},
         {0.5, 0.75, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.model));
        const entt::entity entity = scene.material(c.model);
        c.configure(registry(), entity);
        const RED::MaterialInfo info = infoOf(wireframes.get(entity));
        EXPECT_EQ(info.model, 1);
        // The colour is compared with the stored one, without the decoding of the shaded
        // materials: 0.5 stays 0.5 and does not become 0.2176.
        expectColor(info.diffuse, c.color.R, c.color.G, c.color.B);
        expectColor(info.ambient, c.color.R, c.color.G, c.color.B);
        expectColor(info.opacity, c.opacity.R, c.opacity.G, c.opacity.B);
        // Zero for the emissive model too; its colour shows through diffuse and ambient like that
        // of the others.
        expectColor(info.emissive, 0, 0, 0);
    }
}

TEST_F(MaterialManagers, AWireframeRefreshChangesTheColoursInPlace) {
    const entt::entity entity = scene.material(MaterialModel::Overlay);
    const auto material = wireframes.get(entity);
    auto& o = registry().get<OverlayMaterialComponent>(entity);
    o.color = {0.0f, 1.0f, 0.0f};
    o.transparency = {0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(wireframes.update(entity));
    // Read through the pointer taken before the edit, so a replacement made in the cache would not
    // pass.
    const RED::MaterialInfo info = infoOf(material);
    expectColor(info.diffuse, 0, 1, 0);
    expectColor(info.ambient, 0, 1, 0);
    expectColor(info.opacity, 0.5, 0.5, 0.5);

    const auto fallback = wireframes.defaultMaterial();
    // Black and opaque, unlike the magenta fallback of the shaded materials.
    expectColor(infoOf(fallback).diffuse, 0, 0, 0);
    expectColor(infoOf(fallback).opacity, 1, 1, 1);

    registry().remove<OverlayMaterialComponent>(entity);
    EXPECT_FALSE(wireframes.update(entity)) << "no model, no colours";
}

} // namespace
} // namespace quorin::dawn
