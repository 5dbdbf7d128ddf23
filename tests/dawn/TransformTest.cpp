/*
 * Checks Transform, TargetedTransform and BoundingBox3 against matrices that the helpers at the
 * top build entry by entry. A Placement feeds both sides: transformAt hands its values to the
 * setters, while expectedLocal multiplies the same values out by hand. A plain Transform keeps its
 * old derived values until updateMatrix runs, so the tests update parents before children and pass
 * each parent's address along. Results that need no rounding are compared exactly, the others with
 * a tolerance.
 */
#include "api/Transform.h"
#include "api/BoundingBox3.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <cmath>
#include <string>

namespace quorin::dawn {
namespace {

// The expected matrices are written out entry by entry from the textbook rotation matrices,
// in double precision, so that they do not share code with the transform itself.
constexpr double kPi = 3.14159265358979323846;

// Stays in double, so that sine and cosine are rounded to float just once, after they are
// computed.
double radians(double degrees) {
    return degrees * kPi / 180.0;
}

// glm is column-major: m[column][row].
glm::mat4 rotationX(double degrees) {
    // For 90 degrees the cosine comes out as a tiny non-zero number, because kPi is itself
    // rounded; results built on these matrices are therefore compared with a tolerance.
    const auto c = static_cast<float>(std::cos(radians(degrees)));
    const auto s = static_cast<float>(std::sin(radians(degrees)));
    glm::mat4 m{1.0f};
    m[1][1] = c;
    // Column 1 is the image of +y, here (0, c, s): at 90 degrees +y turns onto +z.
    m[1][2] = s;
    m[2][1] = -s;
    m[2][2] = c;
    return m;
}

glm::mat4 rotationY(double degrees) {
    const auto c = static_cast<float>(std::cos(radians(degrees)));
    const auto s = static_cast<float>(std::sin(radians(degrees)));
    glm::mat4 m{1.0f};
    m[0][0] = c;
    // The minus sign sits in column 0 here, not in the higher column as for x and z, because a
    // positive turn about y carries +z towards +x and +x towards -z.
    m[0][2] = -s;
    m[2][0] = s;
    m[2][2] = c;
    return m;
}

glm::mat4 rotationZ(double degrees) {
    const auto c = static_cast<float>(std::cos(radians(degrees)));
    const auto s = static_cast<float>(std::sin(radians(degrees)));
    glm::mat4 m{1.0f};
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return m;
}

glm::mat4 translation(const glm::vec3& offset) {
    glm::mat4 m{1.0f};
    // The offset fills the fourth column, which a point with w = 1 picks up and a direction with w
    // = 0 ignores.
    m[3][0] = offset.x;
    m[3][1] = offset.y;
    m[3][2] = offset.z;
    return m;
}

glm::mat4 scaling(const glm::vec3& factors) {
    glm::mat4 m{1.0f};
    m[0][0] = factors.x;
    m[1][1] = factors.y;
    m[2][2] = factors.z;
    return m;
}

// x first, then y, then z.
glm::mat4 eulerRotation(const glm::vec3& degrees) {
    // The rightmost factor meets the vector first. With (90, 0, 90), +y goes to +z about x and
    // stays there about z; the opposite order would send it to -x.
    return rotationZ(degrees.z) * rotationY(degrees.y) * rotationX(degrees.x);
}

// Local values of one transform, with the rotation in degrees about x, y and z. The tests fill it
// with nested braces, so the order of the members matters.
struct Placement {
    glm::vec3 position;
    glm::vec3 rotation;
    glm::vec3 scale;

    // A point is scaled, then turned, then moved, so the position itself is neither stretched nor
    // turned: for root the fourth column is exactly (1, 2, 3).
    [[nodiscard]] glm::mat4 expectedLocal() const {
        return translation(position) * eulerRotation(rotation) * scaling(scale);
    }
};

// Runs the setters alone; the caller still has to call updateMatrix before reading world values.
Transform transformAt(const Placement& placement) {
    Transform transform;
    transform.setPosition(placement.position);
    transform.setRotation(placement.rotation);
    transform.setScale(placement.scale);
    return transform;
}

// EXPECT rather than ASSERT lets one call report every entry that is off, labelled with its column
// and row.
void expectNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance,
                const std::string& what) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            EXPECT_NEAR(actual[column][row], expected[column][row], tolerance)
                << what << " [" << column << "][" << row << "]";
        }
    }
}

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance,
                const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what << ".x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what << ".y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what << ".z";
}

