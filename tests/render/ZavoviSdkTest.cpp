/*
 * Runs the wrapper around the REDsdk kit against the kit itself: result checking and logging, the
 * two callbacks, ownership of kit objects, material and sky set-up, and render list calls made
 * without a window. Tests that create kit objects use a fixture that compares the kit's live
 * object count before and after, so a leak fails the test that caused it. Log checks open a
 * LogCapture just before the calls they watch and count lines in it afterwards. Expected error
 * texts are fetched from the kit, not spelled out here.
 */
#include "support/RenderSupport.h"

#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <memory>

namespace quorin::dawn::zavovi {
namespace {

using test::LogCapture;

TEST(ZavoviVerify, PassesSuccessCodesSilentlyAndLogsEveryOtherWithTheKitsMessage) {
    struct Case {
        RED_RC code;
        bool success;
    };
    // RED_NOTHING_CHANGED must pass as success too, so a helper that merely compared the code with
    // RED_OK would fail the second row.
    const Case cases[] = {
        {RED_OK, true}, {RED_NOTHING_CHANGED, true}, {RED_FAIL, false}, {RED_BAD_PARAM, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        RED::String kitMessage;
        ASSERT_EQ(RED::GetREDErrorMessage(kitMessage, c.code), RED_OK);
        // Opened after the message lookup and anew on each pass, so the text holds only what
        // verifyHelper logged for this code.
        LogCapture log;
        EXPECT_EQ(detail::verifyHelper(c.code, "layerSet.AddLayer(layer)"), c.success);
        const std::string text = log.text();
        if (c.success) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_EQ(log.count("REDsdk verification failed layerSet.AddLayer(layer) with error:\n" +
                                kitMessage.ToUTF8()),
                      1)
                << text;
            // This ties the test to the place of the log call in the wrapper: if that call moves,
            // the 50 here has to follow, as does the 28 in the callback test.
            EXPECT_NE(text.find("REDsdk:50"), std::string::npos) << "logged at the wrapper's own location";
        }
    }
}

TEST(ZavoviCallbacks, ProgressIsLoggedAsATruncatedPercentageWithOneDecimal) {
    struct Case {
        float progress;
        const char* expected;
    };
    // 0.4567 is 45.67 percent, which rounds to 45.7 but truncates to 45.6, so the first row tells
    // the two apart. The other rows check that whole numbers keep their decimal.
    const Case cases[] = {
        {0.4567f, "Loading atlas: 45.6%"}, {0.0f, "Loading atlas: 0.0%"}, {1.0f, "Loading atlas: 100.0%"}};
    for (const Case& c : cases) {
        LogCapture log;
        detail::progressCallback("Loading atlas", nullptr, c.progress);
        EXPECT_EQ(log.count(c.expected), 1) << log.text();
    }
}

TEST(ZavoviCallbacks, KitErrorsReachTheLogThroughTheInstalledCallback) {
    ASSERT_NE(ResourceManager::instance(), nullptr);
    LogCapture log;
    // Deleting something that is not a live kit object fails inside the kit.
    RED::Factory::DeleteInstance(reinterpret_cast<RED::Object*>(0x10), ResourceManager::state());
    RED::String kitMessage;
    RED::GetREDErrorMessage(kitMessage, RED_INVALID_OBJECT);
    // One line, "<kit's text>: <kit's message for the code>", from the callback's own location.
    EXPECT_EQ(log.count("REDsdk:28 - "), 1) << log.text();
    // The leading colon and the closing line end pin the kit's message to the end of the line, so
    // a line with more text after it would not count.
    EXPECT_EQ(log.count(": " + kitMessage.ToUTF8() + "\r\n"), 1) << log.text();
}

// Demands that the kit's live object count is the same after the test body as before it. Owning
// pointers local to the body are destroyed before TearDown runs, but a kit object held in a
// fixture member would still be alive then and count as a leak.
class ZavoviObjects : public ::testing::Test {
protected:
    void SetUp() override {
        // Called before counting, so objects the kit makes for itself at this point belong to the
        // baseline.
        ASSERT_NE(ResourceManager::instance(), nullptr);
        m_liveBefore = RED::Factory::GetLiveObjectsCount();
    }
    void TearDown() override {
        EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), m_liveBefore) << "kit objects outlived the test";
    }

private:
    // Stays 0 if SetUp stops at its assertion; TearDown still runs in that case and compares with
    // 0.
    std::size_t m_liveBefore = 0;
};

TEST_F(ZavoviObjects, OwningPointersDeleteThroughTheKitAndNullIsNoOp) {
    {
        ImagePtr image = createImage2D();
        ASSERT_TRUE(image);
        EXPECT_STREQ(image->GetID(), "ARTMaterialImage");
        ImageCubePtr cube = createImageCube();
        ASSERT_TRUE(cube);
        MaterialPtr material = createMaterial();
        ASSERT_TRUE(material);
        // Held by a plain shared_ptr instead of one of the wrapper's pointer types; the count in
        // TearDown shows whether this object goes back to the kit too.
        std::shared_ptr<RED::ITransformShape> shape =
            REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
        ASSERT_TRUE(shape);
        // The count covers the whole kit, not just the four objects made here, hence a lower bound
        // and not an exact number.
        EXPECT_GT(RED::Factory::GetLiveObjectsCount(), 4u);
    }
    LogCapture log;
    // A unique_ptr skips its deleter when it holds null, so the deleters are called by hand to
    // reach that case.
    REDFactory::DefaultDeleter{}(nullptr);
    ResourceManager::ImageDeleter{}(nullptr);
    ResourceManager::MaterialDeleter{}(nullptr);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ZavoviObjects, FactoryCreationOfTheWrongInterfaceGivesNothingAndLeaksNothing) {
    // The class id is valid but the interface does not fit it. If an object is made before the
    // mismatch shows, the fixture's count reveals whether it was released.
    EXPECT_FALSE(REDFactory::create<RED::IMeshShape>(RED::CID_TransformShape));
    // Opened only now, so whether the mismatch above logs anything is left unchecked.
    LogCapture log;
    EXPECT_FALSE(REDFactory::create<RED::ITransformShape>(12345u));
    EXPECT_EQ(log.count("Failed verification"), 1);
}

