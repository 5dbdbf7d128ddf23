#include "support/NearVectors.h"

#include "asset/asset/MeshGeometry.h"
#include "asset/asset/MeshSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quorin::dawn;

using quorin::test::expectNear;

constexpr float kEps = quorin::test::kVectorTolerance;

SubMesh sectionOf(std::vector<glm::vec3> vertices, std::vector<glm::uvec3> triangles) {
    SubMesh section;
    section.uvs.assign(vertices.size(), glm::vec2(0.0f));
    section.vertices = std::move(vertices);
    section.triangles = std::move(triangles);
    return section;
}

struct NormalCase {
    std::string name;
    glm::vec3 a, b, c;
    std::optional<glm::vec3> expected;
};

TEST(MeshGeometry, TriangleNormalIsTheUnitCounterClockwiseNormalOrNoneWhenDegenerate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<NormalCase> cases = {
        {"counter-clockwise in xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, glm::vec3(0, 0, 1)},
        {"clockwise in xy", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, glm::vec3(0, 0, -1)},
        {"large and off-axis", {10, 0, 0}, {10, 0, -20}, {10, 30, 0}, glm::vec3(1, 0, 0)},
        {"a and b 0.000005 apart", {0, 0, 0}, {0.000005f, 0.000005f, 0.000005f}, {0, 1, 0}, std::nullopt},
        {"a and c 0.000005 apart", {1, 1, 1}, {2, 1, 1}, {1.000005f, 1.000005f, 1.000005f}, std::nullopt},
        {"a and b 0.00002 apart on x", {0, 0, 0}, {0.00002f, 0, 0}, {0, 1, 0}, glm::vec3(0, 0, 1)},
        {"collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, std::nullopt},
        {"collinear, a in the middle", {1, 0, 0}, {0, 0, 0}, {2, 0, 0}, std::nullopt},
        {"b equals c", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, std::nullopt},
        // Flat at a (2 degrees) but not at b: the normal still comes from the edges at a.
        {"sharp corner at a",
         {0, 0, 0},
         {1, 0, 0},
         {std::cos(0.0349f) * 3, std::sin(0.0349f) * 3, 0},
         glm::vec3(0, 0, 1)},
        {"NaN corner", {0, 0, 0}, {nan, 0, 0}, {0, 1, 0}, std::nullopt},
    };
    for (const NormalCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::optional<glm::vec3> normal = triangleNormal(test.a, test.b, test.c);
        ASSERT_EQ(normal.has_value(), test.expected.has_value());
        if (normal) {
            expectNear(*normal, *test.expected);
        }
    }
}

struct UvCase {
    std::string name;
    std::vector<glm::vec2> uvs;
    bool usable;
};

TEST(MeshGeometry, UvsAreUsableUnlessTheyAllCoincide) {
    const std::vector<UvCase> cases = {
        {"empty list", {}, true},
        {"all zero", {{0, 0}, {0, 0}, {0, 0}}, false},
        {"spread below 0.001", {{0.5f, 0.5f}, {0.5009f, 0.5f}, {0.5f, 0.5009f}}, false},
        {"spread 0.0011 in u", {{0.5f, 0.5f}, {0.5011f, 0.5f}}, true},
        {"spread 0.0011 in v", {{0.5f, 0.5f}, {0.5f, 0.5011f}}, true},
        {"a single entry", {{3, 4}}, false},
        {"a real layout", {{0, 0}, {1, 0}, {1, 1}}, true},
    };
    for (const UvCase& test : cases) {
        SCOPED_TRACE(test.name);
        SubMesh section;
        section.uvs = test.uvs;
        EXPECT_EQ(hasUsableUvs(section), test.usable);
    }
}

TEST(MeshGeometry, OrthogonalUvOfATriangleInTheXyPlaneIsItsXAndY) {
    const SubMesh section = sectionOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    const std::vector<glm::vec2> uvs = computeOrthogonalUv(section);
    ASSERT_EQ(uvs.size(), 3u);
    expectNear(uvs[0], {0, 0});
    expectNear(uvs[1], {1, 0});
    expectNear(uvs[2], {0, 1});
}

TEST(MeshGeometry, OrthogonalUvProjectsFromThePlaneNearestTheOrigin) {
    // A vertical triangle in the plane x = 5 (normal +X): reference axis Y, U = Y x X = -Z, V = Y.
    const SubMesh section = sectionOf({{5, 1, 0}, {5, 1, -2}, {5, 3, 0}}, {{0, 1, 2}});
    const std::vector<glm::vec2> uvs = computeOrthogonalUv(section);
    ASSERT_EQ(uvs.size(), 3u);
    expectNear(uvs[0], {0, 1});
    expectNear(uvs[1], {2, 1});
    expectNear(uvs[2], {0, 3});
}

TEST(MeshGeometry, OrthogonalUvOfAHorizontalTriangleUsesTheXAxisAsReference) {
    // Normal (0, 1, 0) at height 2: U = X x Y = Z, V = Y x Z = X, origin (0, 2, 0).
    const SubMesh up = sectionOf({{1, 2, 3}, {1, 2, 5}, {4, 2, 3}}, {{0, 1, 2}});
    const std::vector<glm::vec2> upUvs = computeOrthogonalUv(up);
    expectNear(upUvs[0], {3, 1});
    expectNear(upUvs[1], {5, 1});
    expectNear(upUvs[2], {3, 4});

    // Normal (0, -1, 0): U = X x -Y = -Z, V = -Y x -Z = X.
    const SubMesh down = sectionOf({{1, 2, 3}, {4, 2, 3}, {1, 2, 5}}, {{0, 1, 2}});
    const std::vector<glm::vec2> downUvs = computeOrthogonalUv(down);
    expectNear(downUvs[0], {-3, 1});
    expectNear(downUvs[1], {-3, 4});
    expectNear(downUvs[2], {-5, 1});
}

TEST(MeshGeometry, OrthogonalUvSkipsDegenerateTrianglesAndLetsTheLastTriangleWin) {
    // Triangle 0 is degenerate; triangles 1 (xy plane) and 2 (plane x = 0) share vertex 3.
    SubMesh section = sectionOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 4}, {0, 0, 0}},
                                {{0, 1, 2}, {6, 4, 3}, {6, 3, 5}});
    section.uvs.assign(section.vertices.size(), glm::vec2(9.0f));
    const std::vector<glm::vec2> uvs = computeOrthogonalUv(section);
    ASSERT_EQ(uvs.size(), 7u);
    expectNear(uvs[0], {0, 0});
    expectNear(uvs[2], {0, 0});
    expectNear(uvs[4], {1, 0});
    // Triangle 2 lies in the plane x = 0 with normal (1, 0, 0): U = Y x X = -Z, V = X x -Z = Y.
    expectNear(uvs[3], {0, 1});
    expectNear(uvs[5], {-4, 0});
}