// Three nested placements for the chain tests. Each has a rotation and a non-uniform scale, so
// factors multiplied in the wrong order give a different matrix; uniform scales would commute with
// the rotations and hide that.
class TransformChain : public ::testing::Test {
protected:
    const Placement root{{1.0f, 2.0f, 3.0f}, {10.0f, 20.0f, 30.0f}, {2.0f, 1.0f, 0.5f}};
    const Placement middle{{0.0f, -4.0f, 1.5f}, {-45.0f, 60.0f, 15.0f}, {1.0f, 2.0f, 3.0f}};
    const Placement leaf{{1.0f, 0.0f, 0.0f}, {90.0f, 0.0f, -120.0f}, {0.5f, 1.0f, 1.0f}};
};

TEST_F(TransformChain, WorldMatricesMultiplyFromTheRootDown) {
    Transform a = transformAt(root);
    Transform b = transformAt(middle);
    Transform c = transformAt(leaf);
    // Parents go first, because each update builds on the world values its parent holds at that
    // moment.
    a.updateMatrix(nullptr);
    b.updateMatrix(&a);
    c.updateMatrix(&b);

    const glm::mat4 expectedA = root.expectedLocal();
    const glm::mat4 expectedB = expectedA * middle.expectedLocal();
    const glm::mat4 expectedC = expectedB * leaf.expectedLocal();
    expectNear(a.matrix(), expectedA, 1e-5f, "root");
    // Rounding errors add up with each further product, which the wider tolerance for the children
    // allows for.
    expectNear(b.matrix(), expectedB, 1e-4f, "middle");
    expectNear(c.matrix(), expectedC, 1e-4f, "leaf");

    expectNear(c.worldPosition(), glm::vec3(expectedC[3]), 1e-4f, "leaf world position");
    expectNear(b.worldPosition(), glm::vec3(expectedB[3]), 1e-4f, "middle world position");
    // A tolerance of zero demands equality: without a parent the position must come through
    // unrounded.
    expectNear(a.worldPosition(), root.position, 0.0f, "root world position");
}

TEST_F(TransformChain, WorldRotationAndScaleCombineTheLocalOnes) {
    Transform a = transformAt(root);
    Transform b = transformAt(middle);
    Transform c = transformAt(leaf);
    a.updateMatrix(nullptr);
    b.updateMatrix(&a);
    c.updateMatrix(&b);

    // Multiplies the rotations with the scales left out. The upper part of the world matrix would
    // not do here, since non-uniform scales between the turns shear it.
    const glm::mat4 expectedRotation =
        eulerRotation(root.rotation) * eulerRotation(middle.rotation) * eulerRotation(leaf.rotation);
    expectNear(glm::mat4(glm::mat3_cast(c.worldRotation())), expectedRotation, 1e-5f, "leaf world rotation");
    // mat3_cast yields a pure rotation only for a unit quaternion, so the length is checked as
    // well.
    EXPECT_NEAR(glm::length(c.worldRotation()), 1.0f, 1e-5f);

    // Component by component, whatever the rotations in between.
    EXPECT_EQ(c.worldScale(), glm::vec3(2.0f * 1.0f * 0.5f, 1.0f * 2.0f * 1.0f, 0.5f * 3.0f * 1.0f));
    EXPECT_EQ(a.worldScale(), root.scale);
}

TEST_F(TransformChain, InverseUndoesTheWorldMatrix) {
    Transform a = transformAt(root);
    Transform b = transformAt(middle);
    a.updateMatrix(nullptr);
    b.updateMatrix(&a);

    expectNear(b.inverse() * b.matrix(), glm::mat4(1.0f), 1e-5f, "inverse times matrix");
    // With w = 1 the inverse also undoes the translation, so the world position must land on the
    // transform's own origin.
    const glm::vec4 local = b.inverse() * glm::vec4(b.worldPosition(), 1.0f);
    expectNear(glm::vec3(local), glm::vec3(0.0f), 1e-5f, "own origin");
}

TEST(Transform, ChildOfAParentTurnedAboutYLiesWhereTheParentsMatrixPutsIt) {
    // The parent has no offset and no scale, so the child's place shows the rotation alone; a turn
    // in the opposite sense would put it at (0, 0, 1).
    Transform parent = transformAt({{0.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}, {1.0f, 1.0f, 1.0f}});
    Transform child = transformAt({{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}});
    parent.updateMatrix(nullptr);
    child.updateMatrix(&parent);
    // A quarter turn about y carries +x onto -z.
    expectNear(child.worldPosition(), glm::vec3(0.0f, 0.0f, -1.0f), 1e-6f, "child");
    expectNear(child.worldPosition(), glm::vec3(parent.matrix() * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)), 1e-6f,
               "parent matrix applied");
}

