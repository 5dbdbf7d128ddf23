#include "api/TransformModifier.h"
#include "api/Transform.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <numbers>

namespace quorin::dawn {
namespace {

constexpr float kQuarterTurn = std::numbers::pi_v<float> / 2.0f;
constexpr float kEighthTurn = std::numbers::pi_v<float> / 4.0f;
constexpr float kSixthTurn = std::numbers::pi_v<float> / 3.0f;
constexpr float kSin45 = std::numbers::sqrt2_v<float> / 2.0f;
constexpr float kSin60 = std::numbers::sqrt3_v<float> / 2.0f;
constexpr float kModifierTolerance = 1e-5f;

const glm::vec3 kX{1.0f, 0.0f, 0.0f};
const glm::vec3 kY{0.0f, 1.0f, 0.0f};
const glm::vec3 kZ{0.0f, 0.0f, 1.0f};

void expectModifiedNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kModifierTolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, kModifierTolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, kModifierTolerance) << "z";
}

// Orientations are equal up to the sign of the quaternion.
void expectSameOrientation(const glm::quat& actual, const glm::quat& expected) {
    EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, kModifierTolerance)
        << "actual " << actual.w << " " << actual.x << " " << actual.y << " " << actual.z;
}

glm::quat quarterTurnAbout(const glm::vec3& axis) {
    return glm::angleAxis(kQuarterTurn, axis);
}

Transform placedTransform(const glm::vec3& position, const glm::vec3& degrees, const glm::vec3& scale,
                          const Transform* parent = nullptr) {
    Transform transform;
    transform.setPosition(position);
    transform.setRotation(degrees);
    transform.setScale(scale);
    transform.updateMatrix(parent);
    return transform;
}

// A parent at (5, 0, 0), turned a quarter about z and stretched twice along its own x axis.
Transform stretchedParent() {
    return placedTransform({5.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}, {2.0f, 1.0f, 1.0f});
}