TEST(MeshGeometry, GeneratedUvsHaveOneEntryPerVertexWhateverTheUvList) {
    SubMesh section = sectionOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {7, 7, 7}}, {{0, 1, 2}});
    section.uvs.clear();
    EXPECT_EQ(computeOrthogonalUv(section).size(), 4u);
    EXPECT_EQ(computeSphericalUv(section).size(), 4u);
    // A triangle that addresses a vertex past the list is skipped, not read.
    section.triangles.push_back({0, 1, 9});
    EXPECT_EQ(computeOrthogonalUv(section).size(), 4u);
    EXPECT_EQ(computeSphericalUv(section).size(), 4u);
}

TEST(MeshGeometry, SphericalUvWrapsTwiceAroundTheVerticalAxisFromTopToBottom) {
    // An octahedron about (10, 20, 30) with an unused vertex that must not move the centre.
    const glm::vec3 c{10, 20, 30};
    SubMesh section = sectionOf({c + glm::vec3(0, 1, 0), c + glm::vec3(1, 0, 0), c + glm::vec3(0, 0, 1),
                                 c + glm::vec3(-1, 0, 0), c + glm::vec3(0, 0, -1), c + glm::vec3(0, -1, 0),
                                 glm::vec3(1000, 1000, 1000)},
                                {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {5, 2, 1}, {5, 3, 2}});
    const std::vector<glm::vec2> uvs = computeSphericalUv(section);
    ASSERT_EQ(uvs.size(), 7u);
    expectNear(uvs[0], {1.0f, 0.0f}); // top: atan2(0, 0) = 0
    expectNear(uvs[1], {1.0f, 0.5f}); // +X: phi 0
    expectNear(uvs[2], {1.5f, 0.5f}); // +Z: phi pi/2
    expectNear(uvs[3], {2.0f, 0.5f}); // -X: phi pi
    expectNear(uvs[4], {0.5f, 0.5f}); // -Z: phi -pi/2
    expectNear(uvs[5], {1.0f, 1.0f}); // bottom
    expectNear(uvs[6], {0.0f, 0.0f}); // unreferenced
}

TEST(MeshGeometry, SphericalUvOfAVertexAtTheCentreIsOneZero) {
    // The bounds' centre (1, 0, 1) is also the first vertex.
    const SubMesh section = sectionOf({{1, 0, 1}, {0, 0, 0}, {2, 0, 2}, {0, 0, 2}}, {{0, 1, 3}, {0, 3, 2}});
    const std::vector<glm::vec2> uvs = computeSphericalUv(section);
    expectNear(uvs[0], {1.0f, 0.0f});
    // The others lie on the horizon of the centre.
    for (std::size_t i = 1; i < uvs.size(); ++i) {
        EXPECT_NEAR(uvs[i].y, 0.5f, kEps);
        EXPECT_FALSE(std::isnan(uvs[i].x));
    }
}

TEST(MeshGeometry, GeneratorsLeaveTheSectionUnchanged) {
    const SubMesh original = sectionOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    SubMesh section = original;
    (void)computeOrthogonalUv(section);
    (void)computeSphericalUv(section);
    EXPECT_EQ(section.vertices, original.vertices);
    EXPECT_EQ(section.uvs, original.uvs);
    EXPECT_EQ(section.triangles, original.triangles);
}

} // namespace
