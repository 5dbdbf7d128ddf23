// The scene builder of the end-to-end render tests: what it makes in the document, and that the
// render engine mirrors it into the kit.

#include "support/SunlitScene.h"
#include "support/SunlitSystemTest.h"

#include "api/Camera.h"
#include "api/ObjectDefinition.h"
#include "api/RealisticMaterial.h"
#include "api/Render.h"
#include "asset/AssetLibraryImpl.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/MeshSection.h"
#include "document/Archetypes.h"
#include "document/DocumentImpl.h"
#include "document/Environment.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"
#include "engine/EngineImpl.h"
#include "render/RenderEngineImpl.h"
#include "render/ZavoviManager.h"
#include "system/SystemImpl.h"

#include <gtest/gtest.h>

#include <glm/common.hpp>
#include <glm/gtc/epsilon.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using SunlitSceneBuild = test::SunlitSystemTest;

// Follows the import from the node named after the file down to the one instance under it, then
// through that instance's definition to its material and bounds.
TEST_F(SunlitSceneBuild, TheImportedBoxStandsOnTheDocumentsGroundAndWearsTheAssignedMaterial) {
    const entt::entity root = parentOf(document(), scene->box());
    ASSERT_NE(root, entt::entity{entt::null});
    EXPECT_EQ(archetypeName(document(), root), "yard.obj");
    EXPECT_EQ(relationship(document(), root).children, std::vector<entt::entity>{scene->box()});

    const ObjectDefinition box(objectInstanceDefinition(document(), scene->box()), &document());
    ASSERT_EQ(box.materials().size(), 1U);
    EXPECT_EQ(box.materials()[0], scene->boxMaterial());
    const glm::vec3 color = RealisticMaterial(scene->boxMaterial(), &document()).diffuse();
    // All three channels have to agree, each within 0.00001, as the colour is a float value that
    // need not come back bit for bit.
    EXPECT_TRUE(glm::all(glm::epsilonEqual(color, test::SunlitScene::kBoxColor, 1e-5F)));
    ASSERT_TRUE(box.boundingBox().has_value());
    // The box is two units on each side, centred on x and z, with its underside at height 0, so
    // its centre is at (0, 1, 0).
    EXPECT_EQ(box.boundingBox()->min, glm::vec3(-1.0F, 0.0F, -1.0F));
    EXPECT_EQ(box.boundingBox()->max, glm::vec3(1.0F, 2.0F, 1.0F));

    // The ground is the document's own, a flat shape at height 0 reaching well past the box.
    EXPECT_TRUE(document().registry().all_of<GroundComponent>(scene->ground()));
    const ObjectDefinition ground(objectInstanceDefinition(document(), scene->ground()), &document());
    ASSERT_TRUE(ground.mesh().has_value());
    // The definition only leads to a mesh entity. The entity's Uri is the key under which the
    // asset library holds the vertices.
    const Uri meshUri = document().registry().get<Uri>(ground.mesh()->entity());
    const auto mesh = std::dynamic_pointer_cast<MeshAsset>(document().assetLibraryImpl().getAsset(meshUri));
    ASSERT_NE(mesh, nullptr);
    ASSERT_FALSE(mesh->sections().empty());
    // The cast is to a reference, so a first section that is not made of triangles throws and
    // fails the test here.
    const auto& section = dynamic_cast<const SubMesh&>(*mesh->sections()[0]);
    ASSERT_FALSE(section.vertices.empty());
    // Both bounds start at the origin and not at the first vertex. That still catches a ground
    // that is not flat: one vertex at height 0.1 would raise high.y to 0.1, and one below 0 would
    // lower low.y.
    glm::vec3 low(0.0F);
    glm::vec3 high(0.0F);
    for (const glm::vec3& vertex : section.vertices) {
        low = glm::min(low, vertex);
        high = glm::max(high, vertex);
    }
    EXPECT_EQ(low.y, 0.0F);
    EXPECT_EQ(high.y, 0.0F);
    EXPECT_LT(low.x, -20.0F);
    EXPECT_GT(high.z, 20.0F);
}

