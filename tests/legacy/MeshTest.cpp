// The legacy triangle mesh and the interface through which the program reads it: sorting into
// sections, kept and dropped attribute lists, smoothing across creases and materials, feature
// edges, connected parts and material boxes.
#include "QrSln/QrsMeshInterface.h"
#include "QrSln/QrvMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

using Qrv::Mesh;
using QrSln::QrsMeshInterface;

namespace {

using Point = Mesh::Point;

// The three corners are positions in the point list handed to fill, and the winding a, b, c
// decides which side the face normal points to.
struct Tri {
    uint32_t a, b, c, material;
};

// A mesh made of the points and triangles in one editor.
void fill(Mesh& mesh, const std::vector<Point>& points, const std::vector<Tri>& triangles) {
    // The editor is destroyed when fill returns, and the tests read sections, boxes and edges only
    // after that. Keep the reads outside its lifetime.
    Mesh::Editor editor(mesh, false);
    // Points go in before triangles and in list order, so on a fresh mesh a corner number in a Tri
    // equals the position in the list.
    for (const Point& p : points)
        editor.addVertex(p);
    for (const Tri& t : triangles)
        editor.addTriangle(t.a, t.b, t.c, t.material);
}

std::array<double, 3> sub(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
// The cross product of p1 - p0 and p2 - p0, at unit length. For (0,0,0), (1,0,0), (0.3,1,0) it
// gives (0,0,1), so corners running counterclockwise face the viewer. Collinear points make the
// length 0 and the result NaN, so callers pass only triangles with an area.
std::array<double, 3> faceNormal(const Point& p0, const Point& p1, const Point& p2) {
    const auto u = sub(p1, p0);
    const auto v = sub(p2, p0);
    std::array<double, 3> n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(dot(n, n));
    return {n[0] / length, n[1] / length, n[2] / length};
}
// The angle in radians between the edges from corner to a and to b. The cosine goes to acos
// unclamped, so use it only for well-shaped corners with edges of non-zero length.
double angleAt(const Point& corner, const Point& a, const Point& b) {
    const auto u = sub(a, corner);
    const auto v = sub(b, corner);
    return std::acos(dot(u, v) / std::sqrt(dot(u, u) * dot(v, v)));
}

// The mesh holds floats while the expected values are doubles, hence the tolerance. All three
// coordinates are checked even if the first fails, and the label tells which corner was wrong.
void expectNear(const Point& actual, const std::array<double, 3>& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected[0], 1e-5) << what;
    EXPECT_NEAR(actual.y, expected[1], 1e-5) << what;
    EXPECT_NEAR(actual.z, expected[2], 1e-5) << what;
}

// Two triangles sharing the edge from vertex 0 to vertex 1 (along x): A = (0, 1, 2) in the plane
// z = 0 facing +z, and B = (1, 0, 3) turned by the dihedral angle about the edge.
std::vector<Point> hinge(double degrees) {
    // B's normal works out as (0, sin t, cos t) against A's (0, 0, 1), so the angle between the
    // normals is t itself. At 0 degrees vertex 3 is (0.6, -1, 0) and the two triangles lie flat in
    // one plane.
    const double t = degrees * std::numbers::pi / 180.0;
    return {{0, 0, 0}, {1, 0, 0}, {0.3f, 1, 0}, {0.6f, static_cast<float>(-std::cos(t)), static_cast<float>(std::sin(t))}};
}

// The index of the triangle whose vertex triple is the one given (the rebuild may reorder).
uint32_t find(const Mesh& mesh, const Mesh::Triangle& triangle) {
    // The comparison is exact, corner by corner: (1, 2, 0) does not match (0, 1, 2), although it
    // is the same triangle rotated.
    const auto& list = mesh.impl().triangles;
    for (uint32_t i = 0; i < list.size(); ++i) {
        if (list[i] == triangle)
            return i;
    }
    // The failure is recorded without ending the test, so an index still has to be returned; 0 can
    // be used by callers in any mesh that has triangles.
    ADD_FAILURE() << "triangle not found";
    return 0;
}

// Needs a mesh whose earlier editor is already gone, because the loop relies on the sections
// formed by then. The angle is in degrees, the same unit as hinge takes.
void smoothAll(Mesh& mesh, float angle) {
    Mesh::Editor editor(mesh, false);
    for (uint32_t s = 0; s < mesh.sectionCount(); ++s)
        editor.smoothSection(s, angle);
}

// A unit cube: 8 corners and 12 triangles facing outwards.
const std::vector<Point> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// Each two neighbouring entries make one cube face and share its diagonal, such as 0-2 for the
// first pair. The winding of (0, 2, 1) gives the normal (0, 0, -1), which points out of the
// bottom.
const std::vector<Tri> kCubeTriangles = {{0, 2, 1, 0}, {0, 3, 2, 0}, {4, 5, 6, 0}, {4, 6, 7, 0},
                                         {0, 1, 5, 0}, {0, 5, 4, 0}, {1, 2, 6, 0}, {1, 6, 5, 0},
                                         {2, 3, 7, 0}, {2, 7, 6, 0}, {3, 0, 4, 0}, {3, 4, 7, 0}};

} // namespace

