// The observer (view matrix, field of view, primary ray) and the earth's frames and sun.
#include "support/ArtFixture.h"

#include <cmath>

namespace kittest {
namespace {

using Observer = ArtFixture;

TEST_F(Observer, PrimaryRaysGoThroughPixelCentresOfTheWorldsPicture) {
    // Half angle pi/4 (tan 1) over 100 x 50 pixels: the vertical half extent is 0.5. The camera
    // at (1, 2, 3) is turned a quarter about Z: its +X looks along the planet's +Y.
    const RED::Matrix view = RED::Matrix::Translation({1.0, 2.0, 3.0}) *
                             RED::Matrix::Rotation(RED::Vector3::ZAXIS, std::acos(-1.0) / 2.0);
    ASSERT_EQ(observer().SetViewMatrix(view), RED_OK);
    ASSERT_EQ(observer().SetFOV(std::atan(1.0)), RED_OK);
    startWorld(100, 50);
    struct Case {
        int x, y;
        double cameraX, cameraY; // the ray in camera space is (cameraX, cameraY, -1)
    };
    const Case cases[] = {
        {0, 0, -0.99, 0.49},   // top-left pixel
        {99, 49, 0.99, -0.49}, // bottom-right pixel
        {50, 25, 0.01, -0.01}, // just past the centre
    };
    for (const Case& c : cases) {
        RED::Vector3 eye, point;
        ASSERT_EQ(observer().GetPrimaryRay(eye, point, c.x, c.y), RED_OK);
        EXPECT_NEAR(eye._x, 1.0, 1e-6);
        EXPECT_NEAR(eye._y, 2.0, 1e-6);
        EXPECT_NEAR(eye._z, 3.0, 1e-6);
        // The quarter turn sends camera (a, b, c) to planet (-b, a, c); the point is one unit on.
        const double length = std::sqrt(c.cameraX * c.cameraX + c.cameraY * c.cameraY + 1.0);
        EXPECT_NEAR(point._x - eye._x, -c.cameraY / length, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(point._y - eye._y, c.cameraX / length, 1e-6) << c.x << ", " << c.y;
        EXPECT_NEAR(point._z - eye._z, -1.0 / length, 1e-6) << c.x << ", " << c.y;
    }
    RED::Vector3 eye, point;
    EXPECT_EQ(observer().GetPrimaryRay(eye, point, 100, 0), RED_BAD_PARAM);
}

TEST_F(Observer, TheViewpointDrawingTheWorldFollowsTheObserver) {
    const RED::Matrix view = RED::Matrix::Translation({4.0, 5.0, 6.0});
    ASSERT_EQ(observer().SetViewMatrix(view), RED_OK);
    ASSERT_EQ(observer().SetFOV(0.25), RED_OK);
    EXPECT_EQ(observer().GetViewpoint(), nullptr);
    startWorld(40, 20);
    ASSERT_EQ(world().Update(true), RED_OK);
    RED::Object* object = observer().GetViewpoint();
    ASSERT_NE(object, nullptr);
    auto* viewpoint = object->As<RED::IViewpoint>();
    ASSERT_NE(viewpoint, nullptr);
    EXPECT_EQ(viewpoint->GetViewingMatrix(), view);
    EXPECT_TRUE(viewpoint->IsPerspective());
    // Its post-processing is the one the program tunes.
    viewpoint->GetPostProcessSettings().SetExposure(2.0);
    EXPECT_EQ(viewpoint->GetPostProcessSettings().GetExposure(), 2.0);
    RED::Matrix matrix = RED::Matrix::Translation({1.0, 1.0, 1.0});
    ASSERT_EQ(observer().GetMatrix(matrix), RED_OK);
    EXPECT_EQ(matrix, RED::Matrix::IDENTITY) << "the world reports planet coordinates";
}

TEST_F(Observer, RefusesAnglesAndMatricesItCannotUse) {
    for (const double halfAngle : {0.0, -0.1, std::acos(-1.0) / 2.0, 2.0, std::nan("")}) {
        EXPECT_EQ(observer().SetFOV(halfAngle), RED_BAD_PARAM) << halfAngle;
    }
    EXPECT_EQ(observer().SetFOV(0.5235987755982988), RED_OK);
    EXPECT_DOUBLE_EQ(observer().GetFOV(), 0.5235987755982988);
    EXPECT_EQ(observer().SetViewMatrix(RED::Matrix::Scaling({1.0, 0.0, 1.0})), RED_BAD_PARAM);
    EXPECT_EQ(observer().SetParentCelestialBody(makeTransform()), RED_INVALID_OBJECT);
    EXPECT_EQ(observer().GetParentCelestialBody(), earth().As<RED::Object>());
}

TEST_F(Observer, TheFlatEarthsTangentFramesAreItsAxesAtThePoint) {
    EXPECT_EQ(earth().GetRadius(), 0.0);
    const RED::Vector3 points[] = {{0.0, 0.0, 10.0}, {-250.0, 1e4, 3.5}, {1.0, 2.0, -3.0}};
    for (const RED::Vector3& at : points) {
        RED::Matrix frame;
        ASSERT_EQ(earth().GetTangentAxisSystem(frame, &at._x), RED_OK);
        EXPECT_EQ(frame.GetColumn(0), RED::Vector4(1.0, 0.0, 0.0, 0.0));
        EXPECT_EQ(frame.GetColumn(1), RED::Vector4(0.0, 1.0, 0.0, 0.0));
        EXPECT_EQ(frame.GetColumn(2), RED::Vector4(0.0, 0.0, 1.0, 0.0));
        EXPECT_NEAR(frame.GetTranslation()._x, at._x, 1e-3);
        EXPECT_NEAR(frame.GetTranslation()._y, at._y, 1e-3);
        EXPECT_NEAR(frame.GetTranslation()._z, at._z, 1e-3);
    }
    RED::Matrix frame;
    EXPECT_EQ(earth().GetTangentAxisSystem(frame, nullptr), RED_BAD_PARAM);
}

TEST_F(Observer, TheSunIsWhereItsInvertedPlacementPutsIt) {
    struct Case {
        RED::Vector3 towardsSun;
    };
    const Case cases[] = {{{0.0, 0.0, 1.0}}, {{0.6, 0.0, 0.8}}, {{-0.48, 0.6, 0.64}}};
    const RED::Matrix origin = RED::Matrix::Translation({0.0, 0.0, 0.001});
    for (const Case& c : cases) {
        // As the program builds it: origin x (the sun's position far along the direction), inverted.
        RED::Matrix placement = origin * RED::Matrix::Translation(c.towardsSun * earth().GetSunDistance());
        ASSERT_TRUE(placement.Invert());
        ASSERT_EQ(earth().SetSunMatrix(placement), RED_OK);
        const RED::Vector3 direction = earth().GetSunDirection();
        EXPECT_NEAR(direction._x, c.towardsSun._x, 1e-5);
        EXPECT_NEAR(direction._y, c.towardsSun._y, 1e-5);
        EXPECT_NEAR(direction._z, c.towardsSun._z, 1e-5);
    }
    EXPECT_EQ(earth().SetSunMatrix(RED::Matrix::IDENTITY), RED_BAD_PARAM) << "a sun at the origin";
    ASSERT_EQ(earth().SetSunMatrix(RED::Matrix::Translation({0.0, 0.0, -1.0})), RED_OK);
}

} // namespace
} // namespace kittest
