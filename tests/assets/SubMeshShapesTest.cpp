/*
 * Checks the meshes that the static builders of SubMesh return, and what append and transform do
 * to a mesh that already holds data. A table of ShapeCase entries drives one parameterized test,
 * which compares counts and bounds and looks for bad indices and collapsed triangles. The separate
 * tests after it pin down the vertex order, normals, texture coordinates and winding of single
 * builders. Several of them index straight into the vertex list with a fixed stride per step or
 * face, so a change in the order in which a builder emits vertices must be matched here.
 */
#include "support/NearVectors.h"

#include "asset/asset/MeshSection.h"

#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace quorin::dawn;

constexpr float kTolerance = quorin::test::kVectorTolerance;

using quorin::test::expectNear;

// The cross product of two edges from one corner is as long as the area of the parallelogram they
// span, which is twice the triangle's. It falls to zero when corners coincide or lie on one line.
// The indices are used as they come, so the caller checks them first.
float doubleArea(const SubMesh& mesh, const glm::uvec3& triangle) {
    const glm::vec3& a = mesh.vertices[triangle.x];
    return glm::length(glm::cross(mesh.vertices[triangle.y] - a, mesh.vertices[triangle.z] - a));
}

struct ShapeCase {
    std::string name;
    // Called inside the test body, so a mesh is built when its case runs and not while the table
    // is registered.
    std::function<SubMesh()> build;
    std::size_t vertices;
    std::size_t triangles;
    glm::vec3 boundsMin;
    glm::vec3 boundsMax;
};

// GoogleTest finds this through argument-dependent lookup and prints the case's name on failure
// instead of the raw bytes of the struct.
void PrintTo(const ShapeCase& shape, std::ostream* out) {
    *out << shape.name;
}

class SubMeshShapes : public ::testing::TestWithParam<ShapeCase> {};

// Counts, extent and well-formedness of every builder with the arguments the gizmos and the
// ground use.
TEST_P(SubMeshShapes, HaveTheirCountsBoundsAndOnlyProperTriangles) {
    const ShapeCase& shape = GetParam();
    const SubMesh mesh = shape.build();
    // The count checks are fatal because an empty mesh would leave the bounds below at their
    // starting values and the triangle loop with nothing to test.
    ASSERT_EQ(mesh.vertices.size(), shape.vertices);
    ASSERT_EQ(mesh.triangles.size(), shape.triangles);
    EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());

    // The box starts inside out and far beyond the shapes in the table, so the first vertex
    // replaces both corners.
    glm::vec3 low(1e9f);
    glm::vec3 high(-1e9f);
    for (const glm::vec3& v : mesh.vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    expectNear(low, shape.boundsMin);
    expectNear(high, shape.boundsMax);

    // A triangle smaller than this fraction of the shape's extent squared draws nothing.
    const float extent = glm::length(high - low);
    for (const glm::uvec3& triangle : mesh.triangles) {
        // A bad index has to end the test here, before doubleArea reads past the end of the vertex
        // list.
        ASSERT_LT(triangle.x, mesh.vertices.size());
        ASSERT_LT(triangle.y, mesh.vertices.size());
        ASSERT_LT(triangle.z, mesh.vertices.size());
        // Scaling by the squared extent lets one limit serve small and large shapes. For the
        // ground square the squared extent is 5000 * 5000 * 2 = 5e7, so the limit is 50, against a
        // doubled triangle area of 2.5e7.
        EXPECT_GT(doubleArea(mesh, triangle), 1e-6f * extent * extent)
            << "triangle " << triangle.x << " " << triangle.y << " " << triangle.z;
    }
}