TEST(LegacyMesh, AnEmptyMeshHasNoSectionsNoBoxAndNoDerivedLists) {
    Mesh mesh;
    // Read before the editor opens, so that the last check can show that an edit without content
    // never moves the time backwards. That check allows equality because both times may fall into
    // the same clock tick.
    const double created = mesh.impl().modificationTime;
    EXPECT_GT(created, 1.6e9);
    { Mesh::Editor editor(mesh, false); }
    const Mesh::Impl& impl = mesh.impl();
    EXPECT_EQ(mesh.sectionCount(), 0u);
    EXPECT_FALSE(impl.box.valid);
    EXPECT_TRUE(impl.edges.empty());
    EXPECT_TRUE(impl.parts.empty());
    EXPECT_TRUE(impl.normals.empty());
    EXPECT_TRUE(impl.uvs.empty());
    EXPECT_EQ(impl.materialBoxes.count(), 0u);
    // The buckets are there even with no box stored, so a lookup needs no special case for an
    // empty table.
    EXPECT_EQ(impl.materialBoxes.bucketCount(), 1024u);
    EXPECT_GE(impl.modificationTime, created);
}

TEST(LegacyMesh, SortsTrianglesByMaterialIntoSections) {
    Mesh mesh;
    // The materials arrive interleaved as 7, 3, 7, 3, and each triangle's corners tell its
    // material: vertices 0 to 2 belong to 7, vertices 3 to 5 to 3. A triangle sorted apart from
    // its material therefore shows.
    fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}},
         {{0, 1, 2, 7}, {3, 4, 5, 3}, {1, 2, 0, 7}, {4, 5, 3, 3}});
    const Mesh::Impl& impl = mesh.impl();
    EXPECT_EQ(impl.materialIds, (std::vector<uint32_t>{3, 3, 7, 7}));
    // One start per section and no closing entry: section 0 covers triangles 0 and 1, section 1
    // runs from 2 to the end of the list.
    EXPECT_EQ(impl.sectionStarts, (std::vector<uint32_t>{0, 2}));
    // Every triangle moved with its material.
    for (uint32_t t = 0; t < 4; ++t)
        EXPECT_EQ(impl.triangles[t][0] >= 3, impl.materialIds[t] == 3) << t;
    ASSERT_EQ(impl.normals.size(), 4u);
    // No normals were given, so the face normals are filled in. Both triangles of material 3 wind
    // the same way, so the order inside the section does not matter here.
    EXPECT_EQ(impl.normals[0][0], (Point{0, 0, 1}));

    // The whole box joins both groups, while material 3 spans (5,5,5) to (6,6,5) and material 7
    // spans (0,0,0) to (1,1,0). A box that took in the other group's points would fail one of the
    // checks below.
    ASSERT_TRUE(impl.box.valid);
    EXPECT_EQ(impl.box.min[0], 0.0f);
    EXPECT_EQ(impl.box.max[1], 6.0f);
    const Mesh::Box* three = impl.materialBoxes.find(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->min[2], 5.0f);
    EXPECT_EQ(three->max[0], 6.0f);
    const Mesh::Box* seven = impl.materialBoxes.find(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->max[0], 1.0f);
    EXPECT_EQ(seven->max[2], 0.0f);
    EXPECT_EQ(impl.materialBoxes.find(4), nullptr);
}