TEST(Transform, SettersLeaveTheDerivedValuesUntilUpdated) {
    Transform transform;
    transform.setPosition({1.0f, 2.0f, 3.0f});
    transform.setRotation({0.0f, 0.0f, 90.0f});
    transform.setScale({2.0f, 2.0f, 2.0f});
    EXPECT_EQ(transform.matrix(), glm::mat4(1.0f));
    EXPECT_EQ(transform.worldPosition(), glm::vec3(0.0f));
    EXPECT_EQ(transform.worldScale(), glm::vec3(1.0f));

    transform.updateMatrix(nullptr);
    EXPECT_EQ(transform.worldPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(transform.worldScale(), glm::vec3(2.0f));
}

TEST(Transform, EqualityLooksAtTheLocalValuesOnly) {
    Transform stale;
    stale.setPosition({1.0f, 0.0f, 0.0f});
    // Both hold the same local position, but only this copy gets updated, so their matrices differ
    // in the x offset, 0 against 1, and they must still compare equal.
    Transform updated = stale;
    updated.updateMatrix(nullptr);
    EXPECT_EQ(stale, updated);

    Transform rotated = stale;
    rotated.setRotation({0.0f, 0.0f, 1e-3f});
    EXPECT_NE(stale, rotated);
    Transform scaled = stale;
    scaled.setScale({1.0f, 1.0f, 1.0001f});
    EXPECT_NE(stale, scaled);
}

TEST(TargetedTransform, SetTargetAimsAtThePointFromWhereItStands) {
    TargetedTransform camera;
    camera.setPosition({5.0f, 5.0f, 5.0f});
    camera.setTarget({0.0f, 5.0f, 1.0f});

    // The qualified call names the base class's position(). The unqualified one reads a derived
    // value, which the assignment test below finds still at the origin after setPosition alone.
    EXPECT_EQ(camera.Transform::position(), glm::vec3(5.0f, 5.0f, 5.0f));
    // The offset to the target is (-5, 0, -4), and 25 + 0 + 16 = 41.
    EXPECT_NEAR(camera.targetDistance(), std::sqrt(41.0f), 1e-5f);
    expectNear(camera.target(), glm::vec3(0.0f, 5.0f, 1.0f), 1e-4f, "target");
    // The camera looks along its negative z axis.
    const glm::vec3 towards = glm::normalize(glm::vec3(-5.0f, 0.0f, -4.0f));
    expectNear(camera.axisZ(), -towards, 1e-5f, "axis z");
    // No roll: the x axis stays horizontal.
    EXPECT_NEAR(camera.axisX().y, 0.0f, 1e-5f);

    // The stored Euler angles alone reproduce the aim.
    TargetedTransform copy;
    // Declared first and assigned afterwards, so that the assignment operator runs; a definition
    // with = would call the copy constructor.
    copy = camera;
    expectNear(copy.target(), glm::vec3(0.0f, 5.0f, 1.0f), 1e-4f, "target of the assigned copy");
}

struct VerticalCase {
    glm::vec3 position;
    glm::vec3 point;
};

TEST(TargetedTransform, AimsStraightDownAndUpWithoutDegenerating) {
    // Straight down, straight up, and about 0.4 degrees off the vertical. A view along y has a
    // zero cross product with the y axis, and normalizing that would give NaN angles.
    const VerticalCase cases[] = {
        {{0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {{2.0f, 0.0f, -3.0f}, {2.0f, 7.0f, -3.0f}},
        {{0.0f, 10.0f, 0.0f}, {0.05f, 0.0f, 0.05f}},
    };
    for (const VerticalCase& c : cases) {
        TargetedTransform light;
        light.setPosition(c.position);
        light.setTarget(c.point);
        const glm::vec3 rotation = light.rotation();
        EXPECT_TRUE(std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z));
        expectNear(light.target(), c.point, 1e-4f, "target");
        EXPECT_NEAR(light.targetDistance(), glm::distance(c.position, c.point), 1e-5f);
        expectNear(light.axisZ(), glm::normalize(c.position - c.point), 1e-4f, "axis z");
    }
}

TEST(TargetedTransform, AimingAtItsOwnPositionChangesNothing) {
    TargetedTransform camera;
    camera.setPosition({1.0f, 2.0f, 3.0f});
    camera.setRotation({10.0f, 20.0f, 30.0f});
    camera.setTargetDistance(4.0f);
    // A zero offset has no direction to aim along, so the angles must stay, and so must the
    // distance of 4 rather than drop to 0.
    camera.setTarget({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(camera.rotation(), glm::vec3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(camera.targetDistance(), 4.0f);
}

TEST(TargetedTransform, AssignmentRecomputesInsteadOfCopyingDerivedValues) {
    TargetedTransform source;
    source.setPosition({1.0f, 2.0f, 3.0f});
    source.setTargetDistance(2.5f);
    // The source's derived values are stale (identity).
    TargetedTransform target;
    target = source;
    // The source was never updated, so copying its derived position would give the origin here.
    EXPECT_EQ(target.position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(target.targetDistance(), 2.5f);
    EXPECT_EQ(source.position(), glm::vec3(0.0f));
    // Default orientation: the target lies 2.5 along -z.
    EXPECT_EQ(target.target(), glm::vec3(1.0f, 2.0f, 0.5f));
}

TEST(TargetedTransform, EqualityIncludesTheTargetDistance) {
    TargetedTransform a;
    TargetedTransform b;
    b.updateMatrix();
    EXPECT_EQ(a, b);
    b.setTargetDistance(2.0f);
    EXPECT_NE(a, b);
    b.setTargetDistance(1.0f);
    b.setPosition({0.0f, 0.0f, 1.0f});
    EXPECT_NE(a, b);
}

TEST(BoundingBox3, TheDefaultBoxIsEmpty) {
    const BoundingBox3 box;
    EXPECT_FALSE(box.isValid());
    // A single point, with min equal to max, still counts as valid. The extra parentheses keep the
    // macro from splitting its argument at the commas inside the braces.
    EXPECT_TRUE((BoundingBox3{glm::vec3(1.0f), glm::vec3(1.0f)}.isValid()));
    // One inverted axis is enough: y runs from 0 down to -0.5 while x and z are in order.
    EXPECT_FALSE((BoundingBox3{glm::vec3(0.0f), glm::vec3(1.0f, -0.5f, 1.0f)}.isValid()));
}

TEST(BoundingBox3, ExtendEnclosesTheCornersCarriedThroughTheMatrix) {
    const BoundingBox3 part{{-1.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f}};
    // A quarter turn about z takes (x, y, z) to (-y, x, z); then 10 along x.
    const glm::mat4 matrix = translation({10.0f, 0.0f, 0.0f}) * rotationZ(90.0);

    BoundingBox3 fromEmpty;
    fromEmpty.extend(part, matrix);
    // The part's y of 0 to 2 becomes x of 10 - 2 = 8 to 10, its x becomes y of -1 to 1, and z
    // stays at 0 to 1.
    expectNear(fromEmpty.min, glm::vec3(8.0f, -1.0f, 0.0f), 1e-5f, "min");
    expectNear(fromEmpty.max, glm::vec3(10.0f, 1.0f, 1.0f), 1e-5f, "max");

    // Each bound comes from whichever box reaches farther: min x stays 0 against 8, while max x
    // grows from 9 to 10.
    BoundingBox3 grown{{0.0f, 0.0f, 0.0f}, {9.0f, 0.0f, 0.0f}};
    grown.extend(part, matrix);
    expectNear(grown.min, glm::vec3(0.0f, -1.0f, 0.0f), 1e-5f, "grown min");
    expectNear(grown.max, glm::vec3(10.0f, 1.0f, 1.0f), 1e-5f, "grown max");

    // An eighth turn: the corners of a unit square reach out to the diagonal.
    BoundingBox3 diagonal;
    diagonal.extend({{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}, rotationZ(45.0));
    // (1, 0) lands on (half, half), (0, 1) on (-half, half) and (1, 1) on (0, 2 * half). Carrying
    // just the min and max corners would miss the width, since both land on x = 0.
    const float half = std::sqrt(0.5f);
    expectNear(diagonal.min, glm::vec3(-half, 0.0f, 0.0f), 1e-5f, "diagonal min");
    expectNear(diagonal.max, glm::vec3(half, 2.0f * half, 1.0f), 1e-5f, "diagonal max");
}

TEST(BoundingBox3, ExtendByAnInvalidBoxChangesNothing) {
    const BoundingBox3 original{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    BoundingBox3 box = original;
    // Only y is inverted, 5 down to 4; the wide x and z ranges would show up in the result if they
    // were merged in regardless.
    box.extend({{-100.0f, 5.0f, -100.0f}, {100.0f, 4.0f, 100.0f}}, glm::mat4(1.0f));
    EXPECT_EQ(box, original);
    box.extend(BoundingBox3{}, translation({50.0f, 50.0f, 50.0f}));
    EXPECT_EQ(box, original);
}

} // namespace
} // namespace quorin::dawn
