/*
 * Checks the constructors that blend two transforms, and the conversion of points, directions and
 * rotations between the world and a transform's frame. The blend tests compare local values as
 * well as the matrix derived from them, since a blended transform must be usable without a further
 * update. Expected values are worked out by hand and mostly compared within a small tolerance.
 */
#include "api/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <limits>

namespace quorin::dawn {
namespace {

constexpr float kTolerance = 1e-4f;

void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << "z";
}

// The matrix is updated last because it is computed from the values set before it.
TargetedTransform targeted(const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale,
                           float distance) {
    TargetedTransform transform;
    transform.setPosition(position);
    transform.setRotation(degrees);
    transform.setScale(scale);
    transform.setTargetDistance(distance);
    transform.updateMatrix();
    return transform;
}

const TargetedTransform kFrom = targeted({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 2.0f);
// Both ends turn about y at most, so the halfway rotation is exactly 30 degrees and can be read
// back as a single angle.
const TargetedTransform kTo = targeted({4.0f, -2.0f, 8.0f}, {0.0f, 60.0f, 0.0f}, {3.0f, 1.0f, 2.0f}, 6.0f);

TEST(TransformBlend, HalfwayBlendsEveryLocalValueAndComputesTheMatrix) {
    const TargetedTransform half(kFrom, kTo, 0.5);

    expectNear(half.Transform::position(), {2.0f, -1.0f, 4.0f});
    expectNear(half.rotation(), {0.0f, 30.0f, 0.0f});
    expectNear(half.scale(), {2.0f, 1.0f, 1.5f});
    EXPECT_FLOAT_EQ(half.targetDistance(), 4.0f);
    expectNear(half.worldPosition(), {2.0f, -1.0f, 4.0f});
    // The axis carries the scale: a 30 degree turn about y takes x to (cos 30, 0, -0.5), and the
    // blended x scale (1 + 3) / 2 = 2 doubles it.
    expectNear(half.axisX(), 2.0f * glm::vec3(std::cos(glm::radians(30.0f)), 0.0f, -0.5f));
}

struct ClampCase {
    double t;
    double clampedTo;
};

TEST(TransformBlend, TheBlendFactorIsClampedToTheEnds) {
    // NaN has to be covered separately, as every ordering comparison with it is false; it must end
    // up at the start, 0.
    const ClampCase cases[] = {{2.0, 1.0}, {-1.0, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0}};
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(c.t);
        const TargetedTransform blended(kFrom, kTo, c.t);
        const TargetedTransform atEnd(kFrom, kTo, c.clampedTo);
        EXPECT_EQ(blended, atEnd);
        EXPECT_EQ(blended.matrix(), atEnd.matrix());
    }
    // The loop only compares blends with each other, so this ties the lower end to the actual
    // values of kFrom.
    const TargetedTransform start(kFrom, kTo, -1.0);
    expectNear(start.Transform::position(), kFrom.Transform::position());
    expectNear(start.rotation(), kFrom.rotation());
    EXPECT_EQ(start.targetDistance(), kFrom.targetDistance());
}

TEST(TransformBlend, APlainTransformBlendsWithoutAParent) {
    // Neither input gets an updateMatrix call, so the blend has to work from their local values
    // and compute its own matrix.
    Transform from;
    Transform to;
    to.setPosition({10.0f, 0.0f, 0.0f});
    to.setRotation({0.0f, 0.0f, 90.0f});

    const Transform quarter(from, to, 0.25);

    expectNear(quarter.position(), {2.5f, 0.0f, 0.0f});
    // The normalised blend of the identity and a quarter turn at 1/4 is not a linear
    // interpolation of the angle: tan(a/2) = (sin 45 / 4) / (3/4 + cos 45 / 4).
    const float half = std::atan((std::sqrt(0.5f) / 4.0f) / (0.75f + std::sqrt(0.5f) / 4.0f));
    // The half angle is about 10.8 degrees, giving 21.6 degrees where linear interpolation would
    // give 22.5.
    expectNear(quarter.rotation(), {0.0f, 0.0f, glm::degrees(2.0f * half)});
    expectNear(quarter.worldPosition(), {2.5f, 0.0f, 0.0f});
}

// A parent at (1, 2, 3) turned a quarter about y: its x axis points along world -z.
TEST(TransformFrames, PointsAndDirectionsGoBetweenTheWorldAndTheFrame) {
    Transform frame;
    frame.setPosition({1.0f, 2.0f, 3.0f});
    frame.setRotation({0.0f, 90.0f, 0.0f});
    frame.setScale({2.0f, 2.0f, 2.0f});
    frame.updateMatrix(nullptr);

    // The offset from the frame's origin is (0, 0, -2), which lies along its x axis; the scale of
    // 2 brings it to 1.
    expectNear(frame.toLocalPoint({1.0f, 2.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
    // Directions are only turned: the results keep length 1 despite the scale of 2, and the
    // frame's position plays no part.
    expectNear(frame.toWorldDirection({0.0f, 0.0f, -1.0f}), {-1.0f, 0.0f, 0.0f});
    expectNear(frame.toWorldDirection({1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, -1.0f});

    // The frame's own quarter turn is the left factor, so taking it off must leave the 30 degrees
    // about x.
    const glm::quat worldTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)) *
                                glm::angleAxis(glm::radians(30.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat local = frame.toLocalRotation(worldTurn);
    // A quaternion and its negative are the same orientation, hence the absolute value.
    EXPECT_NEAR(std::abs(glm::dot(local, glm::angleAxis(glm::radians(30.0f), glm::vec3(1.0f, 0.0f, 0.0f)))),
                1.0f, kTolerance);
}

} // namespace
} // namespace quorin::dawn