TEST(LegacyMesh, DropsAttributeListsThatWereNeverSet) {
    Mesh untouched;
    fill(untouched, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}, {0, 2, 1, 0}});
    EXPECT_TRUE(untouched.impl().uvs.empty());

    Mesh oneValue;
    {
        // Opened here instead of through fill, because UVs and normals are set by the index that
        // addTriangle returns, while the editor is still open.
        Mesh::Editor editor(oneValue, false);
        for (const Point& p : {Point{0, 0, 0}, Point{1, 0, 0}, Point{0, 1, 0}})
            editor.addVertex(p);
        editor.addTriangle(0, 1, 2, 0);
        const uint32_t second = editor.addTriangle(0, 2, 1, 0);
        // Two floats per corner, so the single non-zero value is v of corner 2. It is enough to
        // keep the list, and then for both triangles.
        editor.setTriangleUVs(second, {0, 0, 0, 0, 0, 0.5f});
        editor.setTriangleNormals(second, {0, 0, -1, 0, 0, -1, 0, 0, -1});
    }
    const Mesh::Impl& impl = oneValue.impl();
    ASSERT_EQ(impl.uvs.size(), 2u);
    // Looked up again because the index from the editor may no longer hold after the rebuild. With
    // two triangles, 1 - second is the other one.
    const uint32_t second = find(oneValue, {0, 2, 1});
    EXPECT_EQ(impl.uvs[second][2], (Mesh::UV{0, 0.5f}));
    EXPECT_EQ(impl.uvs[1 - second][0], (Mesh::UV{0, 0}));
    // Given normals are kept as they are; the other triangle's stay (0, 0, 0).
    EXPECT_EQ(impl.normals[second][1], (Point{0, 0, -1}));
    // Setting normals on one triangle switches off the filling in of face normals for the whole
    // mesh. With none set, this corner would read (0, 0, 1).
    EXPECT_EQ(impl.normals[1 - second][1], (Point{0, 0, 0}));

    // The mesh interface: one section, and zero pairs for a mesh without UVs.
    EXPECT_EQ(QrsMeshInterface::GetSectionsCount(untouched), 1u);
    // The UV list of this mesh is empty, yet the interface answers for each triangle, so its
    // callers need not ask whether UVs exist.
    for (uint32_t t = 0; t < 2; ++t) {
        for (const auto& [u, v] : QrsMeshInterface::GetSectionTriangleUVCoords(untouched, 0, t)) {
            EXPECT_EQ(u, 0.0f);
            EXPECT_EQ(v, 0.0f);
        }
    }
    EXPECT_EQ(QrsMeshInterface::GetSectionTriangleUVCoords(oneValue, 0, second)[2], std::pair(0.0f, 0.5f));
}

TEST(LegacyMesh, SmoothsWithinTheCreaseAngleOnly) {
    // One angle on each side of the 45 degree limit used below: 30 must blend the normals and 60
    // must leave them apart.
    for (const double dihedral : {30.0, 60.0}) {
        const std::vector<Point> p = hinge(dihedral);
        Mesh mesh;
        fill(mesh, p, {{0, 1, 2, 0}, {1, 0, 3, 0}});
        smoothAll(mesh, 45.0f);
        const Mesh::Impl& impl = mesh.impl();
        const uint32_t a = find(mesh, {0, 1, 2});
        const uint32_t b = find(mesh, {1, 0, 3});
        const auto nA = faceNormal(p[0], p[1], p[2]);
        const auto nB = faceNormal(p[1], p[0], p[3]);
        // Unshared corners keep their face normal.
        expectNear(impl.normals[a][2], nA, "A corner 2");
        // B is stored as (1, 0, 3), so its corner 0 is vertex 1 and its corner 1 is vertex 0. This
        // is why the checks at vertex 0 read normals[b][1].
        expectNear(impl.normals[b][2], nB, "B corner 2");
        if (dihedral > 45.0) {
            expectNear(impl.normals[a][0], nA, "A at vertex 0");
            expectNear(impl.normals[b][1], nB, "B at vertex 0");
            continue;
        }
        // At vertex 0: the angle-weighted sum of both face normals, at unit length.
        const double wA = angleAt(p[0], p[1], p[2]);
        // At 30 degrees the weights are about 1.279 for A and 1.030 for B, which gives roughly (0,
        // 0.231, 0.973). An unweighted mean would give (0, 0.259, 0.966), far outside the
        // tolerance, so the weighting is really tested.
        const double wB = angleAt(p[0], p[1], p[3]);
        std::array<double, 3> sum{wA * nA[0] + wB * nB[0], wA * nA[1] + wB * nB[1], wA * nA[2] + wB * nB[2]};
        const double length = std::sqrt(dot(sum, sum));
        expectNear(impl.normals[a][0], {sum[0] / length, sum[1] / length, sum[2] / length}, "A at vertex 0");
        // Exact equality on purpose: both triangles must hold the same value at a shared vertex,
        // not just nearly the same.
        EXPECT_EQ(impl.normals[a][0], impl.normals[b][1]);
        EXPECT_EQ(impl.normals[a][1], impl.normals[b][0]);
    }
}

