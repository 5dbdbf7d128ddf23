/*
 * Exercises the helpers that sit between glm, the kit's shape graph and image files. The
 * conversion tests compare plain values and need no fixture. The shape and image tests run under
 * one that compares the number of live kit objects before and after, so whatever a test creates
 * must be released when its body ends. Failures are told apart by the captured log: a null or
 * wrong node stops at the helper's own axiom, while a bad index or path gets as far as the kit and
 * is logged as a failed call.
 */
#include "support/RenderSupport.h"

#include "support/TempDir.h"

#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <glm/gtc/matrix_transform.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace quorin::dawn::zavovi {
namespace {

using test::LogCapture;

TEST(RedHelpersConversion, MatrixSurvivesTheRoundTripAndActsAlike) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(1.0f, -2.0f, 3.5f));
    m = glm::rotate(m, 0.7f, glm::vec3(0.3f, 1.0f, -0.2f));
    m = glm::scale(m, glm::vec3(2.0f, 0.5f, 1.5f));
    const RED::Matrix kit = toMatrix(m);
    EXPECT_EQ(toGlm(kit), m);
    const glm::vec4 p(0.25f, -1.0f, 4.0f, 1.0f);
    const glm::vec4 expected = m * p;
    // The round trip alone would also pass if both directions transposed the matrix. Applying the
    // kit matrix to a point and comparing with glm's result rules that out.
    const RED::Vector4 actual = kit * RED::Vector4(p.x, p.y, p.z, p.w);
    EXPECT_NEAR(actual._x, expected.x, 1e-5);
    EXPECT_NEAR(actual._y, expected.y, 1e-5);
    EXPECT_NEAR(actual._z, expected.z, 1e-5);
}

TEST(RedHelpersConversion, StoredColoursAreGammaDecodedAndOpaque) {
    struct Case {
        RED::Color stored;
        float expected;
    };
    // Alpha goes in as 0.3, 1.0 and 0.0 and has to come out as 1 each time. The middle grey
    // follows a power of 2.2: 0.5 becomes about 0.2176.
    const Case cases[] = {
        {RED::Color(1.0, 1.0, 1.0, 0.3), 1.0f},
        {RED::Color(0.5, 0.5, 0.5, 1.0), 0.2176376f},
        {RED::Color(0.0, 0.0, 0.0, 0.0), 0.0f},
    };
    for (const Case& c : cases) {
        const RED::Color linear = toLinearColor(c.stored);
        EXPECT_NEAR(linear.R, c.expected, 1e-6);
        EXPECT_NEAR(linear.G, c.expected, 1e-6);
        EXPECT_NEAR(linear.B, c.expected, 1e-6);
        EXPECT_EQ(linear.A, 1.0f);
    }
    // toColor copies components without decoding them, so 0.5 stays 0.5. A vec3 gains an alpha of
    // 1, while a vec4 keeps its own.
    EXPECT_EQ(toColor(glm::vec3(0.25f, 0.5f, 0.75f)), RED::Color(0.25, 0.5, 0.75, 1.0));
    EXPECT_EQ(toColor(glm::vec4(0.25f, 0.5f, 0.75f, 0.5f)), RED::Color(0.25, 0.5, 0.75, 0.5));
    EXPECT_EQ(toFloat3(glm::dvec3(1.5, -2.25, 1e-3)), glm::vec3(1.5f, -2.25f, 1e-3f));
}

TEST(RedHelpersConversion, TextureMatrixOfNeutralSettingsFlattensOnlyZ) {
    const glm::mat4 m = toGlm(textureMatrix({0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}));
    glm::mat4 expected(1.0f);
    // The scale has only two components, and the matrix carries 0 instead of 1 on the z diagonal.
    expected[2][2] = 0.0f;
    EXPECT_EQ(m, expected);
}

TEST(RedHelpersConversion, TextureMatrixScalesItsOffset) {
    const glm::mat4 m = toGlm(textureMatrix({0.5f, 0.25f}, {0.0f, 0.0f, 90.0f}, {2.0f, 4.0f}));
    // The offset is scaled: (0.5 x 2, 0.25 x 4).
    EXPECT_NEAR(m[3][0], 1.0f, 1e-6);
    // glm indexes by column, so m[3] is the translation. The quarter turn leaves the offset alone:
    // turned as well, (1, 1) would become (-1, 1).
    EXPECT_NEAR(m[3][1], 1.0f, 1e-6);
    // A quarter turn about z sends u onto v, scaled by 2.
    EXPECT_NEAR(m[0][0], 0.0f, 1e-6);
    // Scaling comes before the turn: u is stretched by its own 2 and then lands on v. In the other
    // order it would pick up v's factor and give 4.
    EXPECT_NEAR(m[0][1], 2.0f, 1e-6);
}