TEST_F(ZavoviObjects, GenericMaterialColoursChangeInPlace) {
    MaterialPtr material = createMaterial();
    ASSERT_TRUE(material);
    GenericMaterialSetup setup;
    setup.diffuseColor = RED::Color(0.1, 0.2, 0.3);
    ASSERT_TRUE(setupGenericMaterial(material.get(), setup));

    const RED::Color first(0.8, 0.6, 0.4);
    const RED::Color second(0.25, 0.5, 1.0);
    // The index selects which colour of the list is applied and where: 0 writes the first to both
    // diffuse and ambient, 1 writes the second to opacity.
    EXPECT_TRUE(updateGenericMaterial(material, 0, {first, second}));
    EXPECT_EQ(detail::controllerProperty(material, "Diffuse color")->GetColor(), first);
    EXPECT_EQ(detail::controllerProperty(material, "Ambient color")->GetColor(), first);

    EXPECT_TRUE(updateGenericMaterial(material, 1, {first, second}));
    // Opacity is stored as one minus the given colour: 1 - 0.25 = 0.75, 1 - 0.5 = 0.5 and 1 - 1.0
    // = 0.0.
    const RED::Color opacity = detail::controllerProperty(material, "Opacity color")->GetColor();
    EXPECT_FLOAT_EQ(opacity.R, 0.75f);
    EXPECT_FLOAT_EQ(opacity.G, 0.5f);
    EXPECT_FLOAT_EQ(opacity.B, 0.0f);
    EXPECT_EQ(detail::controllerProperty(material, "Diffuse color")->GetColor(), first)
        << "only opacity changed";

    // Index 2 lies past the two colours given and is refused.
    EXPECT_FALSE(updateGenericMaterial(material, 2, {first, second}));
}

TEST_F(ZavoviObjects, MissingControllerPropertyIsLoggedAndAbsent) {
    MaterialPtr material = createMaterial();
    ASSERT_TRUE(material);
    ASSERT_TRUE(setupGenericMaterial(material.get(), {}));
    LogCapture log;
    EXPECT_EQ(detail::controllerProperty(material, "No such color"), nullptr);
    EXPECT_EQ(log.count("Failed verification: 'controllerProperty'"), 1) << log.text();
    // The log was counted before this call, so only the null result is required for a null
    // material, not a message.
    EXPECT_EQ(detail::controllerProperty(nullptr, "Diffuse color"), nullptr);
}

TEST_F(ZavoviObjects, MaterialSetUpsAcceptTheirParameters) {
    MaterialPtr material = createMaterial();
    ASSERT_TRUE(material);
    RealisticMaterialSetup realistic;
    realistic.diffuse = RED::Color(0.5, 0.5, 0.5);
    realistic.ior = 0.0; // no index given: set up as 1
    realistic.glossiness = 0.3;
    LogCapture log;
    EXPECT_TRUE(setupRealisticMaterial(material.get(), realistic));
    // The capture spans all three calls, so a null material has to be refused silently, by the
    // return value alone.
    EXPECT_FALSE(setupRealisticMaterial(nullptr, realistic));
    EXPECT_FALSE(setupGenericMaterial(nullptr, {}));
    EXPECT_EQ(log.text(), "");
}

TEST_F(ZavoviObjects, SkyLightIsAShadowCastingPhysicalSkyWithATexture) {
    KitPtr<RED::ILightShape> sky = createSkyLight(RED::Vector3(0.0, 0.6, 0.8));
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->GetRenderMode(RED::RM_ACTIVATED), 1);
    EXPECT_EQ(sky->GetRenderMode(RED::RM_SHADOW_CASTER), 1);
    ImagePtr texture = createPhysicalSkyTexture(sky.get(), 32);
    ASSERT_TRUE(texture);
    // The size argument is the width, and the height comes out as half of it: 32 gives 32 by 16.
    ASSERT_EQ(texture->GetLocalWidth(), 32);
    EXPECT_EQ(texture->GetLocalHeight(), 16);
    EXPECT_FALSE(createPhysicalSkyTexture(nullptr, 32));
}

// A set holding every layer would pass the first check as well; the other two rule that out.
TEST(ZavoviLayers, OneLayerSetHoldsExactlyThatLayer) {
    const RED::LayerSet layers = layerSet(4);
    EXPECT_TRUE(layers.IsLayerIn(4));
    EXPECT_FALSE(layers.IsLayerIn(8));
    EXPECT_FALSE(layers.IsAll());
}

TEST(ZavoviWindow, RenderListCallsOnNoWindowAnswerNothing) {
    EXPECT_EQ(createVRL(nullptr, 10, 10, RED::FMT_RGBA), nullptr);
    EXPECT_EQ(getVRL(nullptr, 1), nullptr);
    EXPECT_FALSE(deleteVRL(nullptr, nullptr));
}

} // namespace
} // namespace quorin::dawn::zavovi