TEST(TransformModifier, AModifierThatMovesNothingRecomputesNothing) {
    Transform transform = placedTransform({1.0f, 2.0f, 3.0f}, {}, glm::vec3(1.0f));
    transform.setPosition({7.0f, 7.0f, 7.0f});

    { const TransformModifier modifier(transform, nullptr); }

    EXPECT_EQ(transform.worldPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
}

TEST(TransformModifier, MovesAreRecomputedOnceAtTheFirstQueryOrAtTheEnd) {
    Transform transform;
    {
        TransformModifier modifier(transform, nullptr);
        modifier.rotate(kZ, kQuarterTurn, TransformSpace::Local);
        modifier.rotate(kZ, kQuarterTurn, TransformSpace::Local);
        EXPECT_EQ(transform.matrix(), glm::mat4(1.0f)) << "recomputed before it was needed";
        expectModifiedNear(modifier.axisX(), -kX);
        modifier.translate({2.0f, 0.0f, 0.0f}, TransformSpace::Local);
        expectModifiedNear(modifier.position(), {-2.0f, 0.0f, 0.0f});
        modifier.translate({0.0f, 3.0f, 0.0f}, TransformSpace::World);
    }
    expectModifiedNear(transform.worldPosition(), {-2.0f, 3.0f, 0.0f});
}

TEST(TransformModifier, ALocalMoveForwardOfATransformTurnedAboutYGoesAlongWorldMinusX) {
    Transform transform = placedTransform({1.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, {3.0f, 3.0f, 3.0f});
    TransformModifier modifier(transform, nullptr);

    modifier.translate({0.0f, 0.0f, -1.0f}, TransformSpace::Local);

    expectModifiedNear(modifier.position(), {0.0f, 0.0f, 0.0f});
}

TEST(TransformModifier, ALocalMoveFollowsATurnMadeJustBefore) {
    Transform transform;
    TransformModifier modifier(transform, nullptr);

    modifier.rotate(kY, kSixthTurn, TransformSpace::World);
    modifier.translate({0.0f, 0.0f, -1.0f}, TransformSpace::Local);

    expectModifiedNear(modifier.position(), {-kSin60, 0.0f, -0.5f});
}

TEST(TransformModifier, AWorldMoveUnderAStretchedParentLandsOnTheWorldPoint) {
    const Transform parent = stretchedParent();
    Transform child = placedTransform({1.0f, 0.0f, 0.0f}, {}, glm::vec3(1.0f), &parent);
    expectModifiedNear(child.worldPosition(), {5.0f, 2.0f, 0.0f});
    TransformModifier modifier(child, &parent);

    modifier.translate({0.0f, 1.0f, 0.0f}, TransformSpace::World);

    expectModifiedNear(modifier.position(), {5.0f, 3.0f, 0.0f});
    expectModifiedNear(child.position(), {1.5f, 0.0f, 0.0f});
}

// An eighth turn about x, about the world's x axis or about the transform's own, with the axis z
// of the result worked out by hand.
struct TurnCase {
    const char* name;
    TransformSpace space;
    glm::vec3 axisZ;
};

// Starts turned 60 degrees about y, its z axis at (sin 60, 0, cos 60).
TEST(TransformModifier, WorldTurnsUseTheWorldsAxesAndLocalTurnsItsOwn) {
    const TurnCase cases[] = {
        // Rx(45) * Ry(60): Rx(45) turns (sin 60, 0, 1/2) to (sin 60, -sin 45 / 2, cos 45 / 2).
        {"world", TransformSpace::World, {kSin60, -kSin45 * 0.5f, kSin45 * 0.5f}},
        // Ry(60) * Rx(45): Rx(45) turns z to (0, -sin 45, cos 45); Ry(60) then to
        // (cos 45 sin 60, -sin 45, cos 45 / 2).
        {"local", TransformSpace::Local, {kSin45 * kSin60, -kSin45, kSin45 * 0.5f}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform transform = placedTransform({4.0f, 5.0f, 6.0f}, {0.0f, 60.0f, 0.0f}, glm::vec3(1.0f));
        TransformModifier modifier(transform, nullptr);

        modifier.rotate(kX, kEighthTurn, c.space);

        expectModifiedNear(modifier.axisZ(), c.axisZ);
        expectModifiedNear(modifier.position(), {4.0f, 5.0f, 6.0f});
    }
}

// The parent is turned a quarter about z; the child is not turned itself.
TEST(TransformModifier, TurnsUnderATurnedParentKeepTheirSpace) {
    const Transform parent = placedTransform({}, {0.0f, 0.0f, 90.0f}, glm::vec3(1.0f));
    const TurnCase cases[] = {
        // Rx(45) * Rz(90): Rz(90) leaves z alone, Rx(45) turns it to (0, -sin 45, cos 45).
        {"world", TransformSpace::World, {0.0f, -kSin45, kSin45}},
        // Rz(90) * Rx(45): Rx(45) turns z to (0, -sin 45, cos 45), Rz(90) to (sin 45, 0, cos 45).
        {"local", TransformSpace::Local, {kSin45, 0.0f, kSin45}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        Transform child = placedTransform({}, {}, glm::vec3(1.0f), &parent);
        TransformModifier modifier(child, &parent);

        modifier.rotate(kX, kEighthTurn, c.space);

        expectModifiedNear(modifier.axisZ(), c.axisZ);
    }
}

TEST(TransformModifier, AZeroQuaternionGivesTheIdentityOrientation) {
    for (const TransformSpace space : {TransformSpace::Local, TransformSpace::World}) {
        Transform transform = placedTransform({}, {10.0f, 20.0f, 30.0f}, glm::vec3(1.0f));
        TransformModifier modifier(transform, nullptr);

        modifier.rotate(glm::quat(0.0f, 0.0f, 0.0f, 0.0f), space);

        EXPECT_EQ(transform.rotation(), glm::vec3(0.0f));
    }
}

TEST(TransformModifier, AnOrbitTurnsThePositionAndTheOrientationAboutThePivot) {
    Transform transform = placedTransform({3.0f, 0.0f, 0.0f}, {}, glm::vec3(1.0f));
    TransformModifier modifier(transform, nullptr);

    modifier.rotateAround({1.0f, 0.0f, 0.0f}, kZ, kQuarterTurn);

    expectModifiedNear(modifier.position(), {1.0f, 2.0f, 0.0f});
    expectModifiedNear(modifier.axisX(), kY);
    expectModifiedNear(transform.rotation(), {0.0f, 0.0f, 90.0f});
}

TEST(TransformModifier, AnOrbitAboutItsOwnPositionOnlyTurnsIt) {
    Transform transform = placedTransform({2.0f, 3.0f, 4.0f}, {}, glm::vec3(1.0f));
    TransformModifier modifier(transform, nullptr);

    modifier.rotateAround({2.0f, 3.0f, 4.0f}, kZ, kQuarterTurn);

    expectModifiedNear(modifier.position(), {2.0f, 3.0f, 4.0f});
    expectModifiedNear(modifier.axisX(), kY);
}

// The parent stands at (5, 0, 0), turned a quarter about z and stretched twice along its x
// axis; the child's world position is (5, 2, 0). An eighth turn about the world x axis through
// (5, 0, 0) takes it to (5, 2 cos 45, 2 sin 45), which the parent's frame holds at
// (sin 45, 0, 2 sin 45). The child's world orientation becomes Rx(45) * Rz(90), so its local
// one is Rz(-90) * Rx(45) * Rz(90): an eighth turn about -y.
TEST(TransformModifier, AnOrbitUnderAStretchedTurnedParentIsWorkedOutInTheWorld) {
    const Transform parent = stretchedParent();
    Transform child = placedTransform({1.0f, 0.0f, 0.0f}, {}, glm::vec3(1.0f), &parent);
    TransformModifier modifier(child, &parent);

    modifier.rotateAround({5.0f, 0.0f, 0.0f}, kX, kEighthTurn);

    expectModifiedNear(modifier.position(), {5.0f, 2.0f * kSin45, 2.0f * kSin45});
    expectModifiedNear(child.position(), {kSin45, 0.0f, 2.0f * kSin45});
    expectSameOrientation(eulerOrientation(child.rotation()), glm::angleAxis(kEighthTurn, -kY));
    expectSameOrientation(child.worldRotation(), glm::angleAxis(kEighthTurn, kX) * quarterTurnAbout(kZ));
}

TEST(TransformModifier, SetOrientationNormalisesTheQuaternion) {
    Transform transform;
    TransformModifier modifier(transform, nullptr);

    modifier.setOrientation(quarterTurnAbout(kZ) * 3.0f);

    expectModifiedNear(transform.rotation(), {0.0f, 0.0f, 90.0f});
    expectModifiedNear(modifier.axisX(), kY);
}

} // namespace
} // namespace quorin::dawn