class RedHelpersShapes : public ::testing::Test {
protected:
    void SetUp() override {
        // Asked for before counting, so that anything the manager creates on first use is already
        // in the starting number.
        ASSERT_NE(ResourceManager::instance(), nullptr);
        m_liveBefore = RED::Factory::GetLiveObjectsCount();
    }
    // Runs after the test body, whose local pointers have released their objects by then.
    void TearDown() override { EXPECT_EQ(RED::Factory::GetLiveObjectsCount(), m_liveBefore); }

private:
    std::size_t m_liveBefore = 0;
};

TEST_F(RedHelpersShapes, WalksChildrenAndParentsOfTheShapeGraph) {
    KitPtr<RED::ITransformShape> root = REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    KitPtr<RED::ITransformShape> other = REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    KitPtr<RED::ITransformShape> shared = REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    KitPtr<RED::ITransformShape> leaf = REDFactory::create<RED::ITransformShape>(RED::CID_TransformShape);
    const RED::State state = ResourceManager::state();
    ASSERT_EQ(root->AddChild(shared, RED_SHP_DAG_UPDATE, state), RED_OK);
    ASSERT_EQ(root->AddChild(leaf, RED_SHP_DAG_UPDATE, state), RED_OK);
    // Gives the shared node a second parent. Parents are numbered in the order they were added, so
    // root is 0 and other is 1.
    ASSERT_EQ(other->AddChild(shared, RED_SHP_DAG_UPDATE, state), RED_OK);

    EXPECT_EQ(childrenCount(root.get()), 2);
    EXPECT_EQ(child(root.get(), 0), static_cast<RED::Object*>(shared.get()));
    EXPECT_EQ(child(root.get(), 1), static_cast<RED::Object*>(leaf.get()));
    EXPECT_EQ(childrenCount(leaf.get()), 0);
    EXPECT_EQ(parentsCount(shared.get()), 2);
    EXPECT_EQ(parent(shared.get(), 1), static_cast<RED::Object*>(other.get()));
    EXPECT_EQ(parentsCount(root.get()), 0);

    LogCapture log;
    EXPECT_EQ(child(root.get(), 5), nullptr) << "an index past the end is a failed kit call";
    EXPECT_EQ(log.count("REDsdk verification failed shape->GetChild(object, index, state)"), 1) << log.text();
}

TEST_F(RedHelpersShapes, NullOrNonShapeNodesFailTheirAxiomWithoutAskingTheKit) {
    MaterialPtr material = createMaterial();
    ASSERT_TRUE(material);
    struct Case {
        RED::Object* node;
        const char* axiom;
    };
    // The material is a valid kit object but not a shape, so it passes the first axiom and fails
    // the second. Four helpers are called per node, hence four messages.
    const Case cases[] = {{nullptr, "Failed axiom: node"},
                          {material.get(), "Failed axiom: node->As<RED::IShape>()"}};
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(childrenCount(c.node), 0);
        EXPECT_EQ(parentsCount(c.node), 0);
        EXPECT_EQ(child(c.node, 0), nullptr);
        EXPECT_EQ(parent(c.node, 0), nullptr);
        EXPECT_EQ(log.count(c.axiom), 4) << log.text();
        EXPECT_EQ(log.count("REDsdk verification failed"), 0);
    }
}

TEST_F(RedHelpersShapes, SavedImageReadsBackWithItsPixels) {
    const test::TempDir dir;
    ImagePtr image = createImage2D();
    ASSERT_TRUE(image);
    // Four RGBA pixels, 2 x 2 x 4 = 16 bytes. PNG is lossless, so the bytes read back can be
    // compared exactly.
    const std::vector<unsigned char> pixels = {255, 0, 0,   255, 0,  255, 0,  255,
                                               0,   0, 255, 255, 10, 20,  30, 255};
    ASSERT_EQ(image->SetLocalPixels(pixels.data(), RED::FMT_RGBA, 2, 2, ResourceManager::state()), RED_OK);
    const std::string path = (dir.path() / "render.png").string();
    ASSERT_TRUE(saveImage(image, RED::String(path)));

    ImagePtr loaded = createImage2D();
    ASSERT_EQ(RED::ImageTools::Load(loaded, RED::String(path), RED::FMT_RGBA, true, true, RED::TGT_TEX_2D,
                                    ResourceManager::state()),
              RED_OK);
    ASSERT_EQ(loaded->GetLocalWidth(), 2);
    const unsigned char* back = loaded->GetLocalPixels();
    EXPECT_EQ(std::vector<unsigned char>(back, back + pixels.size()), pixels);

    LogCapture log;
    // The folder in this path is never created, so the save fails; the helper has to return false
    // and log the failure once.
    EXPECT_FALSE(saveImage(image, RED::String((dir.path() / "missing" / "render.png").string())));
    EXPECT_EQ(log.count("RED::ImageTools::Save"), 1);
}

} // namespace
} // namespace quorin::dawn::zavovi
