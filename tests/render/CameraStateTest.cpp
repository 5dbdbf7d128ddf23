/*
 * Checks interpolate() on perspective states, orthographic states and bare transforms, using end
 * points built by placed(). A factor of 0 or less gives the first state and exactly 1 an equal
 * copy of the second. Between them numbers blend linearly and the rotation turns along the shorter
 * arc, with the world rotation kept in step.
 */
#include "render/CameraState.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

namespace quorin::dawn {
namespace {

// Takes the rotation as angles in degrees. updateMatrix() runs after the setters, so the matrix
// and world rotation that the tests read belong to the values just set.
TargetedTransform placed(const glm::vec3& position, const glm::vec3& rotation, float targetDistance) {
    TargetedTransform transform;
    transform.setPosition(position);
    transform.setRotation(rotation);
    transform.setScale({1.0f, 2.0f, 1.0f});
    transform.setTargetDistance(targetDistance);
    transform.updateMatrix();
    return transform;
}

class CameraInterpolation : public ::testing::Test {
protected:
    // After the transform come fov, sun (elevation, azimuth), ratio and exposure.
    CameraState from{placed({0, 0, 0}, {0, 0, 0}, 1.0f), 40.0, SunPosition{10.0, 20.0}, 1.0, 1.0};
    CameraState to{placed({10, 4, -2}, {0, 90, 0}, 5.0f), 80.0, SunPosition{50.0, 120.0}, 2.0, 3.0};
};

TEST_F(CameraInterpolation, DefaultsAreThoseOfAFreshView) {
    const CameraState camera;
    EXPECT_EQ(camera.fov, 60.0);
    EXPECT_EQ(camera.sun.elevation, 45.0);
    EXPECT_EQ(camera.sun.azimuth, 0.0);
    EXPECT_EQ(camera.ratio, 1.0);
    EXPECT_EQ(camera.exposure, 1.0);
    EXPECT_EQ(camera.transform.targetDistance(), 1.0f);
    const OrthoCameraState ortho;
    EXPECT_EQ(ortho.sizeX, 5.0);
    EXPECT_EQ(ortho.sizeY, 5.0);
    EXPECT_EQ(ortho.near, 0.0);
    EXPECT_EQ(ortho.far, 10000.0);
}

TEST_F(CameraInterpolation, StartsAtFromAndEndsOnAnExactCopyOfTo) {
    EXPECT_EQ(interpolate(from, to, 0.0), from);
    EXPECT_EQ(interpolate(from, to, -3.0), from);
    // The comparisons below allow no tolerance, so an end state carrying rounding from a blend
    // would fail.
    const CameraState end = interpolate(from, to, 1.0);
    EXPECT_EQ(end, to);
    EXPECT_EQ(end.transform.matrix(), to.transform.matrix());
}

TEST_F(CameraInterpolation, BlendsEveryValueHalfWay) {
    // Each expected value is a midpoint: fov (40 + 80) / 2 = 60, azimuth (20 + 120) / 2 = 70,
    // target distance (1 + 5) / 2 = 3.
    const CameraState half = interpolate(from, to, 0.5);
    EXPECT_DOUBLE_EQ(half.fov, 60.0);
    EXPECT_DOUBLE_EQ(half.ratio, 1.5);
    EXPECT_DOUBLE_EQ(half.exposure, 2.0);
    EXPECT_NEAR(half.sun.elevation, 30.0, 1e-9);
    EXPECT_NEAR(half.sun.azimuth, 70.0, 1e-9);
    EXPECT_EQ(half.transform.Transform::position(), glm::vec3(5.0f, 2.0f, -1.0f));
    EXPECT_FLOAT_EQ(half.transform.targetDistance(), 3.0f);
    // Half of a quarter turn about y, recomputed into the world matrix.
    EXPECT_NEAR(half.transform.Transform::rotation().y, 45.0f, 1e-4);
    const glm::quat expected = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, hence the absolute value; a dot product
    // of 1 means equal.
    EXPECT_NEAR(glm::abs(glm::dot(half.transform.worldRotation(), expected)), 1.0f, 1e-5);
}

TEST_F(CameraInterpolation, BeyondOneIsClampedButTheTransformIsStillInterpolated) {
    // Without the clamp fov would reach 40 + 1.5 * 40 = 100 instead of 80.
    const CameraState beyond = interpolate(from, to, 1.5);
    EXPECT_EQ(beyond.fov, to.fov);
    EXPECT_EQ(beyond.ratio, to.ratio);
    EXPECT_EQ(beyond.exposure, to.exposure);
    EXPECT_TRUE(beyond.sun == to.sun);
    EXPECT_EQ(beyond.transform.Transform::position(), to.transform.Transform::position());
    EXPECT_NEAR(beyond.transform.Transform::rotation().y, 90.0f, 1e-3);
}

TEST_F(CameraInterpolation, OrthographicStatesBlendSizesAndClipRange) {
    const OrthoCameraState a(placed({0, 0, 0}, {0, 0, 0}, 1.0f), 4.0, 2.0, 0.0, 100.0);
    const OrthoCameraState b(placed({0, 10, 0}, {-90, 0, 0}, 1.0f), 8.0, 6.0, 10.0, 300.0);
    // A quarter of the way, sizeX is 4 + 0.25 * 4 = 5 and far is 100 + 0.25 * 200 = 150.
    const OrthoCameraState quarter = interpolate(a, b, 0.25);
    EXPECT_DOUBLE_EQ(quarter.sizeX, 5.0);
    EXPECT_DOUBLE_EQ(quarter.sizeY, 3.0);
    EXPECT_DOUBLE_EQ(quarter.near, 2.5);
    EXPECT_DOUBLE_EQ(quarter.far, 150.0);
    EXPECT_EQ(quarter.transform.Transform::position(), glm::vec3(0.0f, 2.5f, 0.0f));
    EXPECT_EQ(interpolate(a, b, 1.0), b);
    EXPECT_EQ(interpolate(a, b, 0.0), a);
}

TEST_F(CameraInterpolation, RotationTakesTheShorterWay) {
    // 170 and -170 degrees lie 20 apart across 180, so half way is 180; averaging the angles would
    // give 0, facing the opposite way.
    const TargetedTransform a = placed({0, 0, 0}, {0, 170, 0}, 1.0f);
    const TargetedTransform b = placed({0, 0, 0}, {0, -170, 0}, 1.0f);
    const TargetedTransform half = interpolate(a, b, 0.5);
    const glm::quat expected = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(glm::abs(glm::dot(half.worldRotation(), expected)), 1.0f, 1e-4);
}

} // namespace
} // namespace quorin::dawn
