/*
 * Light definitions made in a document are turned into kit lights and read back, to check cone,
 * colour, name, shadow map and caching. A case hands a definition's entity to the manager and
 * reaches the light through the transform that get returns. An edit changes the document alone, so
 * the cases call update, or updateArtLight for the light of a world geometry, before they read the
 * light again. The pointers a case keeps also decide what a prune may drop.
 */
#include "support/KitObjectsTest.h"
#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "document/Archetypes.h"
#include "document/LightDefinition.h"
#include "render/manager/RenderGeometryManagers.h"
#include "render/manager/RenderLightManager.h"
#include "render/zavovi/ARTGeometry.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"
#include "render/zavovi/World.h"

#include "ART/ART.h"
#include "RED/RED.h"

#include <gtest/gtest.h>

#include <optional>

namespace quorin::dawn {
namespace {

// Pi / 180 cut to nine decimals: over the 42.5 degrees compared at 1e-6 below, the error is about
// 2e-8.
constexpr double kRadiansPerDegree = 0.017453292;

// Gives null unless the transform has exactly one child, so neither an empty shape nor one with a
// second light left over from a refresh passes for a good one.
RED::Object* lightOf(const std::shared_ptr<RED::ITransformShape>& shape) {
    return zavovi::childrenCount(shape.get()) == 1 ? zavovi::child(shape.get(), 0) : nullptr;
}

// EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
// that returns one; after a failed query the case goes on with info as it is.
RED::LightInfo infoOf(const std::shared_ptr<RED::ITransformShape>& shape) {
    RED::LightInfo info;
    EXPECT_EQ(RED::GetLightInfo(lightOf(shape), info), RED_OK);
    return info;
}

class LightManager : public test::KitObjectsTest {
protected:
    void prepareKit() override { zavovi::World::setupEarthSystem(); }
    void releaseKitObjects() override { manager.clear(); }

