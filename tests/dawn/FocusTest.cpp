/*
 * Checks the camera placement that focusTransform picks for an item, and the easing curve of
 * sigmoid. The parameterised tests build a mesh with a known box, link it through a definition to
 * an instance, place that instance or a group around it, and project the box's world corners
 * through the returned placement. The measured reach shows whether the box fits the image without
 * becoming too small. Separate tests cover the viewing direction, items without a box and entities
 * that cannot be framed.
 */
#include "support/TestDocument.h"

#include "api/Focus.h"
#include "document/Archetypes.h"
#include "document/Group.h"
#include "document/LightInstance.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>

namespace quorin::dawn {
namespace {

using test::TestDocument;

// The eight corners of a box.
std::array<glm::vec3, 8> cornersOf(const BoundingBox3& box) {
    std::array<glm::vec3, 8> corners{};
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z. For i
        // = 5 this gives max x, min y, max z.
        corners[i] = {(i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                      (i & 4) ? box.max.z : box.min.z};
    }
    return corners;
}

// How far the corners reach across the image of a camera placed by `placement`: the largest of
// |x| and |y| in normalised device coordinates (1 is the image's edge), or infinity when a
// corner lies behind the camera.
float frameReach(const TargetedTransform& placement, const std::array<glm::vec3, 8>& corners, double fov,
                 double ratio) {
    // The field of view is the vertical angle in degrees and the ratio is width over height. The
    // near and far planes do not influence the result, since just x, y and w of the projected
    // corners are read.
    const glm::mat4 projection =
        glm::perspective(glm::radians(static_cast<float>(fov)), static_cast<float>(ratio), 0.001f, 1.0e6f);
    // The placement takes camera space to world space, so its inverse serves as the view matrix.
    const glm::mat4 viewProjection = projection * placement.inverse();
    float reach = 0.0f;
    for (const glm::vec3& corner : corners) {
        const glm::vec4 clip = viewProjection * glm::vec4(corner, 1.0f);
        // Here w is the distance in front of the camera. Dividing by a negative w would mirror a
        // corner behind the camera back into the image, and zero cannot be divided by. Infinity
        // makes the caller's upper limit fail instead.
        if (clip.w <= 0.0f) {
            return INFINITY;
        }
        // A corner with clip x 3, y 1 and w 4 lies at 0.75 and 0.25, so it raises the reach to at
        // least 0.75.
        reach = std::max({reach, std::abs(clip.x / clip.w), std::abs(clip.y / clip.w)});
    }
    return reach;
}

// One box, its placement and the camera's lens. With inGroup set, position, rotation and scale
// apply to the group, and the instance inside gets a fixed placement of its own from the test.
struct FramingCase {
    const char* name;
    glm::vec3 meshMin;
    glm::vec3 meshMax;
    glm::vec3 position;
    glm::vec3 rotation;
    glm::vec3 scale;
    bool inGroup; // frame a rotated, scaled group holding the instance instead of the instance
    double fov;
    double ratio;
};

// GoogleTest finds this overload through the type's namespace and prints the case's name where it
// would otherwise dump the struct's bytes.
void PrintTo(const FramingCase& framing, std::ostream* out) {
    *out << framing.name;
}

class Framing : public ::testing::TestWithParam<FramingCase> {
protected:
    // Builds the chain from which an instance gets its box: mesh, definition, instance. The box is
    // stored before the mesh is linked. The checks are EXPECT and not ASSERT because ASSERT
    // returns without a value, which a function returning an entity cannot do.
    entt::entity instanceOfBox(const glm::vec3& min, const glm::vec3& max) {
        const entt::entity mesh = document.makeAsset<MeshComponent, MeshDataComponent>("mesh");
        registry.get<MeshDataComponent>(mesh).boundingBox = BoundingBox3{min, max};
        const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
        EXPECT_TRUE(setObjectDefinitionMesh(document, definition, mesh));
        const entt::entity instance = createObjectInstance(document, ArchetypeLevel::Public);
        EXPECT_TRUE(setObjectInstanceDefinition(document, instance, definition));
        return instance;
    }

    void place(entt::entity item, const glm::vec3& position, const glm::vec3& rotation,
               const glm::vec3& scale) {
        Transform transform;
        transform.setPosition(position);
        transform.setRotation(rotation);
        transform.setScale(scale);
        setTransformDirect(document, item, transform);
    }

    // The corners of the mesh box of `instance` in world space.
    std::array<glm::vec3, 8> worldCorners(entt::entity instance, const glm::vec3& min, const glm::vec3& max) {
        // The corners are moved one by one instead of taking a world-aligned box, which would be
        // larger than a rotated mesh box and would distort the measured reach.
        std::array<glm::vec3, 8> corners = cornersOf({min, max});
        const glm::mat4& world = transformOf(document, instance).matrix();
        for (glm::vec3& corner : corners) {
            corner = glm::vec3(world * glm::vec4(corner, 1.0f));
        }
        return corners;
    }

