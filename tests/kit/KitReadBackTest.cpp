// The kit's read-only views of material and light set-ups.
#include "RED/RED.h"

#include <gtest/gtest.h>

namespace kittest {
namespace {

// Shared fixture for the tests below. Materials and images made through its helpers are recorded
// and deleted in TearDown, while lights, viewpoints and transforms are created straight from the
// factory, so each test that makes one deletes it itself.
class ReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        resources = RED::Factory::CreateInstance(RED::CID_ResourceManager)->As<RED::IResourceManager>();
        // A fatal failure here skips the test body, but gtest still runs TearDown. Both lists are
        // empty at that point, so its loops never touch the null manager.
        ASSERT_NE(resources, nullptr);
        state = resources->GetState();
    }
    void TearDown() override {
        // Materials go before images, because a material may still refer to an image as its
        // texture.
        for (RED::Object* material : materials) {
            resources->DeleteMaterial(material, state);
        }
        for (RED::Object* image : images) {
            resources->DeleteImage(image, state);
        }
    }
    RED::IMaterial* makeMaterial() {
        RED::Object* material = nullptr;
        // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
        // returning void.
        EXPECT_EQ(resources->CreateMaterial(material, state), RED_OK);
        materials.push_back(material);
        return material->As<RED::IMaterial>();
    }
    RED::Object* makeImage() {
        RED::Object* image = nullptr;
        EXPECT_EQ(resources->CreateImage2D(image, state), RED_OK);
        images.push_back(image);
        return image;
    }

    RED::IResourceManager* resources = nullptr;
    // Fetched once in SetUp and passed to every create, edit and delete call in the tests.
    RED::State state{};
    std::vector<RED::Object*> materials;
    std::vector<RED::Object*> images;
};

TEST_F(ReadBack, AMaterialShowsItsLastSetUpAndCountsItsChanges) {
    RED::IMaterial* material = makeMaterial();
    RED::MaterialInfo info;
    ASSERT_EQ(RED::GetMaterialInfo(material, info), RED_OK);
    EXPECT_EQ(info.model, 0) << "never set up";

    RED::Object* texture = makeImage();
    // The X and Y factors differ, so reading 3 at (1, 1) later shows that the Y scale came back
    // and not the X scale.
    const RED::Matrix scaled = RED::Matrix::Scaling(RED::Vector3(2.0, 3.0, 1.0));
    const RED::Matrix& I = RED::Matrix::IDENTITY;
    // Each input that is checked has its own value, so a mixed-up slot shows: 0.2 is diffuse
    // green, 0.4 reflection, 0.5 transmission and 0.6 glossiness. The same texture is passed
    // twice, for diffuse and bump, while the reflection texture stays null.
    ASSERT_EQ(material->SetupRealisticMaterial(
                  true, false, RED::Color(0.1, 0.2, 0.3), texture, scaled, RED::MCL_TEX0, RED::Color(0.4),
                  nullptr, I, RED::MCL_TEX0, RED::Color::BLACK, 0.0, false, false, nullptr, I,
                  RED::Color(0.5), nullptr, I, RED::MCL_TEX0, 0.0, nullptr, I, RED::MCL_TEX0, 1.5f, nullptr,
                  I, RED::MCL_TEX0, RED::Color::WHITE, 1.0, false, false, RED::Color(0.6), nullptr, I,
                  RED::MCL_TEX0, 0.0, nullptr, I, RED::MCL_TEX0, texture, I, RED::MCL_TEX0, RED::MCL_TEX0,
                  0.0, 0.0, nullptr, I, RED::MCL_TEX0, nullptr, &RED::LayerSet::ALL_LAYERS, resources, state),
              RED_OK);
    ASSERT_EQ(RED::GetMaterialInfo(material, info), RED_OK);
    EXPECT_EQ(info.model, 2);
    EXPECT_FLOAT_EQ(info.diffuse.G, 0.2f);
    EXPECT_FLOAT_EQ(info.reflection.R, 0.4f);
    EXPECT_FLOAT_EQ(info.transmission.B, 0.5f);
    EXPECT_FLOAT_EQ(info.refractionIndex, 1.5f);
    // Glossiness goes in as a colour and is read back as one number. The tolerance leaves room for
    // float rounding, which is about 2e-8 for 0.6.
    EXPECT_NEAR(info.glossiness, 0.6, 1e-6);
    EXPECT_EQ(info.diffuseTexture, texture);
    EXPECT_EQ(info.bumpTexture, texture);
    EXPECT_EQ(info.reflectionTexture, nullptr);
    EXPECT_FLOAT_EQ(info.diffuseMatrix(1, 1), 3.0f);
    // Kept to compare with the version after the next edit. The test asks only that the number
    // grows, not by how much.
    const std::uint64_t setUp = info.version;

    // Changes one property through the controller instead of a full set-up. The view must follow
    // this route too, with diffuse red going from 0.1 to 0.9.
    auto* controller = resources->GetMaterialController(material)->As<RED::IMaterialController>();
    auto* property = controller->GetProperty("Diffuse color")->As<RED::IMaterialControllerProperty>();
    ASSERT_EQ(property->SetColor(RED::Color(0.9), state), RED_OK);
    ASSERT_EQ(RED::GetMaterialInfo(material, info), RED_OK);
    EXPECT_GT(info.version, setUp);
    EXPECT_FLOAT_EQ(info.diffuse.R, 0.9f);

    // A deleted texture is no longer reported.
    resources->DeleteImage(texture, state);
    // The texture is the only image this test made and it is already deleted, so the list is
    // emptied to stop TearDown deleting it again. The material stays listed and outlives its
    // texture.
    images.clear();
    ASSERT_EQ(RED::GetMaterialInfo(material, info), RED_OK);
    EXPECT_EQ(info.diffuseTexture, nullptr);
}

