// Picking in the world: the points it reports and the way the program takes them back into
// document space (inverse of observer matrix x origin for geometries and the ground; the path
// matrix, then the inverse of the origin, for custom shapes).
#include "support/ArtFixture.h"

namespace kittest {
namespace {

constexpr double tolerance = 1e-3;

class ArtPicking : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        origin = worldOrigin();
        // An odd picture: the centre pixel's ray runs along the camera's axis.
        picture = startWorld(65, 49);
        ASSERT_EQ(observer().SetFOV(0.4), RED_OK);
        // Document camera 5 above the cube's centre (2, 3, 0), looking down its -Z.
        ASSERT_EQ(observer().SetViewMatrix(origin * RED::Matrix::Translation({2.0, 3.0, 5.0})), RED_OK);
    }

    // The scene's origin as the program builds it: the tangent frame 10 above the surface with
    // columns (east, up, -north), brought down to 0.001 above the surface.
    RED::Matrix worldOrigin() {
        const RED::Vector3 above(0.0, 0.0, earth().GetRadius() + 10.0);
        RED::Matrix frame;
        EXPECT_EQ(earth().GetTangentAxisSystem(frame, &above._x), RED_OK);
        RED::Matrix placed;
        placed.SetColumn(0, frame.GetColumn(0));
        placed.SetColumn(1, frame.GetColumn(2));
        const RED::Vector4 north = frame.GetColumn(1);
        placed.SetColumn(2, RED::Vector4(-north._x, -north._y, -north._z, 0.0));
        placed.SetColumn(3, frame.GetColumn(3));
        return RED::Matrix::Translation({0.0, 0.0, -9.998999999952503}) * placed;
    }