// Counts follow from the steps: a ring step has 4 vertices and 2 triangles, a cone step 6 and 2, a
// cylinder step 10 and 4, so a cylinder of 24 gives 240 and 96. Steps of 15 degrees land on the
// axes, so those bounds reach the full radius. Seven sides do not: x is widest at step 2 (sine of
// 102.9 degrees, about 0.975), and z runs from -1 at step 0 to about 0.901 at step 3.
INSTANTIATE_TEST_SUITE_P(
    Builders, SubMeshShapes,
    ::testing::Values(
        ShapeCase{"GroundSquare",
                  [] { return SubMesh::square(5000.0f, glm::vec3{0.0f}); },
                  4,
                  2,
                  {-2500.0f, 0.0f, -2500.0f},
                  {2500.0f, 0.0f, 2500.0f}},
        ShapeCase{"QuarterRing",
                  [] { return SubMesh::ringSector(1.0f, 0.9f, 24, 0.0, 90.0, glm::vec3{0.0f}); },
                  96,
                  48,
                  {0.0f, 0.0f, 0.0f},
                  {1.0f, 0.0f, 1.0f}},
        ShapeCase{"ArrowHead",
                  [] {
                      return SubMesh::cone(24, 0.07f, 0.3f, {0.0f, 1.0f, 0.0f});
                  },
                  144,
                  48,
                  {-0.07f, 1.0f, -0.07f},
                  {0.07f, 1.3f, 0.07f}},
        ShapeCase{"ArrowShaft",
                  [] { return SubMesh::cylinder(24, 0.03f, 1.0f, glm::vec3{0.0f}); },
                  240,
                  96,
                  {-0.03f, 0.0f, -0.03f},
                  {0.03f, 1.0f, 0.03f}},
        // 24 azimuths by 12 elevations of four vertices; the two pole rows keep one triangle each.
        ShapeCase{"CentreSphere",
                  [] {
                      // Two triangles for each of the 24 * 12 = 288 patches would make 576; the 2
                      // * 24 patches at the poles lose one each, which leaves 528.
                      return SubMesh::sphere(24, 0.12f, {1.0f, 2.0f, 3.0f});
                  },
                  1152,
                  528,
                  {0.88f, 1.88f, 2.88f},
                  {1.12f, 2.12f, 3.12f}},
        ShapeCase{"ScaleCube",
                  [] {
                      // The first argument is the full edge length, so the cube reaches 0.075 to
                      // each side of its centre: 1.375 - 0.075 = 1.3 and 1.375 + 0.075 = 1.45.
                      return SubMesh::box(0.15f, {0.0f, 1.375f, 0.0f});
                  },
                  24,
                  12,
                  {-0.075f, 1.3f, -0.075f},
                  {0.075f, 1.45f, 0.075f}},
        // A step of 360 / 7 degrees does not add up to 360 exactly; the last step must remain.
        ShapeCase{"SevenSidedCylinder",
                  [] { return SubMesh::cylinder(7, 1.0f, 2.0f, glm::vec3{0.0f}); },
                  70,
                  28,
                  {-std::sin(glm::radians(360.0f * 2 / 7)), 0.0f, -1.0f},
                  {std::sin(glm::radians(360.0f * 2 / 7)), 2.0f, -std::cos(glm::radians(360.0f * 3 / 7))}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(SubMeshShape, SquareListsCornersNormalsAndTextureCoordinatesInOrder) {
    const SubMesh mesh = SubMesh::square(5000.0f, {10.0f, 5.0f, -10.0f});
    // Half the edge is added to and taken from the centre: x runs from 10 - 2500 to 10 + 2500, z
    // from -10 - 2500 to -10 + 2500. Whole numbers of this size are exact in a float, so plain
    // equality works here.
    const std::vector<glm::vec3> corners{{-2490.0f, 5.0f, -2510.0f},
                                         {2510.0f, 5.0f, -2510.0f},
                                         {2510.0f, 5.0f, 2490.0f},
                                         {-2490.0f, 5.0f, 2490.0f}};
    EXPECT_EQ(mesh.vertices, corners);
    EXPECT_EQ(mesh.normals, std::vector<glm::vec3>(4, glm::vec3{0.0f, -1.0f, 0.0f}));
    // Texture coordinates are offsets from the square's centre in world units, neither scaled to
    // 0..1 nor moved along with the centre.
    EXPECT_EQ(mesh.uvs,
              (std::vector<glm::vec2>{
                  {-2500.0f, -2500.0f}, {2500.0f, -2500.0f}, {2500.0f, 2500.0f}, {-2500.0f, 2500.0f}}));
    // The winding agrees with the downward normal: the edge along +x crossed with the diagonal
    // towards +x and +z points to -y.
    EXPECT_EQ(mesh.triangles, (std::vector<glm::uvec3>{{0, 1, 2}, {0, 2, 3}}));
}

TEST(SubMeshShape, RingSectorStepsFromTheFirstAngleAtBothRadii) {
    const SubMesh mesh = SubMesh::ringSector(1.0f, 0.9f, 24, 0.0, 90.0, glm::vec3{0.0f});
    ASSERT_EQ(mesh.vertices.size(), 96u);
    // The first step runs from 0 to 3.75 degrees: outer radius (second) first, then the inner.
    expectNear(mesh.vertices[0], {0.0f, 0.0f, 0.9f});
    // Ninety degrees over 24 steps gives 3.75 per step. Angles start at +z and turn towards +x,
    // hence sine for x and cosine for z.
    const float angle = glm::radians(3.75f);
    expectNear(mesh.vertices[1], {0.9f * std::sin(angle), 0.0f, 0.9f * std::cos(angle)});
    expectNear(mesh.vertices[2], {std::sin(angle), 0.0f, std::cos(angle)});
    expectNear(mesh.vertices[3], {0.0f, 0.0f, 1.0f});
    // The last step ends on +x.
    expectNear(mesh.vertices[94], {1.0f, 0.0f, 0.0f});
    // Each step owns four vertices. The second triangle of step 0 is 0, 2, 1, and the first of
    // step 1 is 0, 3, 2 moved up by 4, which gives 4, 7, 6.
    EXPECT_EQ(mesh.triangles[1], (glm::uvec3{0, 2, 1}));
    EXPECT_EQ(mesh.triangles[2], (glm::uvec3{4, 7, 6}));
    EXPECT_EQ(mesh.normals, std::vector<glm::vec3>(96, glm::vec3{0.0f, 1.0f, 0.0f}));
}

TEST(SubMeshShape, ConeHasItsTipAboveTheBaseAndItsRimOnTheCircle) {
    const glm::vec3 base{1.0f, 2.0f, 3.0f};
    const SubMesh mesh = SubMesh::cone(24, 0.07f, 0.3f, base);
    ASSERT_EQ(mesh.vertices.size(), 144u);
    for (std::size_t step = 0; step < 24; ++step) {
        // A step holds six vertices: base centre and two rim points for the base triangle, then
        // tip and two rim points for the side. The rim points are repeated because base and side
        // need different normals.
        const std::size_t i = step * 6;
        expectNear(mesh.vertices[i], base);
        expectNear(mesh.vertices[i + 3], base + glm::vec3{0.0f, 0.3f, 0.0f});
        for (std::size_t rim : {i + 1, i + 2, i + 4, i + 5}) {
            EXPECT_NEAR(mesh.vertices[rim].y, base.y, kTolerance);
            EXPECT_NEAR(glm::length(mesh.vertices[rim] - base), 0.07f, kTolerance);
        }
        // The side normals lean outwards and up, unit length.
        for (std::size_t side : {i + 4, i + 5}) {
            EXPECT_NEAR(glm::length(mesh.normals[side]), 1.0f, kTolerance);
            EXPECT_GT(mesh.normals[side].y, 0.0f);
            EXPECT_GT(glm::dot(mesh.normals[side], mesh.vertices[side] - base), 0.0f);
        }
    }
    // The side triangle comes before the base triangle of each step.
    EXPECT_EQ(mesh.triangles[0], (glm::uvec3{3, 4, 5}));
    EXPECT_EQ(mesh.triangles[1], (glm::uvec3{0, 1, 2}));
}

TEST(SubMeshShape, CylinderSideNormalsPointAwayFromTheAxis) {
    const SubMesh mesh = SubMesh::cylinder(24, 0.03f, 1.0f, glm::vec3{0.0f});
    ASSERT_EQ(mesh.vertices.size(), 240u);
    for (std::size_t step = 0; step < 24; ++step) {
        // Ten vertices per step: three for the top triangle, three for the bottom one and four for
        // the side quad, whose normals are radial.
        const std::size_t i = step * 10;
        expectNear(mesh.vertices[i], {0.0f, 1.0f, 0.0f});
        expectNear(mesh.vertices[i + 3], {0.0f, 0.0f, 0.0f});
        for (std::size_t side = i + 6; side < i + 10; ++side) {
            const glm::vec3 radial{mesh.vertices[side].x, 0.0f, mesh.vertices[side].z};
            // A unit normal times the radius must equal the vertex's offset from the axis, so one
            // comparison covers direction, length and the zero y component.
            expectNear(mesh.normals[side] * 0.03f, radial);
        }
    }
    EXPECT_EQ(mesh.triangles[0], (glm::uvec3{6, 9, 8}));
    EXPECT_EQ(mesh.triangles[3], (glm::uvec3{3, 4, 5}));
}

TEST(SubMeshShape, SphereVerticesLieOnItWithNormalsOutwards) {
    const glm::vec3 centre{1.0f, 2.0f, 3.0f};
    const SubMesh mesh = SubMesh::sphere(24, 0.12f, centre);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        EXPECT_NEAR(glm::length(mesh.vertices[i] - centre), 0.12f, kTolerance);
        // The same comparison as for the cylinder side, here with the full offset from the centre.
        expectNear(mesh.normals[i] * 0.12f, mesh.vertices[i] - centre);
    }
}

TEST(SubMeshShape, BoxFacesComeInPairsAlongEachAxis) {
    const glm::vec3 centre{0.0f, 1.375f, 0.0f};
    const SubMesh mesh = SubMesh::box(0.15f, centre);
    ASSERT_EQ(mesh.vertices.size(), 24u);
    // Per face, the axis it lies across and the side of the centre it lies on.
    const int axes[6] = {1, 1, 0, 0, 2, 2};
    const float sides[6] = {1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f};
    for (std::size_t face = 0; face < 6; ++face) {
        for (std::size_t corner = 0; corner < 4; ++corner) {
            // Subtracting the centre leaves one component per face that is fixed at plus or minus
            // half an edge, whichever corner is looked at.
            const glm::vec3 offset = mesh.vertices[face * 4 + corner] - centre;
            EXPECT_NEAR(offset[axes[face]], sides[face] * 0.075f, kTolerance) << face << " " << corner;
        }
        // Both triangles of a face share its first corner, and their indices are shifted by four
        // per face: face 5 uses 20, 21, 22 and 20, 22, 23.
        EXPECT_EQ(mesh.triangles[face * 2], (glm::uvec3(face * 4) + glm::uvec3{0, 1, 2}));
        EXPECT_EQ(mesh.triangles[face * 2 + 1], (glm::uvec3(face * 4) + glm::uvec3{0, 2, 3}));
    }
    expectNear(mesh.vertices[0], centre + glm::vec3{-0.075f, 0.075f, -0.075f});
    expectNear(mesh.vertices[8], centre + glm::vec3{0.075f, -0.075f, -0.075f});
    expectNear(mesh.vertices[16], centre + glm::vec3{-0.075f, -0.075f, 0.075f});
}

TEST(SubMeshShape, ZeroSegmentsBuildNothing) {
    // No segments means an empty mesh as the result, even where the sweep is also zero, as in the
    // last check.
    EXPECT_TRUE(SubMesh::ringSector(1.0f, 0.9f, 0, 0.0, 90.0, glm::vec3{0.0f}).vertices.empty());
    EXPECT_TRUE(SubMesh::cone(0, 1.0f, 1.0f, glm::vec3{0.0f}).vertices.empty());
    EXPECT_TRUE(SubMesh::cylinder(0, 1.0f, 1.0f, glm::vec3{0.0f}).vertices.empty());
    EXPECT_TRUE(SubMesh::sphere(0, 1.0f, glm::vec3{0.0f}).vertices.empty());
    EXPECT_TRUE(SubMesh::ringSector(1.0f, 0.9f, 0, 0.0, 0.0, glm::vec3{0.0f}).triangles.empty());
}

TEST(SubMeshShape, AppendMovesTheOtherTrianglesPastTheVerticesHeld) {
    SubMesh first;
    first.vertices.assign(6, glm::vec3{1.0f});
    first.normals.assign(6, glm::vec3{0.0f, 1.0f, 0.0f});
    first.triangles = {{0, 1, 2}, {3, 4, 5}};
    SubMesh second;
    second.vertices = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    second.normals.assign(4, glm::vec3{0.0f, 0.0f, 1.0f});
    second.uvs.assign(4, glm::vec2{0.5f});
    second.triangles = {{0, 1, 2}};

    first.append(second);
    EXPECT_EQ(first.vertices.size(), 10u);
    EXPECT_EQ(first.vertices[7], (glm::vec3{1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(first.normals.size(), 10u);
    EXPECT_EQ(first.normals[9], (glm::vec3{0.0f, 0.0f, 1.0f}));
    // The first mesh has no texture coordinates and append does not pad them, so ten vertices
    // stand beside four coordinates. An index into uvs matches the vertex index only when both
    // meshes carried them.
    EXPECT_EQ(first.uvs.size(), 4u);
    // The appended triangle 0, 1, 2 moves up by the six vertices already held and becomes 6, 7, 8;
    // the two earlier ones stay as they were.
    EXPECT_EQ(first.triangles, (std::vector<glm::uvec3>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
}

TEST(SubMeshShape, TransformMovesPointsAndNormalsByTheInverseTranspose) {
    SubMesh mesh;
    mesh.vertices = {{1.0f, 2.0f, 3.0f}};
    mesh.normals = {{1.0f, 1.0f, 0.0f}};
    // The scale applies first and the translation second, so x = 1 becomes 1 * 2 + 10 = 12. The
    // translation has no effect on the normal.
    const glm::mat4 matrix =
        glm::scale(glm::translate(glm::mat4(1.0f), {10.0f, 0.0f, 0.0f}), glm::vec3{2.0f, 1.0f, 1.0f});
    mesh.transform(matrix);
    expectNear(mesh.vertices[0], {12.0f, 2.0f, 3.0f});
    // Stretching x by 2 halves the normal's x; the normal is not made unit again.
    expectNear(mesh.normals[0], {0.5f, 1.0f, 0.0f});
}

} // namespace