    TestDocument document;
    // Bound to the document above, so it has to be declared after it.
    Registry& registry = document.registry();
};

// Every corner of the framed box lands inside the image, and the box is not lost in it: some
// corner reaches at least a third of the way to the image's edge.
TEST_P(Framing, PutsTheWholeBoxInViewAndFillsAGoodPartOfIt) {
    const FramingCase& framing = GetParam();
    const entt::entity instance = instanceOfBox(framing.meshMin, framing.meshMax);
    entt::entity framed = instance;
    if (framing.inGroup) {
        framed = createGroup(document, ArchetypeLevel::Public);
        ASSERT_TRUE(reparent(document, instance, framed));
        // The instance gets an offset, turn and uneven scale within the group, so the framing has
        // to combine both placements to find the box.
        place(instance, {3.0f, -1.0f, 2.0f}, {0.0f, 30.0f, 0.0f}, {1.0f, 2.0f, 1.0f});
    }
    // Moves the group in the grouped case and the instance itself otherwise.
    place(framed, framing.position, framing.rotation, framing.scale);

    const std::optional<TargetedTransform> placement =
        focusTransform(document, framed, framing.fov, framing.ratio);

    ASSERT_TRUE(placement.has_value());
    // The corners measured are those of the instance's mesh even when the group was framed, so the
    // expected box does not depend on how a group's box is computed.
    const float reach = frameReach(*placement, worldCorners(instance, framing.meshMin, framing.meshMax),
                                   framing.fov, framing.ratio);
    EXPECT_LE(reach, 1.0f);
    EXPECT_GE(reach, 0.33f);
}

// The values are positional: mesh min and max, position, rotation, scale, inGroup, field of view,
// ratio. The cases vary size, shape, distance and lens; LongBeamOffTheOrigin, for instance, has
// its mesh 100 units away from its own origin, so aiming at the entity's position would miss it.
// The lambda turns each name into part of the test's name, so names must be unique and hold just
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    BoxesOfManyShapes, Framing,
    ::testing::Values(
        FramingCase{"UnitCubeAtTheOrigin",
                    {0, 0, 0},
                    {2, 2, 2},
                    {0, 0, 0},
                    {0, 0, 0},
                    {1, 1, 1},
                    false,
                    45.0,
                    1.77778},
        FramingCase{
            "ScaledInstance", {0, 0, 0}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {2, 2, 2}, false, 45.0, 1.77778},
        FramingCase{"FarAwayTinyBox",
                    {0, 0, 0},
                    {0.01f, 0.02f, 0.01f},
                    {5000, -200, 30},
                    {0, 0, 0},
                    {1, 1, 1},
                    false,
                    45.0,
                    1.77778},
        FramingCase{"HugeFlatSlab",
                    {-500, 0, -800},
                    {500, 0.1f, 800},
                    {0, 0, 0},
                    {0, 0, 0},
                    {1, 1, 1},
                    false,
                    45.0,
                    1.77778},
        FramingCase{"TallThinMastRotated",
                    {-0.1f, 0, -0.1f},
                    {0.1f, 60, 0.1f},
                    {10, 0, -4},
                    {30, 0, 70},
                    {1, 1, 1},
                    false,
                    45.0,
                    1.77778},
        FramingCase{"LongBeamOffTheOrigin",
                    {100, 100, 100},
                    {140, 101, 101},
                    {-7, 3, 2},
                    {0, 45, 0},
                    {1, 3, 0.5f},
                    false,
                    45.0,
                    1.77778},
        FramingCase{
            "NarrowLens", {0, 0, 0}, {4, 1, 9}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, false, 10.0, 1.77778},
        FramingCase{"WideLens", {0, 0, 0}, {4, 1, 9}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, false, 110.0, 1.77778},
        FramingCase{
            "PortraitImage", {0, 0, 0}, {20, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, false, 45.0, 0.5},
        FramingCase{"GroupTurnedAndScaled",
                    {0, 0, 0},
                    {1, 5, 2},
                    {50, 0, 0},
                    {0, 90, 20},
                    {3, 1, 2},
                    true,
                    45.0,
                    1.77778}),
    [](const ::testing::TestParamInfo<FramingCase>& info) { return std::string(info.param.name); });

TEST(Focus, LooksAtTheBoxFromTheDiagonalAndAimsAtItsCentre) {
    TestDocument document;
    const entt::entity mesh = document.makeAsset<MeshComponent, MeshDataComponent>("mesh");
    document.registry().get<MeshDataComponent>(mesh).boundingBox = BoundingBox3{{0, 0, 0}, {2, 2, 2}};
    const entt::entity definition = createObjectDefinition(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setObjectDefinitionMesh(document, definition, mesh));
    const entt::entity instance = createObjectInstance(document, ArchetypeLevel::Public);
    ASSERT_TRUE(setObjectInstanceDefinition(document, instance, definition));

    // Field of view and ratio are left to their defaults here, since direction and target are what
    // this test looks at.
    const std::optional<TargetedTransform> placement = focusTransform(document, instance);

    ASSERT_TRUE(placement.has_value());
    // The box runs from 0 to 2 on each axis, so its centre is (1, 1, 1).
    const glm::vec3 target = placement->target();
    EXPECT_NEAR(target.x, 1.0f, 1e-4f);
    EXPECT_NEAR(target.y, 1.0f, 1e-4f);
    EXPECT_NEAR(target.z, 1.0f, 1e-4f);
    const glm::vec3 offset = placement->position() - glm::vec3(1.0f);
    // Equal offsets on all three axes, together with a positive x, put the camera on the diagonal
    // towards positive x, y and z.
    EXPECT_NEAR(offset.x, offset.y, 1e-4f);
    EXPECT_NEAR(offset.y, offset.z, 1e-4f);
    EXPECT_GT(offset.x, 0.0f);
    // The stored target distance has to agree with the actual distance between camera and box
    // centre.
    EXPECT_NEAR(placement->targetDistance(), glm::length(offset), 1e-3f);
}

// A light, a group without objects and an instance without definition have no box: each is
// framed as the box reaching 1 around its world position.
TEST(Focus, FramesAnItemWithoutABoxAroundItsPosition) {
    TestDocument document;
    const entt::entity light = createLightInstance(document, ArchetypeLevel::Public);
    const entt::entity emptyGroup = createGroup(document, ArchetypeLevel::Public);
    const entt::entity unlinked = createObjectInstance(document, ArchetypeLevel::Public);
    const glm::vec3 where{4.0f, -2.0f, 7.0f};
    for (const entt::entity item : {light, emptyGroup, unlinked}) {
        // Moving the item away from the origin keeps a placement that ignores the position from
        // passing by chance.
        ASSERT_TRUE(setInstancePositionDirect(document, item, where));
        const std::optional<TargetedTransform> placement = focusTransform(document, item);
        ASSERT_TRUE(placement.has_value());
        EXPECT_NEAR(glm::length(placement->target() - where), 0.0f, 1e-4f);
        // The box spans 3 to 5, -3 to -1 and 6 to 8 around the item. The reach is measured with
        // the default lens because focusTransform was called without one.
        const float reach = frameReach(*placement, cornersOf({where - 1.0f, where + 1.0f}), kFocusDefaultFov,
                                       kFocusDefaultRatio);
        EXPECT_LE(reach, 1.0f);
        EXPECT_GE(reach, 0.33f);
    }
}

TEST(Focus, GivesNothingForAnEntityWithoutPlacement) {
    TestDocument document;
    const entt::entity material = document.makeAsset<MaterialComponent>("material");
    const entt::entity destroyed = createGroup(document, ArchetypeLevel::Public);
    // The handle is kept after the entity is gone, so the call below receives a stale entity, a
    // different case from the null one.
    document.registry().destroy(destroyed);

    EXPECT_FALSE(focusTransform(document, material).has_value());
    EXPECT_FALSE(focusTransform(document, destroyed).has_value());
    EXPECT_FALSE(focusTransform(document, entt::null).has_value());
}

TEST(Sigmoid, EasesFromZeroToOneWithFlatEnds) {
    struct Case {
        double x;
        double expected;
    };
    // This is the value of x - sin(2 pi x) / (2 pi) at x = 0.25, about 0.0908. The curve is
    // symmetric about its middle, so 0.75 is expected to give 1 - 0.0908 = 0.9092.
    const double quarter = (std::numbers::pi / 2.0 - 1.0) / (2.0 * std::numbers::pi);
    // Inputs outside 0 to 1 are held at the ends: -3 gives 0 and 7 gives 1.
    for (const Case& point : {Case{-3.0, 0.0}, Case{0.0, 0.0}, Case{0.25, quarter}, Case{0.5, 0.5},
                              Case{0.75, 1.0 - quarter}, Case{1.0, 1.0}, Case{7.0, 1.0}}) {
        EXPECT_NEAR(sigmoid(point.x), point.expected, 1e-12) << "at " << point.x;
    }
    // The ends must be flatter than a square: at 0.01 the result has to stay below 0.0001. The
    // common cubic 3x^2 - 2x^3 would give about 0.0003 there and fail.
    EXPECT_LT(sigmoid(0.01), 0.01 * 0.01);
    EXPECT_GT(sigmoid(0.99), 1.0 - 0.01 * 0.01);
}

} // namespace
} // namespace quorin::dawn