    // A unit cube definition (its own transform and mesh) placed in the document at (2, 3, 0).
    struct Cube {
        RED::ITransformShape* definition = nullptr;
        RED::IMeshShape* mesh = nullptr;
        RED::IMaterial* material = nullptr;
        Placed placed;
    };
    Cube placeCube() {
        Cube cube;
        cube.definition = makeTransform();
        cube.mesh = makeBox({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
        cube.material = makeDiffuseMaterial(RED::Color(0.7));
        EXPECT_EQ(cube.mesh->SetMaterial(cube.material, state()), RED_OK);
        EXPECT_EQ(cube.definition->AddChild(cube.mesh, RED_SHP_DAG_UPDATE, state()), RED_OK);
        cube.placed = place(cube.definition, origin * RED::Matrix::Translation({2.0, 3.0, 0.0}));
        return cube;
    }

    // A planet-space point taken back into the document as the program does.
    RED::Vector3 toDocument(const RED::Vector3& point) {
        RED::Matrix observerMatrix;
        EXPECT_EQ(observer().GetMatrix(observerMatrix), RED_OK);
        RED::Matrix m = observerMatrix * origin;
        EXPECT_TRUE(m.Invert());
        return m.TransformPoint(point);
    }

    static void expectNear(const RED::Vector3& actual, const RED::Vector3& expected) {
        EXPECT_NEAR(actual._x, expected._x, tolerance);
        EXPECT_NEAR(actual._y, expected._y, tolerance);
        EXPECT_NEAR(actual._z, expected._z, tolerance);
    }

    RED::Matrix origin;
    Picture picture;
};

TEST_F(ArtPicking, TheCentreOfACubeGivesItsFrontFaceInDocumentSpace) {
    const Cube cube = placeCube();
    bool hasPicked = false;
    RED::Vector3 point, normal;
    RED::Object* geometry = nullptr;
    RED::ShapePath path;
    ASSERT_EQ(world().PickGeometry(hasPicked, point, normal, geometry, path, 32, 24), RED_OK);
    ASSERT_TRUE(hasPicked);
    expectNear(toDocument(point), {2.0, 3.0, 0.5});
    // The program reorders the planet normal as (x, z, -y): the document's +Z face.
    expectNear({normal._x, normal._z, -normal._y}, {0.0, 0.0, 1.0});
    EXPECT_EQ(geometry, cube.placed.instance->As<RED::Object>());
    // The path names the shapes the geometry was made from, not the world's copies.
    ASSERT_EQ(path.GetShapes().size(), 2u);
    EXPECT_EQ(path.GetShapes()[0], cube.definition->As<RED::Object>());
    EXPECT_EQ(path.GetShapes()[1], cube.mesh->As<RED::Object>());
    RED::Object* material = nullptr;
    ASSERT_EQ(path.GetShapes()[1]->As<RED::IShape>()->GetMaterial(material), RED_OK);
    EXPECT_EQ(material, cube.material->As<RED::Object>());
}

TEST_F(ArtPicking, APickOffTheAxisLiesOnThePrimaryRayOfItsPixel) {
    placeCube();
    bool hasPicked = false;
    RED::Vector3 point, normal;
    RED::Object* geometry = nullptr;
    RED::ShapePath path;
    ASSERT_EQ(world().PickGeometry(hasPicked, point, normal, geometry, path, 36, 21), RED_OK);
    ASSERT_TRUE(hasPicked);
    RED::Vector3 eye, along;
    ASSERT_EQ(observer().GetPrimaryRay(eye, along, 36, 21), RED_OK);
    RED::Vector3 direction = along - eye;
    direction.Normalize();
    const RED::Vector3 offset = point - eye;
    const RED::Vector3 fromRay = offset - direction * offset.Dot(direction);
    EXPECT_LT(fromRay.GetLength(), tolerance);
    EXPECT_NEAR(toDocument(point)._z, 0.5, tolerance);
}

TEST_F(ArtPicking, TheGroundIsPickedWhereNoGeometryIs) {
    // The document's up is its +Y (the origin turns it into the planet's +Z): a camera 5 above
    // the document's ground at (2, 0), looking down.
    constexpr double quarterTurn = 1.5707963267948966;
    const RED::Matrix camera = RED::Matrix::Translation({2.0, 5.0, 0.0});
    ASSERT_EQ(
        observer().SetViewMatrix(origin * camera * RED::Matrix::Rotation(RED::Vector3::XAXIS, -quarterTurn)),
        RED_OK);
    giveFlatGround(RED::Color(0.5));
    bool hasPicked = true;
    RED::Vector3 point, normal;
    RED::Object* geometry = nullptr;
    RED::ShapePath path;
    ASSERT_EQ(world().PickGeometry(hasPicked, point, normal, geometry, path, 32, 24), RED_OK);
    EXPECT_FALSE(hasPicked);
    EXPECT_EQ(geometry, nullptr);
    ASSERT_EQ(world().Pick(hasPicked, point, 32, 24, true, false, false), RED_OK);
    ASSERT_TRUE(hasPicked);
    // The earth's surface lies 0.001 under the document's ground.
    EXPECT_NEAR(point._z, 0.0, 1e-6);
    expectNear(toDocument(point), {2.0, -0.001, 0.0});
    // The cube, whose centre is 3 above the ground, is nearer: its top face is hit.
    placeCube();
    ASSERT_EQ(world().Pick(hasPicked, point, 32, 24, true, true, false), RED_OK);
    ASSERT_TRUE(hasPicked);
    expectNear(toDocument(point), {2.0, 3.5, 0.0});
    // Looking up, nothing is hit.
    ASSERT_EQ(
        observer().SetViewMatrix(origin * camera * RED::Matrix::Rotation(RED::Vector3::XAXIS, quarterTurn)),
        RED_OK);
    ASSERT_EQ(world().Pick(hasPicked, point, 32, 24, true, false, false), RED_OK);
    EXPECT_FALSE(hasPicked);
}

TEST_F(ArtPicking, CustomShapeHitsComeBackThroughThePathMatrixAndTheOrigin) {
    // As the program hangs its overlays: a root placed at the origin, the gizmo at its document
    // placement under it.
    RED::ITransformShape* root = makeTransform(origin);
    RED::ITransformShape* gizmo = makeTransform(RED::Matrix::Translation({2.0, 3.0, 0.0}));
    RED::IMeshShape* cube = makeBox({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    ASSERT_EQ(gizmo->AddChild(cube, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(root->AddChild(gizmo, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(world().AddCustomShape(root), RED_OK);
    bool hasPicked = false;
    std::vector<RED::ShapePath> shapes;
    ASSERT_EQ(world().PickCustomShapes(hasPicked, shapes, 32, 24), RED_OK);
    ASSERT_TRUE(hasPicked);
    const RED::ShapePath& first = shapes.front();
    EXPECT_EQ(first.GetLeaf(), cube->As<RED::Object>());
    EXPECT_NE(first.GetHitKind(), RED::PK_POINT);
    RED::Matrix pathMatrix;
    ASSERT_EQ(first.GetPathMatrix(pathMatrix), RED_OK);
    const RED::Vector3 inPlanet = pathMatrix.TransformPoint(first.GetHitPoint().XYZ());
    RED::Matrix back = origin;
    ASSERT_TRUE(back.Invert());
    expectNear(back.TransformPoint(inPlanet), {2.0, 3.0, 0.5});
    // The normal likewise, in the leaf's space.
    expectNear(first.GetHitNormal().XYZ(), {0.0, 0.0, 1.0});
    // Nothing under a pixel away from the gizmo.
    ASSERT_EQ(world().PickCustomShapes(hasPicked, shapes, 0, 0), RED_OK);
    EXPECT_FALSE(hasPicked);
    EXPECT_TRUE(shapes.empty());
    ASSERT_EQ(world().RemoveCustomShape(root), RED_OK);
}

TEST_F(ArtPicking, FramePickingGivesWorldPointsThatThePathMatrixInverseTakesIntoTheLeaf) {
    // The window's own picking reports world-space hits: the inverse of the path matrix takes
    // them into the leaf's space, not the document's; the document point is the hit itself
    // (the auxiliary views' root carries no placement).
    Picture aux = makePicture(65, 49, RED::Color::BLACK);
    ASSERT_EQ(aux.viewpoint->SetViewingMatrix(RED::Matrix::Translation({2.0, 3.0, 5.0}), state()), RED_OK);
    ASSERT_EQ(aux.viewpoint->SetFrustumPerspective(0.4, 49.0 / 65.0, state()), RED_OK);
    RED::ITransformShape* root = makeTransform();
    RED::ITransformShape* gizmo = makeTransform(RED::Matrix::Translation({2.0, 3.0, 0.0}));
    RED::IMeshShape* cube = makeBox({-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5});
    ASSERT_EQ(gizmo->AddChild(cube, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(root->AddChild(gizmo, RED_SHP_DAG_UPDATE, state()), RED_OK);
    ASSERT_EQ(aux.viewpoint->AddShape(root, state()), RED_OK);
    std::vector<RED::ShapePath> paths;
    ASSERT_EQ(window().FramePicking(paths, aux.list, 32, 24, nullptr), RED_OK);
    ASSERT_FALSE(paths.empty());
    expectNear(paths.front().GetHitPoint().XYZ(), {2.0, 3.0, 0.5});
    RED::Matrix pathMatrix;
    ASSERT_EQ(paths.front().GetPathMatrix(pathMatrix), RED_OK);
    ASSERT_TRUE(pathMatrix.Invert());
    expectNear(pathMatrix.TransformPoint(paths.front().GetHitPoint().XYZ()), {0.0, 0.0, 0.5});
}

TEST_F(ArtPicking, PixelsOutsideThePictureOrAStoppedWorldAnswerErrors) {
    bool hasPicked = true;
    RED::Vector3 point, normal;
    RED::Object* geometry = nullptr;
    RED::ShapePath path;
    EXPECT_EQ(world().PickGeometry(hasPicked, point, normal, geometry, path, 65, 0), RED_BAD_PARAM);
    EXPECT_FALSE(hasPicked);
    std::vector<RED::ShapePath> shapes;
    EXPECT_EQ(world().PickCustomShapes(hasPicked, shapes, 0, -1), RED_BAD_PARAM);
    ASSERT_EQ(world().Shutdown(), RED_OK);
    EXPECT_EQ(world().Pick(hasPicked, point, 1, 1, true, true, true), RED_WORKFLOW_ERROR);
    RED::Vector3 eye, along;
    EXPECT_EQ(observer().GetPrimaryRay(eye, along, 1, 1), RED_WORKFLOW_ERROR);
}

} // namespace
} // namespace kittest
