/*
 * Builds overlay meshes by name through OverlayAssetFactory and checks their geometry at two
 * levels. The parametrised test holds a mesh against its row in kGizmos: names, section order,
 * counts, bounds, and primitives that are in range and not degenerate. The tests after it pin down
 * what counts and bounds cannot tell, such as how a circle closes, and rely on fixed section and
 * vertex indices. The triangles() and lines() helpers hand out references into the mesh, so a test
 * keeps its shared pointer while it reads them.
 */
#include "support/NearVectors.h"

#include "asset/OverlayAssetFactory.h"
#include "asset/asset/MeshAsset.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace quorin::dawn;

using quorin::test::expectNear;

// Null both when the factory makes nothing for the path and when the result is no MeshAsset, so
// callers assert on the pointer first. The factory is gone on return; the returned pointer keeps
// the mesh alive.
std::shared_ptr<MeshAsset> gizmoMesh(const std::string& path) {
    OverlayAssetFactory factory;
    return std::dynamic_pointer_cast<MeshAsset>(factory.create(Uri("overlay", path, "mesh")));
}

// A section index out of range throws from at(), and a section of another topology throws
// std::bad_cast, so a wrong index fails the test.
const SubMesh& triangles(const MeshAsset& mesh, std::size_t section) {
    return dynamic_cast<const SubMesh&>(*mesh.sections().at(section));
}

const SubLine& lines(const MeshAsset& mesh, std::size_t section) {
    return dynamic_cast<const SubLine&>(*mesh.sections().at(section));
}

struct SectionShape {
    SubSectionType topology;
    std::size_t vertices;
    // Triangles or segments.
    std::size_t primitives;
    glm::vec3 boundsMin;
    glm::vec3 boundsMax;
};

struct GizmoCase {
    // Serves as the URI path and as the suffix of the test name, so it has to be unique and made
    // of letters, digits or underscores.
    std::string path;
    std::string name;
    std::vector<SectionShape> sections;
};

// googletest finds this overload through the argument's namespace; without it a failing parameter
// would be printed as raw bytes.
void PrintTo(const GizmoCase& gizmo, std::ostream* out) {
    *out << gizmo.path;
}

constexpr SubSectionType kMesh = SubSectionType::Mesh;
constexpr SubSectionType kLine = SubSectionType::Line;

// The arrow: a shaft of 240 vertices and 96 triangles and a head of 144 and 48.
constexpr std::size_t kArrowVertices = 384;
constexpr std::size_t kArrowTriangles = 144;