TEST(LegacyMesh, AFaceTurnedTheOtherWayCountsWithItsNormalReversed) {
    const std::vector<Point> p = hinge(30.0);
    Mesh same;
    fill(same, p, {{0, 1, 2, 0}, {1, 0, 3, 0}});
    smoothAll(same, 45.0f);
    Mesh flipped;
    // B now runs along the shared edge from 0 to 1, as A does, so its own normal points the
    // opposite way. Added as it stands it would pull A's normal down; reversed first, it yields
    // the same result as in the first mesh.
    fill(flipped, p, {{0, 1, 2, 0}, {0, 1, 3, 0}});
    smoothAll(flipped, 45.0f);
    const Point expected = same.impl().normals[find(same, {0, 1, 2})][0];
    const Point actual = flipped.impl().normals[find(flipped, {0, 1, 2})][0];
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
    EXPECT_NEAR(actual.z, expected.z, 1e-6);
}

TEST(LegacyMesh, MaterialBoundariesStaySharpAndFlatTrianglesGetNoNormal) {
    // Ten degrees lies well within the limit of 45, so only the change of material can keep this
    // edge sharp.
    const std::vector<Point> p = hinge(10.0);
    Mesh mesh;
    fill(mesh, {p[0], p[1], p[2], p[3], {2, 0, 0}}, {{0, 1, 2, 1}, {1, 0, 3, 2}, {0, 1, 4, 1}});
    smoothAll(mesh, 45.0f);
    const Mesh::Impl& impl = mesh.impl();
    expectNear(impl.normals[find(mesh, {0, 1, 2})][0], faceNormal(p[0], p[1], p[2]), "material 1");
    expectNear(impl.normals[find(mesh, {1, 0, 3})][1], faceNormal(p[1], p[0], p[3]), "material 2");
    // The collinear triangle (0, 1, 4) has no area: no normal of its own, and it adds none.
    EXPECT_EQ(impl.normals[find(mesh, {0, 1, 4})][2], (Point{0, 0, 0}));
    // Corner 0 is shared with triangle (0, 1, 2) of the same section, but the flat triangle does
    // not take over that one's normal either.
    EXPECT_EQ(impl.normals[find(mesh, {0, 1, 4})][0], (Point{0, 0, 0}));
}

TEST(LegacyMesh, FeatureEdgesAreBoundariesAndCreases) {
    Mesh shared;
    fill(shared, kCubeCorners, kCubeTriangles);
    // Twelve triangles have 36 sides, which pair up to 18 edges. Six are diagonals between
    // triangles in one plane and do not count, which leaves the 12 edges of the cube.
    EXPECT_EQ(shared.impl().edges.size(), 12u);
    for (const auto& [a, b] : shared.impl().edges) {
        // A cube edge joins corners that differ in exactly one coordinate.
        const auto d = sub(kCubeCorners[a], kCubeCorners[b]);
        EXPECT_EQ(dot(d, d), 1.0) << a << "-" << b;
    }
    EXPECT_EQ(shared.impl().parts, std::vector<uint32_t>(12, 0));

    Mesh separate;
    std::vector<Point> points;
    std::vector<Tri> triangles;
    for (const Tri& t : kCubeTriangles) {
        // Triangle i gets the vertices 3i to 3i + 2 for itself. The corners coincide in space, but
        // no index is shared.
        const auto first = static_cast<uint32_t>(points.size());
        for (const uint32_t v : {t.a, t.b, t.c})
            points.push_back(kCubeCorners[v]);
        triangles.push_back({first, first + 1, first + 2, 0});
    }
    fill(separate, points, triangles);
    // Edges and parts are matched by vertex index, not by position: all 36 sides are boundaries
    // and each triangle is a part of its own.
    EXPECT_EQ(separate.impl().edges.size(), 36u);
    std::vector<uint32_t> labels = separate.impl().parts;
    // std::unique removes only neighbouring duplicates, so the labels are sorted first; they are
    // copied because the mesh is read-only here.
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(std::unique(labels.begin(), labels.end()) - labels.begin(), 12);

    Mesh single;
    fill(single, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 0}});
    // Boundary edges keep the direction and order of the triangle's sides, so the last is {2, 0}
    // and not {0, 2}.
    EXPECT_EQ(single.impl().edges, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 2}, {2, 0}}));
}

