// Frame picking: the shape paths under a pixel of a render list.
#include "support/KitFixture.h"

namespace kittest {
namespace {

// A 2 x 2 x 2 cube centred at (1, 2, 0) (a transform places it), seen from (1, 2, 10) looking down.
class Picking : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        picture = makePicture(64, 48, RED::Color::BLACK);
        ASSERT_EQ(picture.viewpoint->SetViewingMatrix(RED::Matrix::Translation({1.0, 2.0, 10.0}), state()),
                  RED_OK);
        ASSERT_EQ(picture.viewpoint->SetFrustumPerspective(0.4, 48.0 / 64.0, state()), RED_OK);
        root = makeTransform(RED::Matrix::Scaling({1.0, 1.0, 1.0}));
        placement = makeTransform(RED::Matrix::Translation({1.0, 2.0, 0.0}));
        cube = makeBox({-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0});
        RED::LayerSet scene;
        scene.AddLayer(sceneLayer);
        ASSERT_EQ(cube->ApplyLayerSet(&scene, state()), RED_OK);
        ASSERT_EQ(placement->AddChild(cube, RED_SHP_DAG_UPDATE, state()), RED_OK);
        ASSERT_EQ(root->AddChild(placement, RED_SHP_DAG_UPDATE, state()), RED_OK);
        ASSERT_EQ(picture.viewpoint->AddShape(root, state()), RED_OK);
    }

    std::vector<RED::ShapePath> pick(int x, int y, const RED::LayerSet* layers) {
        std::vector<RED::ShapePath> paths;
        EXPECT_EQ(window().FramePicking(paths, picture.list, x, y, layers), RED_OK);
        return paths;
    }

    Picture picture;
    RED::ITransformShape* root = nullptr;
    RED::ITransformShape* placement = nullptr;
    RED::IMeshShape* cube = nullptr;
};

TEST_F(Picking, TheCentreOfACubeGivesItsFrontFaceAndPath) {
    const std::vector<RED::ShapePath> paths = pick(32, 24, nullptr);
    ASSERT_FALSE(paths.empty());
    const RED::ShapePath& first = paths.front();
    const std::vector<RED::Object*> expected{root->As<RED::Object>(), placement->As<RED::Object>(),
                                             cube->As<RED::Object>()};
    EXPECT_EQ(first.GetShapes(), expected);
    EXPECT_EQ(first.GetHitKind(), RED::PK_TRIANGLE);
    // The pixel centre is half a pixel off the axis: the hit is on the top face, near (1, 2, 1).
    EXPECT_NEAR(first.GetHitPoint()._z, 1.0, 1e-4);
    EXPECT_NEAR(first.GetHitPoint()._x, 1.0, 0.1);
    EXPECT_NEAR(first.GetHitPoint()._y, 2.0, 0.1);
    EXPECT_NEAR(first.GetHitNormal()._z, 1.0, 1e-5);
    EXPECT_NEAR(first.GetDistance(), 9.0, 0.01);
    RED::Matrix matrix;
    ASSERT_EQ(first.GetPathMatrix(matrix), RED_OK);
    EXPECT_EQ(matrix.GetTranslation(), RED::Vector3(1.0, 2.0, 0.0));
    // The path matrix takes the hit back into the cube's own space: on its top face.
    ASSERT_TRUE(matrix.Invert());
    EXPECT_NEAR(matrix.TransformPoint(first.GetHitPoint().XYZ())._z, 1.0, 1e-4);
    // The ray leaves through the bottom face, which is not a front face and is not reported.
    EXPECT_EQ(paths.size(), 1u);
}

TEST_F(Picking, LayersRestrictWhatIsPicked) {
    RED::LayerSet gizmos;
    gizmos.AddLayer(gizmoLayer);
    EXPECT_TRUE(pick(32, 24, &gizmos).empty());
    RED::LayerSet scene;
    scene.AddLayer(sceneLayer);
    EXPECT_EQ(pick(32, 24, &scene).size(), 1u);
}

TEST_F(Picking, MissesAndPixelsOutsideTheListGiveNothing) {
    EXPECT_TRUE(pick(1, 1, nullptr).empty());
    std::vector<RED::ShapePath> paths;
    EXPECT_EQ(window().FramePicking(paths, picture.list, 64, 0, nullptr), RED_BAD_PARAM);
    EXPECT_EQ(window().FramePicking(paths, picture.list, 0, 48, nullptr), RED_BAD_PARAM);
    EXPECT_TRUE(paths.empty());
}

TEST_F(Picking, LinesArePickedNearTheirPixels) {
    auto* line = make<RED::ILineShape>(RED::CID_LineShape);
    const float points[] = {-5.0f, 0.0f, 3.0f, 5.0f, 0.0f, 3.0f}; // above the cube, along x through y = 0
    const int segment[] = {0, 1};
    ASSERT_EQ(line->SetArray(RED::MCL_VERTEX, points, 2, 3, RED::MFT_FLOAT, state()), RED_OK);
    ASSERT_EQ(line->AddSegments(segment, 1, state()), RED_OK);
    ASSERT_EQ(placement->AddChild(line, RED_SHP_DAG_UPDATE, state()), RED_OK);
    const std::vector<RED::ShapePath> paths = pick(32, 24, nullptr);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].GetLeaf(), line->As<RED::Object>()) << "the line is nearer than the cube";
    EXPECT_EQ(paths[0].GetHitKind(), RED::PK_LINE);
    EXPECT_NEAR(paths[0].GetHitPoint()._z, 3.0, 1e-4);
    EXPECT_EQ(paths[1].GetLeaf(), cube->As<RED::Object>());
}

} // namespace
} // namespace kittest