TEST_F(SunlitSceneBuild, TheEnvironmentsSunComesFromTheDateTimeAndPlaceAndLightsTheSouthFaceOnly) {
    const SunPosition sun = environmentSunPosition(document(), scene->environment());
    EXPECT_EQ(sun, scene->expectedSun());
    // Worked out by hand for Paris at 10:00 UTC on 21 June (declination 23.4, hour angle -28):
    // elevation 56.4, azimuth 129 from north towards the east, which is 309 counted from south
    // through west.
    EXPECT_NEAR(sun.elevation, 56.4, 1.0);
    // fmod takes off whole turns, so 669 degrees counts as 309 too. It keeps the sign, so the same
    // direction written as -51 would not pass.
    EXPECT_NEAR(std::fmod(sun.azimuth, 360.0), 309.0, 1.5);
    // The scene relies on it: the sun is east of the box's west face and south of its south face.
    const glm::vec3 towardsSun = sun.direction();
    // With the angles above, the horizontal part is cos 56.4 = 0.55. Its share to the east is 0.55
    // x sin 129 = 0.43 and to the south 0.55 x 0.63 = 0.35, so both clear the limit of 0.2 with
    // room to spare.
    EXPECT_GT(towardsSun.x, 0.2F) << "east: the west face is in shadow";
    EXPECT_GT(towardsSun.z, 0.2F) << "south: the south face is lit";
}

// Checks the pixels at which rendered pictures can be sampled for light and shadow, then that each
// render is set up with the same camera and environment.
TEST_F(SunlitSceneBuild, TheCameraSeesTheShadowedFaceLeftOfTheSunlitFaceAndTheRendersUseIt) {
    const int width = int(scene->width());
    const int height = int(scene->height());
    EXPECT_EQ(width, 320);
    const glm::ivec2 sunlit = scene->sunlitFacePixel(width, height);
    const glm::ivec2 shadowed = scene->shadowedFacePixel(width, height);
    for (const glm::ivec2 pixel : {sunlit, shadowed}) {
        EXPECT_GT(pixel.x, 0);
        EXPECT_LT(pixel.x, width);
        EXPECT_GT(pixel.y, 0);
        EXPECT_LT(pixel.y, height);
    }
    // A gap of more than 20 pixels keeps samples around one point from running into the other
    // face.
    EXPECT_LT(shadowed.x + 20, sunlit.x) << "the west face is on the left, well apart";
    // The camera's target, the box's centre, is seen in the middle of the picture.
    const glm::vec2 centre = scene->project(test::SunlitScene::kTarget, width, height);
    // Half of the 320 pixel width is 160, and half a pixel of rounding is allowed either way.
    EXPECT_NEAR(centre.x, width / 2.0F, 0.5F);
    EXPECT_NEAR(centre.y, height / 2.0F, 0.5F);

    // What each render is expected to be. The panorama differs from the other two in type and
    // height, and only the second render is ray traced.
    struct Shot {
        entt::entity render;
        RenderType type;
        bool raytraced;
        std::uint32_t height;
    };
    const Shot shots[] = {{scene->artRender(), RenderType::Perspective, false, 240},
                          {scene->rayRender(), RenderType::Perspective, true, 240},
                          {scene->panoramaRender(), RenderType::Panorama, false, 64}};
    for (const Shot& shot : shots) {
        const Render render(shot.render, &document());
        SCOPED_TRACE(render.name());
        EXPECT_EQ(render.camera(), scene->camera());
        EXPECT_EQ(render.environment(), scene->environment());
        EXPECT_EQ(render.type(), shot.type);
        EXPECT_EQ(render.isRaytraced(), shot.raytraced);
        EXPECT_EQ(render.height(), shot.height);
        // Outputs go straight into the test's own temporary directory, so they disappear with it.
        EXPECT_EQ(render.outputPath().parent_path(), files.path());
    }
}

TEST_F(SunlitSceneBuild, TheEngineMirrorsTheBoxAndTheGroundIntoTheKit) {
    // A fixed number of ticks gives the engine time to start and to mirror the document. Nothing
    // here waits longer, so a slower start would fail the checks below.
    for (int tick = 0; tick < 10; ++tick) {
        test::tickDrawn(*system, 0.016);
    }
    for (const entt::entity instance : {scene->box(), scene->ground()}) {
        SCOPED_TRACE(archetypeName(document(), instance));
        // Having a geometry and being shown are separate states: an instance can be mirrored into
        // the kit and still be hidden.
        EXPECT_NE(zavovi().instanceGeometry(instance), nullptr);
        EXPECT_TRUE(zavovi().isInstanceShown(instance));
    }
}

} // namespace
} // namespace quorin::dawn