TEST(LegacyMesh, PartsAreLabelledInOrderOfDiscoveryWithGaps) {
    // The label 0 spreads from section 0 over the shared corners into section 1. The counter then
    // passes 1 without using it, and the separate triangle gets 2.
    Mesh mesh;
    // Triangle of material 1 and the first of material 2 share vertex 2; the last stands apart.
    fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 0}, {6, 5, 0}, {5, 6, 0}},
         {{0, 1, 2, 1}, {2, 1, 3, 2}, {4, 5, 6, 2}});
    // Section 1's first triangle was labelled from section 0, which still advances the counter.
    EXPECT_EQ(mesh.impl().parts, (std::vector<uint32_t>{0, 0, 2}));
}

TEST(LegacyMesh, MaterialsSharingABucketKeepTheirOwnBoxes) {
    // The premise of the test: if the hash changes so that these two no longer collide, choose
    // another pair, or the bucket sharing goes untested.
    EXPECT_EQ(Mesh::materialHash(1), Mesh::materialHash(257));
    Mesh mesh;
    fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 10, 10}, {11, 10, 10}, {10, 11, 10}},
         {{0, 1, 2, 1}, {3, 4, 5, 257}});
    const Mesh::Impl& impl = mesh.impl();
    EXPECT_EQ(impl.materialBoxes.count(), 2u);
    const Mesh::Box* one = impl.materialBoxes.find(1);
    const Mesh::Box* other = impl.materialBoxes.find(257);
    // Both pointers are dereferenced below, so a missing box must end the test here.
    ASSERT_TRUE(one && other);
    EXPECT_EQ(one->max[0], 1.0f);
    EXPECT_EQ(other->min[0], 10.0f);
    EXPECT_EQ(impl.box.max[0], 11.0f);
}

TEST(LegacyMeshInterface, ReadsSectionBySection) {
    Mesh mesh;
    fill(mesh, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 2}},
         {{0, 1, 2, 7}, {1, 3, 2, 3}, {2, 3, 4, 7}, {0, 4, 1, 7}});
    ASSERT_EQ(QrsMeshInterface::GetSectionsCount(mesh), 2u);
    EXPECT_EQ(QrsMeshInterface::GetSectionMaterialID(mesh, 0), 3u);
    EXPECT_EQ(QrsMeshInterface::GetSectionMaterialID(mesh, 1), 7u);
    EXPECT_EQ(QrsMeshInterface::GetSectionTrianglesCount(mesh, 0), 1u);
    EXPECT_EQ(QrsMeshInterface::GetSectionTrianglesCount(mesh, 1), 3u);
    const Mesh::Impl& impl = mesh.impl();
    for (uint32_t s = 0; s < 2; ++s) {
        for (uint32_t j = 0; j < QrsMeshInterface::GetSectionTrianglesCount(mesh, s); ++j) {
            // The interface counts triangles from the start of their section. Section 1 starts at
            // 1, so its triangle 2 is triangle 3 of the whole mesh.
            const uint32_t whole = impl.sectionStarts[s] + j;
            const auto coords = QrsMeshInterface::GetSectionTriangleCoords(mesh, s, j);
            const auto normals = QrsMeshInterface::GetSectionTriangleSmoothNormals(mesh, s, j);
            for (int k = 0; k < 3; ++k) {
                // Coordinates are reached through the vertex index, whereas normals are stored per
                // triangle corner and are read directly.
                const Point& p = impl.positions[impl.triangles[whole][k]];
                EXPECT_EQ(coords[k].x, p.x);
                EXPECT_EQ(coords[k].y, p.y);
                EXPECT_EQ(coords[k].z, p.z);
                EXPECT_EQ(normals[k].z, impl.normals[whole][k].z);
            }
        }
    }
}

TEST(LegacyMesh, ASliverDoesNotCancelTheSmoothNormalsAroundIt) {
    // The sliver (0, 1, 2) is so thin that the cosine of its angle at vertex 0 rounds above 1.
    Mesh mesh;
    // All points lie in the plane z = 0 and both triangles face +z, so each normal must come out
    // as (0, 0, 1). acos of a value above 1 is NaN, and that weight would spoil the sum at vertex
    // 0, which the second triangle shares.
    fill(mesh, {{0, 0, 0}, {0.300150007f, 0.70004499f, 0}, {0.300180018f, 0.700115144f, 0}, {-1, 0, 0}, {0, -1, 0}},
         {{0, 1, 2, 0}, {0, 3, 4, 0}});
    smoothAll(mesh, 45.0f);
    for (const auto& triple : mesh.impl().normals) {
        for (const Point& n : triple)
            EXPECT_NEAR(n.z, 1.0f, 1e-6);
    }
}