// Rows list the sections in mesh order, and the tests below use the same indices. The counts
// follow from the layout: spotLightGizmo has 1 apex, 4 line ends and 40 circle points, so 45
// vertices, and 4 + 40 = 44 segments. gridGizmo's coarse section has 400 / 10 + 1 = 41 steps of 4
// vertices and 2 segments, so 164 and 82.
const std::vector<GizmoCase> kGizmos{
    {"gizmo",
     "Gizmo",
     {{kMesh, kArrowVertices, kArrowTriangles, {0.0f, -0.07f, -0.07f}, {1.3f, 0.07f, 0.07f}},
      {kMesh, kArrowVertices, kArrowTriangles, {-0.07f, 0.0f, -0.07f}, {0.07f, 1.3f, 0.07f}},
      {kMesh, kArrowVertices, kArrowTriangles, {-0.07f, -0.07f, 0.0f}, {0.07f, 0.07f, 1.3f}},
      {kMesh, 1152, 528, glm::vec3{-0.12f}, glm::vec3{0.12f}},
      {kMesh, 4, 2, {0.0f, 0.0f, 0.0f}, {0.0f, 0.4f, 0.4f}},
      {kMesh, 4, 2, {0.0f, 0.0f, 0.0f}, {0.4f, 0.0f, 0.4f}},
      {kMesh, 4, 2, {0.0f, 0.0f, 0.0f}, {0.4f, 0.4f, 0.0f}},
      {kMesh, 96, 48, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}},
      {kMesh, 24, 12, {-0.075f, 1.3f, -0.075f}, {0.075f, 1.45f, 0.075f}}}},
    {"cameraGizmo",
     "CameraGizmo",
     {{kLine, 5, 4, {-10.0f, -10.0f, -10.0f}, {10.0f, 10.0f, 0.0f}},
      {kMesh, 9, 12, glm::vec3{-0.02f}, glm::vec3{0.02f}}}},
    {"cameraTargetGizmo",
     "CameraTargetGizmo",
     {{kMesh, 21, 20, {-0.1f, -0.1f, 0.0f}, {0.1f, 0.1f, 0.0f}},
      {kMesh, 14, 8, {0.1f, 0.1f, 0.0f}, {0.3f, 0.3f, 0.0f}}}},
    {"targetGizmo",
     "TargetGizmo",
     {{kMesh, 21, 20, {-0.1f, -0.1f, 0.0f}, {0.1f, 0.1f, 0.0f}},
      {kMesh, 14, 8, {0.1f, 0.1f, 0.0f}, {0.3f, 0.3f, 0.0f}}}},
    {"spotLightGizmo", "LightGizmo", {{kLine, 45, 44, {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 0.0f}}}},
    {"gridGizmo",
     "GridGizmo",
     {{kLine, 164, 82, {-200.0f, 0.0f, -200.0f}, {200.0f, 0.0f, 200.0f}},
      {kLine, 1604, 802, {-200.0f, 0.0f, -200.0f}, {200.0f, 0.0f, 200.0f}}}},
    {"compassGizmo",
     "CompassGizmo",
     {{kMesh, 5, 3, {-1.0f, 0.0f, -0.25f}, {0.0f, 0.1f, 0.25f}},
      {kMesh, 3, 1, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.1f, 0.25f}},
      {kMesh, 11, 9, {-0.25f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f}},
      {kMesh, 7, 3, {-0.25f, 0.0f, -1.0f}, {1.0f, 0.1f, 1.0f}},
      {kLine, 36, 36, {-1.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 1.0f}}}},
    {"safeframe", "SafeFrame", {{kMesh, 8, 8, {-100.0f, -100.0f, 0.0f}, {100.0f, 100.0f, 0.0f}}}},
    {"boundingBox", "BoundingBox", {{kLine, 8, 12, glm::vec3{-1.0f}, glm::vec3{1.0f}}}},
};

class GizmoMeshes : public ::testing::TestWithParam<GizmoCase> {};