TEST_F(ReadBack, ALightShowsItsKindColourAndCone) {
    RED::Object* object = RED::Factory::CreateInstance(RED::CID_LightShape);
    auto* light = object->As<RED::ILightShape>();
    // The light takes its intensity by address, so the value needs a named variable.
    const float intensity = 3.0f;
    ASSERT_EQ(light->SetPointLight(RED::ATN_QUADRATIC, &intensity, RED::Vector3(1, 2, 3), RED::Color(0.5),
                                   RED::Color::WHITE, state),
              RED_OK);
    RED::LightInfo info;
    ASSERT_EQ(RED::GetLightInfo(light, info), RED_OK);
    EXPECT_EQ(info.kind, 0);
    EXPECT_FLOAT_EQ(info.intensity, 3.0f);
    EXPECT_EQ(info.attenuation, RED::ATN_QUADRATIC);
    EXPECT_DOUBLE_EQ(info.position._z, 3.0);

    // Sets the same light up again as a spot, so the kind must move from 0 to 1. The two angles
    // differ to show a swap.
    ASSERT_EQ(
        light->SetSpotLight(RED::Vector3(), -RED::Vector3::ZAXIS, RED::Vector3::YAXIS, 0.2, 0.3, 0.0, state),
        RED_OK);
    ASSERT_EQ(RED::GetLightInfo(light, info), RED_OK);
    EXPECT_EQ(info.kind, 1);
    EXPECT_DOUBLE_EQ(info.innerAngle, 0.2);
    EXPECT_DOUBLE_EQ(info.falloffAngle, 0.3);
    ASSERT_EQ(RED::Factory::DeleteInstance(light, state), RED_OK);
}

TEST_F(ReadBack, AViewpointShowsItsLastFrustum) {
    RED::Object* object = RED::Factory::CreateInstance(RED::CID_Viewpoint);
    auto* viewpoint = object->As<RED::IViewpoint>();
    ASSERT_EQ(viewpoint->SetFrustumPerspective(0.25, 0.75, state), RED_OK);
    RED::ViewpointInfo info;
    ASSERT_EQ(RED::GetViewpointInfo(viewpoint, info), RED_OK);
    EXPECT_TRUE(info.perspective);
    EXPECT_DOUBLE_EQ(info.halfAngle, 0.25);
    EXPECT_DOUBLE_EQ(info.ratio, 0.75);

    // Switches the same viewpoint to a parallel frustum, so the perspective flag read earlier must
    // be cleared by the new read.
    ASSERT_EQ(viewpoint->SetFrustumParallel(8.0, 6.0, state), RED_OK);
    ASSERT_EQ(RED::GetViewpointInfo(viewpoint, info), RED_OK);
    EXPECT_FALSE(info.perspective);
    EXPECT_DOUBLE_EQ(info.sizeX, 8.0);
    EXPECT_DOUBLE_EQ(info.sizeY, 6.0);

    RED::Object* transform = RED::Factory::CreateInstance(RED::CID_TransformShape);
    // A marker unlike the 0.25 set earlier. If the refused call wrote to the struct before
    // returning its error, the 7.0 would be lost.
    info.halfAngle = 7.0;
    EXPECT_EQ(RED::GetViewpointInfo(transform, info), RED_INVALID_OBJECT);
    EXPECT_DOUBLE_EQ(info.halfAngle, 7.0);
    ASSERT_EQ(RED::Factory::DeleteInstance(transform, state), RED_OK);
    ASSERT_EQ(RED::Factory::DeleteInstance(viewpoint, state), RED_OK);
}

// Covers three refusals: an object of another type, a null pointer and an object already deleted.
// The 7s are markers, checked only after all the calls, so a write by any one of them would show.
TEST_F(ReadBack, AnythingElseIsAnInvalidObjectAndLeavesTheInfoAlone) {
    RED::Object* transform = RED::Factory::CreateInstance(RED::CID_TransformShape);
    RED::MaterialInfo materialInfo;
    materialInfo.model = 7;
    RED::LightInfo lightInfo;
    lightInfo.kind = 7;
    EXPECT_EQ(RED::GetMaterialInfo(transform, materialInfo), RED_INVALID_OBJECT);
    EXPECT_EQ(RED::GetLightInfo(transform, lightInfo), RED_INVALID_OBJECT);
    EXPECT_EQ(RED::GetMaterialInfo(nullptr, materialInfo), RED_INVALID_OBJECT);
    ASSERT_EQ(RED::Factory::DeleteInstance(transform, state), RED_OK);
    EXPECT_EQ(RED::GetLightInfo(transform, lightInfo), RED_INVALID_OBJECT) << "deleted";
    EXPECT_EQ(materialInfo.model, 7);
    EXPECT_EQ(lightInfo.kind, 7);
}

} // namespace
} // namespace kittest