    // The manager is constructed from the scene's document, so the scene comes first; members are
    // destroyed in reverse order and the document outlives the manager.
    test::ManagerScene scene;
    RenderGeometryLightManager manager{scene.document};
};

TEST_F(LightManager, ASpotsConeIsSplitByItsFallOffAndKeptBelow160Degrees) {
    const struct {
        float angle;
        float falloff;
        // The full cone expected in the kit: the definition's own angle up to 159 degrees, but
        // 158.4 (0.99 of 160) from 160 on. The result therefore steps back slightly at the limit
        // instead of stopping at 160.
        double coneDegrees;
    } cases[] = {
        {159.0f, 0.5f, 159.0}, {160.0f, 0.5f, 158.4}, {170.0f, 0.25f, 158.4},
        {50.0f, 0.0f, 50.0},   {50.0f, 1.0f, 50.0},   {350.0f, 0.5f, 158.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, fall-off " << c.falloff);
        const auto shape = manager.get(scene.light(c.angle, c.falloff));
        ASSERT_TRUE(shape);
        const RED::LightInfo info = infoOf(shape);
        const double half = c.coneDegrees * kRadiansPerDegree * 0.5;
        EXPECT_EQ(info.kind, 1) << "a spot";
        // For 170 degrees with fall-off 0.25 the cone is 158.4 and its half 79.2: the inner angle
        // gets 0.75 of that, 59.4 degrees, and the fall-off 19.8. The two add up to the half cone,
        // so a fall-off of 1 leaves an inner angle of 0.
        EXPECT_NEAR(info.innerAngle, (1.0 - c.falloff) * half, 1e-5);
        EXPECT_NEAR(info.falloffAngle, c.falloff * half, 1e-5);
        EXPECT_DOUBLE_EQ(info.direction._z, -1.0);
    }
}

TEST_F(LightManager, AFullConeIsAPointLightWithTheStoredColour) {
    const entt::entity definition = scene.light(360.0f, 0.5f);
    ASSERT_TRUE(setLightDefinitionColor(scene.document, definition, {0.5f, 0.25f, 1.0f}));
    ASSERT_TRUE(setLightDefinitionIntensity(scene.document, definition, 7.0f));
    const auto shape = manager.get(definition);
    ASSERT_TRUE(shape);
    const RED::LightInfo info = infoOf(shape);
    EXPECT_EQ(info.kind, 0) << "no spot call";
    EXPECT_EQ(info.attenuation, 5);
    EXPECT_FLOAT_EQ(info.intensity, 7.0f);
    // Decoding with exponent 2.2 would turn 0.5 into about 0.218, so this value tells the two
    // apart; 1.0 would not.
    EXPECT_FLOAT_EQ(info.diffuse.R, 0.5f) << "not gamma-decoded";
    EXPECT_FLOAT_EQ(info.diffuse.G, 0.25f);
    EXPECT_DOUBLE_EQ(info.position._x, 0.0);
    EXPECT_EQ(lightOf(shape)->As<RED::ILightShape>()->GetRenderMode(RED::RM_SHADOW_CASTER), 1);
}

TEST_F(LightManager, TheKitLightIsNamedAfterTheDefinitionAndFollowsARename) {
    const entt::entity definition = scene.light(50.0f, 0.2f);
    ASSERT_TRUE(setArchetypeName(scene.document, definition, "Desk lamp"));
    const auto shape = manager.get(definition);
    EXPECT_STREQ(lightOf(shape)->GetID(), "Desk lamp");
    ASSERT_TRUE(setArchetypeName(scene.document, definition, "Floor lamp"));
    ASSERT_TRUE(manager.update(definition));
    // The light is looked up again through the transform held since before the rename, so the
    // check holds whether update renames the child or replaces it.
    EXPECT_STREQ(lightOf(shape)->GetID(), "Floor lamp");
}

TEST_F(LightManager, ShadowMapsAreSwitchedForEveryCachedLight) {
    manager.setShadowMaps(true); // nothing cached: nothing to do
    const auto first = manager.get(scene.light(50.0f, 0.2f));
    const auto second = manager.get(scene.light(360.0f, 0.2f));
    // One spot and one point light are cached by now, so both passes must reach lights that
    // already exist. The maps are on beforehand, which makes the pass with false the one that
    // shows a change.
    for (const bool enable : {true, false}) {
        manager.setShadowMaps(enable);
        for (const auto& shape : {first, second}) {
            EXPECT_EQ(lightOf(shape)->As<RED::ILightShape>()->GetRenderMode(RED::RM_SHADOW_MAP),
                      enable ? 1 : 0);
        }
    }
}

// A light has its shadow map from its creation: the maps are on until switched off (while a
// ray-traced image is made), and a light made or set up again meanwhile follows the switch.
TEST_F(LightManager, ALightHasItsShadowMapFromItsCreationAndFollowsTheSwitch) {
    const auto shadowMap = [](const std::shared_ptr<RED::ITransformShape>& shape) {
        return lightOf(shape)->As<RED::ILightShape>()->GetRenderMode(RED::RM_SHADOW_MAP);
    };
    const struct {
        const char* name;
        std::optional<bool> switchTo; // none: no switch before the light is made
        int expected;
    } cases[] = {
        {"made before any switch", std::nullopt, 1},
        {"made while the maps are off", false, 0},
        {"made after the maps came back", true, 1},
    };
    // The order of the cases matters: they share one manager and its switch keeps its state
    // between them, so the case without a switch has to run first, while the manager is still as
    // constructed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.switchTo) {
            manager.setShadowMaps(*c.switchTo);
        }
        for (const float angle : {50.0f, 360.0f}) {
            const entt::entity definition = scene.light(angle, 0.2f);
            const auto shape = manager.get(definition);
            ASSERT_TRUE(shape);
            EXPECT_EQ(shadowMap(shape), c.expected) << angle << " degrees";
            // Setting the light up again after an edit keeps the switch's state.
            ASSERT_TRUE(setLightDefinitionIntensity(scene.document, definition, 3.0f));
            ASSERT_TRUE(manager.update(definition));
            EXPECT_EQ(shadowMap(shape), c.expected) << angle << " degrees, after an edit";
        }
    }
}

TEST_F(LightManager, WhatIsNotALiveLightDefinitionIsNotCached) {
    const entt::entity binned = scene.light(50.0f, 0.2f);
    scene.softDelete(binned);
    // Three ways to fail: a definition in the bin, a live entity of another kind, and an id the
    // scene has not handed out. The log is captured anew for each, so every one must write its own
    // line.
    for (const entt::entity entity : {binned, scene.material(MaterialModel::Realistic), entt::entity{4000}}) {
        test::LogCapture log;
        EXPECT_FALSE(manager.get(entity));
        EXPECT_EQ(log.count("Light asset not found"), 1);
        EXPECT_FALSE(manager.contains(entity));
    }
    EXPECT_EQ(live(), 0u);
}

TEST_F(LightManager, TheWorldLightFollowsTheDefinition) {
    const entt::entity definition = scene.light(170.0f, 0.5f);
    ASSERT_TRUE(setLightDefinitionEnabled(scene.document, definition, false));
    ASSERT_TRUE(setLightDefinitionColor(scene.document, definition, {1.0f, 0.5f, 0.0f}));
    ASSERT_TRUE(setLightDefinitionIntensity(scene.document, definition, 4.0f));
    const auto shape = manager.get(definition);
    const std::shared_ptr<RED::Object> geometry(zavovi::World::createGeometry(shape),
                                                zavovi::ARTGeometry::GeometryDeleter{});
    ASSERT_TRUE(geometry);
    RED::Object* object = nullptr;
    ASSERT_EQ(geometry->As<ART::IGeometry>()->GetLight(object, 0), RED_OK);
    auto* light = object->As<ART::ILight>();
    ASSERT_NE(light, nullptr);
    // Set by hand to the opposite of what is expected, so that the dynamic mode checked below can
    // only come from updateArtLight.
    light->SetBakeMode(ART::LBM_BAKED);

    manager.updateArtLight(definition, geometry.get());
    EXPECT_FALSE(light->IsActive());
    // The world light gets colour times intensity in one value: 1.0 * 4 and 0.5 * 4. The kit light
    // above keeps the two apart.
    EXPECT_FLOAT_EQ(light->GetDiffuse().R, 4.0f);
    EXPECT_FLOAT_EQ(light->GetDiffuse().G, 2.0f);
    // Half of 170 is 85 degrees, and fall-off 0.5 splits it into 42.5 and 42.5, about 0.7418
    // radians each. With the kit light's limit it would be 39.6.
    EXPECT_NEAR(light->GetSpotAngle(), 0.5 * 170.0 * 0.5 * kRadiansPerDegree, 1e-6) << "no 160-degree limit";
    EXPECT_NEAR(light->GetSpotFalloff(), 0.5 * 170.0 * 0.5 * kRadiansPerDegree, 1e-6);
    EXPECT_EQ(light->GetBakeMode(), ART::LBM_DYNAMIC);

    // A definition without a cached shape leaves the world light alone.
    const entt::entity other = scene.light(50.0f, 0.0f);
    ASSERT_TRUE(setLightDefinitionEnabled(scene.document, definition, true));
    manager.updateArtLight(other, geometry.get());
    // A null geometry is accepted and changes nothing: the definition was enabled again just
    // above, yet the light stays inactive.
    manager.updateArtLight(definition, nullptr);
    EXPECT_FALSE(light->IsActive());
}

TEST_F(LightManager, PruneDropsUnheldLightsWithTheirLine) {
    const auto held = manager.get(scene.light(50.0f, 0.2f));
    // The result is dropped at once, which leaves the cache as the only holder and makes this
    // light the one to prune.
    manager.get(scene.light(360.0f, 0.2f));
    test::LogCapture log;
    manager.prune();
    EXPECT_EQ(log.count("Prune unused light"), 1);
    EXPECT_EQ(manager.size(), 1u);
    EXPECT_EQ(live(), 2u) << "the held transform and its light";
}

} // namespace
} // namespace quorin::dawn