void expectBounds(const std::vector<glm::vec3>& vertices, const SectionShape& shape) {
    // Both start values lie far outside the expected bounds, so the first vertex replaces them. An
    // empty list leaves them in place and fails both comparisons.
    glm::vec3 low(1e9f);
    glm::vec3 high(-1e9f);
    for (const glm::vec3& v : vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    expectNear(low, shape.boundsMin);
    expectNear(high, shape.boundsMax);
}

void expectProperTriangles(const SubMesh& mesh) {
    for (const glm::uvec3& t : mesh.triangles) {
        // Comes before the lookups because operator[] does not check its index. A failure leaves
        // this helper but not the test that called it.
        ASSERT_LT(glm::max(t.x, glm::max(t.y, t.z)), mesh.vertices.size());
        const glm::vec3& a = mesh.vertices[t.x];
        // The cross product's length is twice the area: sides of 0.4 at a right angle give 0.16.
        // It is zero when corners coincide or lie on one line.
        const float doubleArea = glm::length(glm::cross(mesh.vertices[t.y] - a, mesh.vertices[t.z] - a));
        EXPECT_GT(doubleArea, 1e-6f) << "degenerate triangle " << t.x << " " << t.y << " " << t.z;
    }
}

void expectProperSegments(const SubLine& line) {
    for (const glm::uvec2& s : line.segments) {
        ASSERT_LT(glm::max(s.x, s.y), line.vertices.size());
        // Also catches two different indices whose vertices lie at the same place.
        EXPECT_GT(glm::distance(line.vertices[s.x], line.vertices[s.y]), 1e-4f)
            << "segment without length " << s.x << " " << s.y;
    }
}

TEST_P(GizmoMeshes, HaveTheirSectionsCountsBoundsAndOnlyProperPrimitives) {
    const GizmoCase& gizmo = GetParam();
    const std::shared_ptr<MeshAsset> mesh = gizmoMesh(gizmo.path);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->descriptor().name, gizmo.name);
    EXPECT_EQ(mesh->descriptor().uri.toString(), "overlay://" + gizmo.path + "#mesh");
    // Has to end the test on a mismatch, since the loop takes its count from the table and indexes
    // the mesh's sections unchecked.
    ASSERT_EQ(mesh->sections().size(), gizmo.sections.size());
    for (std::size_t i = 0; i < gizmo.sections.size(); ++i) {
        SCOPED_TRACE("section " + std::to_string(i));
        const SectionShape& shape = gizmo.sections[i];
        ASSERT_EQ(mesh->sections()[i]->topology(), shape.topology);
        if (shape.topology == kMesh) {
            const SubMesh& section = triangles(*mesh, i);
            EXPECT_EQ(section.vertices.size(), shape.vertices);
            EXPECT_EQ(section.triangles.size(), shape.primitives);
            expectBounds(section.vertices, shape);
            expectProperTriangles(section);
        } else {
            const SubLine& section = lines(*mesh, i);
            EXPECT_EQ(section.vertices.size(), shape.vertices);
            EXPECT_EQ(section.segments.size(), shape.primitives);
            expectBounds(section.vertices, shape);
            expectProperSegments(section);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllGizmos, GizmoMeshes, ::testing::ValuesIn(kGizmos),
                         [](const ::testing::TestParamInfo<GizmoCase>& info) { return info.param.path; });

TEST(TransformGizmoMesh, XAndZArrowsAreTheYArrowTurnedOntoTheirAxes) {
    const auto mesh = gizmoMesh("gizmo");
    ASSERT_NE(mesh, nullptr);
    const SubMesh& x = triangles(*mesh, 0);
    const SubMesh& y = triangles(*mesh, 1);
    const SubMesh& z = triangles(*mesh, 2);
    ASSERT_EQ(x.vertices.size(), y.vertices.size());
    ASSERT_EQ(z.vertices.size(), y.vertices.size());
    // Moving the axes round in a cycle is a rotation, which keeps the winding, so the index lists
    // can be equal.
    EXPECT_EQ(x.triangles, y.triangles);
    for (std::size_t i = 0; i < y.vertices.size(); ++i) {
        const glm::vec3& v = y.vertices[i];
        const glm::vec3& n = y.normals[i];
        // The Y arrow's tip (0, 1.3, 0) becomes (1.3, 0, 0) for X and (0, 0, 1.3) for Z. Normals
        // take the same exchange, as a rotation turns them like positions.
        expectNear(x.vertices[i], {v.y, v.z, v.x}, 1e-6f);
        expectNear(z.vertices[i], {v.z, v.x, v.y}, 1e-6f);
        expectNear(x.normals[i], {n.y, n.z, n.x}, 1e-6f);
        expectNear(z.normals[i], {n.z, n.x, n.y}, 1e-6f);
    }
    // The shaft ends where the head starts, and the head's tip is at 1.3.
    expectNear(y.vertices[240 + 3], {0.0f, 1.3f, 0.0f});
    // The shaft takes indices 0 to 239, so 240 is the head's first vertex; its height of 1.0
    // leaves 0.3 to the head.
    expectNear(y.vertices[240], {0.0f, 1.0f, 0.0f});
}

TEST(TransformGizmoMesh, PlaneSquaresTouchTheOriginInTheirPositiveQuadrants) {
    const auto mesh = gizmoMesh("gizmo");
    ASSERT_NE(mesh, nullptr);
    // Per square, the axis it lies across.
    const struct {
        std::size_t section;
        int flatAxis;
    } squares[] = {{4, 0}, {5, 1}, {6, 2}};
    for (const auto& square : squares) {
        const SubMesh& section = triangles(*mesh, square.section);
        expectNear(section.vertices[0], glm::vec3{0.0f}, 1e-6f);
        for (const glm::vec3& v : section.vertices) {
            // The index selects a component, 0 for x to 2 for z, so section 4 is the square in the
            // y-z plane.
            EXPECT_NEAR(v[square.flatAxis], 0.0f, 1e-6f);
            EXPECT_GE(v.x, -1e-6f);
            EXPECT_GE(v.y, -1e-6f);
            EXPECT_GE(v.z, -1e-6f);
        }
    }
}

TEST(TargetGizmoMeshes, DiscClosesAndBothTargetsDifferOnlyInName) {
    const auto camera = gizmoMesh("cameraTargetGizmo");
    const auto light = gizmoMesh("targetGizmo");
    ASSERT_TRUE(camera != nullptr && light != nullptr);
    const SubMesh& disc = triangles(*camera, 0);
    EXPECT_EQ(disc.triangles.front(), (glm::uvec3{0, 1, 2}));
    // The disc is a fan around vertex 0 with vertices 1 to 20 on the rim. Its last triangle
    // returns to vertex 1, so no duplicate rim vertex is needed.
    EXPECT_EQ(disc.triangles.back(), (glm::uvec3{0, 20, 1}));
    expectNear(disc.vertices[1], {0.1f, 0.0f, 0.0f}, 1e-6f);
    // Five of the twenty rim steps past vertex 1 make a quarter turn, which fixes the direction
    // from x towards y.
    expectNear(disc.vertices[6], {0.0f, 0.1f, 0.0f}, 1e-6f);
    for (std::size_t section = 0; section < 2; ++section) {
        EXPECT_EQ(triangles(*camera, section).vertices, triangles(*light, section).vertices);
        EXPECT_EQ(triangles(*camera, section).triangles, triangles(*light, section).triangles);
        EXPECT_TRUE(triangles(*camera, section).normals.empty());
        EXPECT_TRUE(triangles(*camera, section).uvs.empty());
    }
}

TEST(CameraGizmoMesh, CubeLeavesItsFirstVertexUnused) {
    const auto mesh = gizmoMesh("cameraGizmo");
    ASSERT_NE(mesh, nullptr);
    const SubMesh& cube = triangles(*mesh, 1);
    // There are nine vertices for eight corners, so triangles use indices 1 to 8. The spare one
    // sits at the origin, inside the cube, and leaves its bounds unchanged.
    for (const glm::uvec3& t : cube.triangles) {
        EXPECT_NE(t.x, 0u);
        EXPECT_NE(t.y, 0u);
        EXPECT_NE(t.z, 0u);
    }
    EXPECT_EQ(cube.vertices[0], glm::vec3{0.0f});
}

TEST(SpotLightGizmoMesh, ConeLinesMeetTheClosedCircle) {
    const auto mesh = gizmoMesh("spotLightGizmo");
    ASSERT_NE(mesh, nullptr);
    const SubLine& cone = lines(*mesh, 0);
    // Segments 0 to 3 run from the apex, so the circle starts at segment 4 and uses vertices 5 to
    // 44.
    EXPECT_EQ(cone.segments[4], (glm::uvec2{5, 6}));
    EXPECT_EQ(cone.segments.back(), (glm::uvec2{44, 5}));
    // The four lines end on the circle at 90, 0, 270 and 180 degrees... as vertices 15, 35, 25, 5.
    const std::size_t onCircle[] = {15, 35, 25, 5};
    for (std::size_t line = 0; line < 4; ++line) {
        EXPECT_EQ(cone.segments[line], (glm::uvec2{0, line + 1}));
        // A line ends in a vertex of its own that coincides with one on the circle, so positions
        // are compared and not indices.
        expectNear(cone.vertices[line + 1], cone.vertices[onCircle[line]], 1e-6f);
    }
}

TEST(GridGizmoMesh, FineLinesIncludeTheMainLines) {
    const auto mesh = gizmoMesh("gridGizmo");
    ASSERT_NE(mesh, nullptr);
    const SubLine& main = lines(*mesh, 0);
    const SubLine& fine = lines(*mesh, 1);
    const std::vector<glm::vec3> firstStep{
        {-200.0f, 0.0f, 200.0f}, {-200.0f, 0.0f, -200.0f}, {200.0f, 0.0f, -200.0f}, {-200.0f, 0.0f, -200.0f}};
    EXPECT_EQ(std::vector<glm::vec3>(main.vertices.begin(), main.vertices.begin() + 4), firstStep);
    EXPECT_EQ(main.segments[0], (glm::uvec2{0, 1}));
    EXPECT_EQ(main.segments[1], (glm::uvec2{2, 3}));
    EXPECT_EQ(main.vertices[160], (glm::vec3{200.0f, 0.0f, 200.0f}));
    EXPECT_EQ(fine.vertices[800], (glm::vec3{0.0f, 0.0f, 200.0f}));
    for (std::size_t i = 0; i < main.vertices.size(); ++i) {
        // One main step spans ten fine ones, or 40 vertices, and i % 4 keeps the place within the
        // step: main vertex 82 is step 20, place 2, and maps to fine vertex 802. Whole-number
        // coordinates are exact in float, so equality holds.
        EXPECT_EQ(main.vertices[i], fine.vertices[(i / 4) * 40 + i % 4]) << i;
    }
}

TEST(CompassGizmoMesh, CircleCloses) {
    const auto mesh = gizmoMesh("compassGizmo");
    ASSERT_NE(mesh, nullptr);
    const SubLine& circle = lines(*mesh, 4);
    EXPECT_EQ(circle.segments.front(), (glm::uvec2{0, 1}));
    // Reuses vertex 0, so 36 vertices are enough for 36 segments.
    EXPECT_EQ(circle.segments.back(), (glm::uvec2{35, 0}));
    for (const glm::vec3& v : circle.vertices) {
        EXPECT_NEAR(glm::length(v), 1.0f, 1e-6f);
    }
}

TEST(SafeFrameMesh, CoversTheRingAndNothingInside) {
    const auto mesh = gizmoMesh("safeframe");
    ASSERT_NE(mesh, nullptr);
    const SubMesh& frame = triangles(*mesh, 0);
    float area = 0.0f;
    for (const glm::uvec3& t : frame.triangles) {
        const glm::vec3& a = frame.vertices[t.x];
        area += glm::length(glm::cross(frame.vertices[t.y] - a, frame.vertices[t.z] - a)) / 2.0f;
        const glm::vec3 centroid = (a + frame.vertices[t.y] + frame.vertices[t.z]) / 3.0f;
        // The hole reaches from -1 to 1 on both axes, and a triangle lying within it would have
        // its centroid there too.
        EXPECT_TRUE(std::abs(centroid.x) > 1.0f || std::abs(centroid.y) > 1.0f);
    }
    // The outer square less the hole gives 40000 - 4 = 39996. Neighbouring floats of that size are
    // about 0.004 apart, which limits how tight the tolerance can be.
    EXPECT_NEAR(area, 200.0f * 200.0f - 2.0f * 2.0f, 1e-2f);
}

TEST(BoundingBoxMesh, SegmentsAreTheTwelveEdgesOfTheCube) {
    const auto mesh = gizmoMesh("boundingBox");
    ASSERT_NE(mesh, nullptr);
    const SubLine& box = lines(*mesh, 0);
    for (const glm::uvec2& s : box.segments) {
        const glm::vec3 edge = box.vertices[s.y] - box.vertices[s.x];
        EXPECT_EQ(glm::length(edge), 2.0f);
        // Together with the length this demands an edge parallel to an axis: a face diagonal would
        // have length 2.83 and a sum of 4.
        EXPECT_EQ(std::abs(edge.x) + std::abs(edge.y) + std::abs(edge.z), 2.0f);
    }
}

} // namespace
