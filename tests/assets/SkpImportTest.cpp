/*
 * Follows a SketchUp model from single faces to a saved project. The first cases triangulate loops
 * directly; the later ones write a model as JSON text into a .skp file, run it through an importer
 * or a whole library project, and compare the assets, journal or document with values worked out
 * from the same coordinates. Models are in inches and results in metres, so expected values go
 * through kInch. The geometry helpers at the top serve both kinds of case. Cases that change
 * TMPDIR or the desktop hold a scoped object that must exist before the import starts.
 */
#include "support/EntityLookup.h"
#include "support/ImportedAssets.h"
#include "support/LibraryProject.h"
#include "support/NearVectors.h"
#include "support/TempDir.h"
#include "support/UnwritableDesktop.h"

#include "api/ObjectDefinition.h"
#include "api/RealisticMaterial.h"
#include "api/Texture.h"
#include "asset/AssetImporter.h"
#include "asset/ImportCodes.h"
#include "asset/asset/FileConfigAsset.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/SceneGraphAsset.h"
#include "asset/asset/TextureAsset.h"
#include "bridge/FaceTriangulation.h"
#include "bridge/SkpAssetImporter.h"
#include "document/Archetypes.h"
#include "document/Camera.h"
#include "document/Heliodon.h"
#include "document/ImporterDescriptor.h"
#include "document/ObjectInstance.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"
#include "foundation/system/KnownFolders.h"

#include <CDT.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::entityNamed;
using quorin::test::expectNear;
namespace fs = std::filesystem;

using Loop = std::vector<glm::vec3>;

// ---------------------------------------------------------------------------------------------
// Geometry checks shared by the triangulation and import cases.

double triangleArea(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // Half the length of the cross product of two sides. It holds for a triangle at any tilt, so
    // no projection is needed here.
    return 0.5 * static_cast<double>(glm::length(glm::cross(b - a, c - a)));
}

// Twice the signed area of a loop projected on the plane of two axes.
double loopArea(const Loop& loop, int x, int y) {
    // The shoelace sum, positive for a loop that runs counter-clockwise seen with x to the right
    // and y up. The square (0,0), (4,0), (4,4), (0,4) adds 0 + 16 + 16 + 0 = 32, twice its area of
    // 16. The modulo below closes the loop from the last vertex back to the first.
    double area = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const glm::vec3& a = loop[i];
        const glm::vec3& b = loop[(i + 1) % loop.size()];
        area += static_cast<double>(a[x]) * b[y] - static_cast<double>(b[x]) * a[y];
    }
    return area;
}

// Counts the edges that a ray from the point towards +x crosses; an odd count means inside. For
// (1, 2) in a square from 0 to 4, the edge at x = 4 is crossed and the one at x = 0 is not, so the
// answer is inside. A point exactly on an edge may fall either way, which is why callers pass
// triangle centres.
bool insideLoop(const glm::vec3& point, const Loop& loop, int x, int y) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const glm::vec3& a = loop[i];
        const glm::vec3& b = loop[j];
        // The comparison is strict on both ends, so a vertex at the ray's own height is not
        // counted twice and a level edge is skipped. That also keeps the division below from
        // having a zero divisor.
        if ((a[y] > point[y]) != (b[y] > point[y]) &&
            point[x] < (b[x] - a[x]) * (point[y] - a[y]) / (b[y] - a[y]) + a[x]) {
            inside = !inside;
        }
    }
    return inside;
}

// The triangles of a planar face, checked against the face itself: the face's area is covered
// exactly, every triangle lies inside the outer loop and outside every hole, and every triangle
// turns about `normal`. `x` and `y` name the axes of a plane the face projects onto.
void expectCoversFace(const std::vector<glm::vec3>& positions, const std::vector<glm::uvec3>& triangles,
                      const glm::vec3& normal, const Loop& outer, const std::vector<Loop>& holes, int x,
                      int y, double areaScale = 1.0) {
    // Absolute values are used because holes may run either way round. A square of side 4 with a
    // hole of side 2 gives 32 - 8 = 24 in doubled areas, which the factor of 0.5 turns into 12.
    double expected = std::abs(loopArea(outer, x, y));
    for (const Loop& hole : holes) {
        expected -= std::abs(loopArea(hole, x, y));
    }
    expected *= 0.5 * areaScale;
    double covered = 0.0;
    for (const glm::uvec3& triangle : triangles) {
        // Checked before the positions are read. A failed ASSERT leaves just this helper, and the
        // calling case goes on.
        ASSERT_LT(std::max({triangle.x, triangle.y, triangle.z}), positions.size());
        const glm::vec3 a = positions[triangle.x];
        const glm::vec3 b = positions[triangle.y];
        const glm::vec3 c = positions[triangle.z];
        const glm::vec3 turn = glm::cross(b - a, c - a);
        // A triangle without area has no direction, and normalizing its zero vector below would
        // give numbers that mean nothing.
        ASSERT_GT(glm::length(turn), 0.0f);
        EXPECT_GT(glm::dot(glm::normalize(turn), normal), 0.999f) << "a triangle turns against the face";
        // Centres alone would let triangles overlap or leave gaps. Together with the sum of areas
        // at the end they show that the face is covered once.
        const glm::vec3 centre = (a + b + c) / 3.0f;
        EXPECT_TRUE(insideLoop(centre, outer, x, y)) << "a triangle outside the face";
        for (const Loop& hole : holes) {
            EXPECT_FALSE(insideLoop(centre, hole, x, y)) << "a triangle inside a hole";
        }
        covered += triangleArea(a, b, c);
    }
    // The tolerance is a ten-thousandth of the area, but not less than 1e-4, so that faces smaller
    // than one square unit are not held to a bound below float precision.
    EXPECT_NEAR(covered, expected, 1e-4 * std::max(1.0, expected));
}

// Triangle indices count through the outer loop and then through each hole in the order given, so
// the positions have to be joined the same way. Repeated corners stay in: with a corner doubled in
// an outer loop of five, the hole still starts at index 5.
std::vector<glm::vec3> concatenated(const Loop& outer, const std::vector<Loop>& inner) {
    std::vector<glm::vec3> all = outer;
    for (const Loop& loop : inner) {
        all.insert(all.end(), loop.begin(), loop.end());
    }
    return all;
}

// ---------------------------------------------------------------------------------------------
// Face triangulation.

TEST(FaceTriangulation, CoversFacesWithHolesAndConcaveCornersAndTurnsWithTheOuterLoop) {
    // A triangles value of 0 leaves the count unchecked. Where it is given, it is the number of
    // vertices plus two for each hole, minus two: 8 + 2 - 2 = 8 for the square with a square hole,
    // 6 - 2 = 4 for the L shape.
    struct Case {
        const char* name;
        Loop outer;
        std::vector<Loop> inner;
        glm::vec3 normal;
        std::size_t triangles;
    };
    const Loop square{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    const Case cases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {0, 0, 1}, 1},
        {"square with a square hole", square, {{{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}}}, {0, 0, 1}, 8},
        {"square with two holes",
         square,
         {{{0.5f, 0.5f, 0}, {0.5f, 1.5f, 0}, {1.5f, 1.5f, 0}, {1.5f, 0.5f, 0}},
          {{2, 2, 0}, {2, 3.5f, 0}, {3.5f, 3.5f, 0}, {3.5f, 2, 0}}},
         {0, 0, 1},
         0},
        // Counter-clockwise about +z, starting at the concave corner's neighbour: the first three
        // vertices turn the other way.
        {"L shape from its concave corner",
         {{20, 10, 0}, {10, 10, 0}, {10, 20, 0}, {0, 20, 0}, {0, 0, 0}, {20, 0, 0}},
         {},
         {0, 0, 1},
         4},
        {"first three vertices on one line",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}},
         {},
         {0, 0, 1},
         3},
        {"clockwise square", {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}}, {}, {0, 0, -1}, 2},
        // A repeated corner before a hole: the hole's vertices follow the dropped duplicate.
        {"repeated corner before a hole",
         {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
         {{{1, 1, 0}, {1, 2, 0}, {2, 2, 0}, {2, 1, 0}}},
         {0, 0, 1},
         0},
        // Two triangles meeting at a vertex the loop passes twice.
        {"loop through one point twice",
         {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 2, 0}, {0, 2, 0}},
         {},
         {0, 0, 1},
         2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const FaceTriangles face = triangulateFace(each.outer, each.inner);
        ASSERT_EQ(face.fault, FaceFault::None);
        // The expected direction is that of the outer loop alone: the clockwise square has to come
        // out with -z, and the holes, which run against their outer loops, must not turn the
        // result.
        expectNear(face.normal, each.normal);
        if (each.triangles != 0) {
            EXPECT_EQ(face.triangles.size(), each.triangles);
        }
        expectCoversFace(concatenated(each.outer, each.inner), face.triangles, face.normal, each.outer,
                         each.inner, 0, 1);
    }
}

TEST(FaceTriangulation, ATiltedFaceKeepsItsAreaAndNormal) {
    // The face lies in the plane z = y. Its first edge (2, 0, 0) crossed with the next, (0, 2, 2),
    // gives (0, -4, 4), hence the normal expected below. Seen on x and y the area is 4 - 1 = 3;
    // multiplied by the square root of 2 it becomes the true 4.24.
    const Loop outer{{0, 0, 0}, {2, 0, 0}, {2, 2, 2}, {0, 2, 2}};
    const Loop hole{{0.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 1.5f}, {1.5f, 1.5f, 1.5f}, {1.5f, 0.5f, 0.5f}};
    const FaceTriangles face = triangulateFace(outer, {hole});
    ASSERT_EQ(face.fault, FaceFault::None);
    expectNear(face.normal, glm::normalize(glm::vec3(0, -1, 1)));
    // Projected on x and y the areas shrink by cos 45°.
    expectCoversFace(concatenated(outer, {hole}), face.triangles, face.normal, outer, {hole}, 0, 1,
                     std::sqrt(2.0));
}

TEST(FaceTriangulation, RefusesWhatHasNoSurface) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        Loop outer;
        std::vector<Loop> inner;
        FaceFault fault;
    };
    // The order of the tests inside triangulateFace shows in which fault is named. Points on one
    // line are Linear, while the loop that goes out and back has a point off that line and
    // encloses nothing, so it is NoTriangle. The crossing hole reaches y = 6 where the outer loop
    // ends at y = 4.
    const Case cases[] = {
        {"two vertices", {{0, 0, 0}, {1, 0, 0}}, {}, FaceFault::Odd},
        {"a coordinate that is not a number", {{0, 0, 0}, {1, 0, 0}, {0, nan, 0}}, {}, FaceFault::Odd},
        {"an infinite hole vertex",
         {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}},
         {{{1, 1, 0}, {1, INFINITY, 0}, {2, 1, 0}}},
         FaceFault::Odd},
        {"collinear points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}}, {}, FaceFault::Linear},
        {"a hole crossing the outer loop",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
         {{{1, 1, 0}, {1, 6, 0}, {2, 6, 0}, {2, 1, 0}}},
         FaceFault::WrongTopology},
        {"a loop that goes out and back",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}},
         {},
         FaceFault::NoTriangle},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const FaceTriangles face = triangulateFace(each.outer, each.inner);
        EXPECT_EQ(face.fault, each.fault);
        // A refused face has to come back with no triangles at all, not with those found before
        // the fault showed.
        EXPECT_TRUE(face.triangles.empty());
    }
}

TEST(CdtStandIn, MapsDuplicatesToTheIndicesLeftAfterTheirRemoval) {
    // Point 2 repeats point 1, and point 3 repeats point 0 because -0.0 equals 0.0 in a
    // comparison. Points 0, 1 and 4 remain and become 0, 1 and 2.
    std::vector<CDT::V2d<float>> points{{0, 0}, {1, 0}, {1, 0}, {-0.0f, 0}, {1, 1}};
    const auto getX = [](const CDT::V2d<float>& p) {
        return p.x;
    };
    const auto getY = [](const CDT::V2d<float>& p) {
        return p.y;
    };
    const CDT::DuplicatesInfo info = CDT::FindDuplicates(points, getX, getY);
    EXPECT_EQ(info.duplicates, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(info.mapping, (std::vector<std::size_t>{0, 1, 1, 0, 2}));
    // The mapping was worked out for the list before removal and leads to places in the list after
    // it, so points and edges both have to be brought over before they are used together.
    CDT::RemoveDuplicates(points, info.duplicates);
    ASSERT_EQ(points.size(), 3U);
    EXPECT_EQ(points[2].x, 1.0f);
    EXPECT_EQ(points[2].y, 1.0f);
    CDT::EdgeVec edges{{4, 2}, {3, 1}};
    // Edge {4, 2} becomes 2 and 1, and {3, 1} becomes 0 and 1. The first is expected as {1, 2},
    // since the order in which an edge names its ends does not matter.
    CDT::RemapEdges(edges, info.mapping);
    EXPECT_EQ(edges, (CDT::EdgeVec{{1, 2}, {0, 1}}));
}

TEST(CdtStandIn, TopologyCheckRejectsBrokenNeighboursAndOverusedSides) {
    CDT::Triangulation<double> triangulation;
    triangulation.insertVertices(std::vector<CDT::V2d<double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    triangulation.insertEdges({{0, 1}, {1, 2}, {2, 3}, {0, 3}});
    // Until this call the triangulation still holds the helper triangles around the square.
    // Afterwards the two halves of the square are left and the vertex indices start at 0.
    triangulation.eraseOuterTrianglesAndHoles();
    ASSERT_EQ(triangulation.triangles.size(), 2U);
    EXPECT_TRUE(CDT::verifyTopology(triangulation));
    EXPECT_TRUE(CDT::detail::verifyTopology(4, triangulation.triangles));

    // Works on a copy, so the sound triangulation can be used again below. Triangle 0 is made its
    // own neighbour in place of triangle 1, which breaks the rule that neighbours name each other.
    CDT::TriangleVec broken = triangulation.triangles;
    for (auto& neighbour : broken[0].neighbors) {
        if (neighbour == 1) {
            neighbour = 0;
        }
    }
    EXPECT_FALSE(CDT::detail::verifyTopology(4, broken));
    // All three triangles use the side between vertices 0 and 1, whichever way they run along it,
    // and a side can border two triangles at most.
    CDT::TriangleVec threeOnOneSide(3, CDT::Triangle{{0, 1, 2}, {}});
    threeOnOneSide[1].vertices = {1, 0, 3};
    threeOnOneSide[2].vertices = {0, 1, 3};
    EXPECT_FALSE(CDT::detail::verifyTopology(4, threeOnOneSide));
    // The triangles reach vertex 3, so a count of 2 vertices cannot be right for them.
    EXPECT_FALSE(CDT::detail::verifyTopology(2, triangulation.triangles));
    // Once the outer triangles are erased the triangulation is finished, and adding a vertex to it
    // is an error.
    EXPECT_THROW(triangulation.insertVertices(std::vector<CDT::V2d<double>>{{5, 5}}), std::logic_error);
}

// ---------------------------------------------------------------------------------------------
// The SketchUp importer over stand-in models.

constexpr double kInch = 0.0254;

// The model used throughout: a brick face (textured) with two holes, a brick face with a
// repeated corner and a hole, a glass L-shaped face described from its concave corner, a
// collinear face (no material), a photo image, and two instances of a window component; the
// sun at 1700000000 s; a perspective view "Front" and an orthographic "Top/Plan".
const char* const kHouse = R"({
  "format": "sketchup-standin", "version": 1,
  "materials": [
    {"name": "Bricks", "type": "textured",
     "texture": {"file": "C:\\textures\\bricks.png", "width": 2, "height": 2, "fill": [200, 80, 60], "scale": [24, 12]}},
    {"name": "Glass", "type": "colored", "color": [0, 128, 255], "useOpacity": true, "opacity": 0.25}
  ],
  "definitions": [
    {"name": "Window", "guid": "w-1", "entities": {
      "faces": [{"outer": [[0,0,0], [10,0,0], [10,10,0], [0,10,0]], "material": "Glass"}]}}
  ],
  "entities": {
    "instances": [{"definition": "Window", "translation": [0, 0, 50]},
                  {"definition": "Window", "translation": [0, 0, 100]}],
    "faces": [
      {"outer": [[0,0,0], [100,0,0], [100,100,0], [0,100,0]],
       "inner": [[[10,10,0], [10,30,0], [30,30,0], [30,10,0]], [[60,50,0], [60,90,0], [80,90,0], [80,50,0]]],
       "material": "Bricks"},
      {"outer": [[200,0,0], [300,0,0], [300,0,0], [300,100,0], [200,100,0]],
       "inner": [[[220,20,0], [220,40,0], [240,40,0], [240,20,0]]],
       "material": "Bricks"},
      {"outer": [[420,10,0], [410,10,0], [410,20,0], [400,20,0], [400,0,0], [420,0,0]], "material": "Glass"},
      {"outer": [[0,0,10], [10,0,10], [20,0,10]]}
    ],
    "images": [{"name": "Photo", "file": "photo.png", "width": 40, "height": 30}]
  },
  "shadow": {"Latitude": 46.5, "Longitude": 6.6, "NorthAngle": 0, "ShadowTime": {"time": 1700000000}},
  "scenes": [
    {"name": "Front", "camera": {"eye": [100, 0, 0], "target": [0, 0, 0], "up": [0, 0, 1], "perspective": true, "fov": 35}},
    {"name": "Top/Plan", "camera": {"eye": [0, 0, 500], "target": [0, 0, 0], "up": [0, 1, 0], "perspective": false, "height": 300}}
  ]
})";

// These loops repeat, in inches, the brick faces written in kHouse. A change to the coordinates
// there has to be made here as well.
const Loop kBrickOuter{{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
const std::vector<Loop> kBrickHoles{{{10, 10, 0}, {10, 30, 0}, {30, 30, 0}, {30, 10, 0}},
                                    {{60, 50, 0}, {60, 90, 0}, {80, 90, 0}, {80, 50, 0}}};
// Left without the repeated corner at (300, 0, 0) that the model gives, as it adds nothing to the
// shape.
const Loop kSecondBrickOuter{{200, 0, 0}, {300, 0, 0}, {300, 100, 0}, {200, 100, 0}};
const Loop kSecondBrickHole{{220, 20, 0}, {220, 40, 0}, {240, 40, 0}, {240, 20, 0}};

// Converts in single precision, the same precision as the vertices these loops are compared with.
Loop inMetres(const Loop& loop) {
    Loop metres;
    for (const glm::vec3& p : loop) {
        metres.push_back(p * static_cast<float>(kInch));
    }
    return metres;
}

// The triangles of a section that lie inside a loop (by their centres), and their area.
std::vector<glm::uvec3> trianglesWithin(const SubMesh& section, const Loop& loop, int x, int y) {
    // Sorting by centre tells the faces of a shared section apart because they lie well away from
    // each other: the first brick face spans x from 0 to 100 inches, the second from 200 to 300.
    std::vector<glm::uvec3> found;
    for (const glm::uvec3& triangle : section.triangles) {
        const glm::vec3 centre =
            (section.vertices[triangle.x] + section.vertices[triangle.y] + section.vertices[triangle.z]) /
            3.0f;
        if (insideLoop(centre, loop, x, y)) {
            found.push_back(triangle);
        }
    }
    return found;
}

// Each triangle counts in full, so doubled or overlapping triangles show up as a sum that is too
// large.
double sectionArea(const SubMesh& section) {
    double area = 0.0;
    for (const glm::uvec3& t : section.triangles) {
        area += triangleArea(section.vertices[t.x], section.vertices[t.y], section.vertices[t.z]);
    }
    return area;
}

// The assets of one import.
struct SkpImported : quorin::test::ImportedAssets {
    [[nodiscard]] const RealisticMaterialAsset& realistic(const std::string& name) const {
        const auto material = byName<MaterialAsset>(name);
        EXPECT_NE(material, nullptr) << name;
        // The cast is to a reference, so a material of another model throws std::bad_cast and ends
        // the case instead of handing back a null pointer.
        return dynamic_cast<const RealisticMaterialAsset&>(*material->modelAsset());
    }
};

class SkpImport : public ::testing::Test {
protected:
    // The stream is closed at the end of its statement, so the file is complete when the path is
    // returned.
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path path = m_dir.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The descriptor is given no type, so it has to be found from the path. The run's outcome is
    // stored and not asserted, because several cases expect it to fail and then look into the
    // journal.
    [[nodiscard]] static SkpImported import(const fs::path& path) {
        const ImporterDescriptor descriptor(path, foundation::Uid::generate(), {});
        SkpImported result;
        result.importer = createImporter(nullptr, descriptor);
        EXPECT_NE(result.importer, nullptr);
        result.succeeded = result.importer->runAllSteps();
        return result;
    }

    // The fixture is built anew for each case, so cases may use the same file name without meeting
    // each other's files.
    quorin::test::TempDir m_dir;
};

TEST_F(SkpImport, AModelBecomesMaterialsMeshesDefinitionsASceneGraphViewsAndAHeliodon) {
    const fs::path path = write("house.skp", kHouse);
    const SkpImported imported = import(path);
    ASSERT_TRUE(imported.succeeded);
    EXPECT_EQ(imported.importer->descriptor().type, ImporterType::SketchUp);

    // The journal: the beginning (then the texture imports' own), and the collinear face as the
    // one fault.
    const auto infos = imported.entries(LogLevel::Info);
    ASSERT_FALSE(infos.empty());
    // A search backwards from position 0 can match at the start alone, so this asks whether the
    // entry begins with the text and leaves the rest of the line open.
    EXPECT_EQ(infos[0].rfind("0:Import begin : name [house.skp] type [SketchUp]", 0), 0U) << infos[0];
    EXPECT_EQ(imported.entries(LogLevel::Warning),
              std::vector<std::string>{"11:Import error: Can't import linear objects"});
    EXPECT_TRUE(imported.entries(LogLevel::Error).empty());
    EXPECT_TRUE(imported.entries(LogLevel::Critical).empty());

    // The configuration and the scene graph, named after the file.
    const auto configuration = imported.byName<FileConfigAsset>("house.skp");
    const auto sceneGraph = imported.byName<SceneGraphAsset>("house");
    ASSERT_NE(configuration, nullptr);
    ASSERT_NE(sceneGraph, nullptr);
    // The configuration leads to the scene graph by address, not by a pointer to it.
    EXPECT_EQ(configuration->sceneGraph, sceneGraph->descriptor().uri);

    // Materials shared by name; the collinear face's material is made although it adds nothing.
    std::vector<std::string> materialNames;
    for (const auto& material : imported.all<MaterialAsset>()) {
        materialNames.push_back(material->descriptor().name);
        EXPECT_EQ(material->model(), MaterialModel::Realistic);
        // Read through the base because the material's own model function hides the field of that
        // name.
        const auto& sections = static_cast<const MaterialVisibilityComponent&>(*material);
        EXPECT_EQ(sections.model, MaterialVisibility::Private);
        EXPECT_EQ(sections.textureSettings, MaterialVisibility::Public);
        EXPECT_EQ(sections.third, MaterialVisibility::Private);
    }
    // Sorted so that the case does not depend on the order in which materials are made. Capital
    // letters sort before small ones, which puts default last.
    std::sort(materialNames.begin(), materialNames.end());
    EXPECT_EQ(materialNames, (std::vector<std::string>{"Bricks", "Glass", "Photo", "default"}));
    const RealisticMaterialAsset& glass = imported.realistic("Glass");
    expectNear(glass.channels.diffuse.color, {0.0f, 128.0f / 255.0f, 1.0f});
    // Transmission is what opacity leaves over: 1 - 0.25 = 0.75.
    EXPECT_DOUBLE_EQ(glass.channels.transmission.value, 0.75);
    EXPECT_DOUBLE_EQ(glass.channels.ior.value, 1.0);
    EXPECT_FALSE(glass.channels.diffuse.texture.isValid());
    expectNear(imported.realistic("default").channels.diffuse.color, {1.0f, 1.0f, 1.0f});

    // The textures the converter wrote beside the model became texture assets of the import.
    for (const char* name : {"Bricks", "Photo"}) {
        SCOPED_TRACE(name);
        const Uri texture = imported.realistic(name).channels.diffuse.texture;
        ASSERT_TRUE(texture.isValid());
        // Looking the address up in this importer shows that the texture belongs to the import,
        // not just that the material holds a valid address.
        const auto asset = std::dynamic_pointer_cast<TextureAsset>(imported.importer->findAsset(texture));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->descriptor().state, AssetDescriptor::State::None);
    }
    // They were written into a folder of the import's own, never beside the model.
    EXPECT_FALSE(fs::exists(m_dir.path() / "house"));

    // One mesh and definition per node with geometry, placed at the origin.
    std::map<std::string, std::shared_ptr<ObjectDefinitionAsset>> definitions;
    for (const auto& definition : imported.all<ObjectDefinitionAsset>()) {
        // Two definitions with one name would overwrite each other here, so the size check below
        // also proves that the names are unique.
        definitions[definition->descriptor().name] = definition;
    }
    ASSERT_EQ(definitions.size(), 3U);
    for (const char* name : {"Window", "Window_1", "Root"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(definitions.contains(name));
        const auto mesh = imported.byName<MeshAsset>(name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_TRUE(mesh->descriptor().isPrivate);
        EXPECT_EQ(definitions.at(name)->mesh(), mesh->descriptor().uri);
        // The scene graph groups its nodes by the definition they place, so each of the three
        // definitions is looked up by its own address and has one node.
        const auto& nodes = sceneGraph->nodes.at(definitions.at(name)->descriptor().uri);
        ASSERT_EQ(nodes.size(), 1U);
        // Every placement of a component keeps the component's name; its assets are made unique.
        EXPECT_EQ(nodes[0].name, std::string(name) == "Root" ? "Root" : "Window");
        EXPECT_TRUE(nodes[0].visible);
        EXPECT_TRUE(nodes[0].instance.isValid());
        EXPECT_FALSE(nodes[0].parent.isValid());
        // The node's transform stays the identity because the placement is already in the
        // vertices. If both carried it, the windows would be moved twice.
        expectNear(nodes[0].transform.position(), {0, 0, 0});
        expectNear(nodes[0].transform.scale(), {1, 1, 1});
    }
    // The windows carry their placement in their vertices.
    for (const auto& [name, height] : std::map<std::string, float>{{"Window", 50.0f}, {"Window_1", 100.0f}}) {
        const auto mesh = imported.byName<MeshAsset>(name);
        ASSERT_EQ(mesh->sections().size(), 1U);
        const auto& section = dynamic_cast<const SubMesh&>(*mesh->sections()[0]);
        EXPECT_EQ(section.triangles.size(), 2U);
        for (const glm::vec3& vertex : section.vertices) {
            // 50 inches are 1.27 m and 100 inches are 2.54 m. The second window gets its own mesh
            // for that reason: the same shape, with other vertices.
            EXPECT_NEAR(vertex.z, height * kInch, 1e-6);
        }
        // The window is 10 by 10 inches, so 100 square inches or about 0.0645 square metres.
        EXPECT_NEAR(sectionArea(section), 100.0 * kInch * kInch, 1e-7);
        EXPECT_EQ(definitions.at(name)->materials(),
                  std::vector<Uri>{imported.byName<MaterialAsset>("Glass")->descriptor().uri});
    }

    // The model's own geometry: one section per material in order of appearance.
    const auto root = imported.byName<MeshAsset>("Root");
    // Four materials were made, but the collinear face adds no triangles, so the default material
    // has no section here.
    ASSERT_EQ(root->sections().size(), 3U);
    std::vector<Uri> expectedMaterials;
    for (const char* name : {"Bricks", "Glass", "Photo"}) {
        expectedMaterials.push_back(imported.byName<MaterialAsset>(name)->descriptor().uri);
    }
    // The materials stand in the same order as the sections, and entry i of one belongs to entry i
    // of the other. PlacedModel::gather relies on this pairing.
    EXPECT_EQ(definitions.at("Root")->materials(), expectedMaterials);
    for (const auto& section : root->sections()) {
        const auto& mesh = dynamic_cast<const SubMesh&>(*section);
        EXPECT_EQ(mesh.normals.size(), mesh.vertices.size());
        EXPECT_EQ(mesh.uvs.size(), mesh.vertices.size());
    }

    // Bricks: both faces in one section (the second's indices after the first's 12 vertices),
    // each covering its face minus its holes, facing +z.
    const auto& bricks = dynamic_cast<const SubMesh&>(*root->sections()[0]);
    // The first face has 4 outer and twice 4 hole vertices, 12 in all. The second has 5 outer
    // vertices, its repeated corner included, and 4 for its hole, so 9: a repeated corner keeps
    // its vertex although no triangle needs it.
    EXPECT_EQ(bricks.vertices.size(), 12U + 9U);
    for (const glm::vec3& normal : bricks.normals) {
        expectNear(normal, {0, 0, 1});
    }
    std::vector<Loop> holes;
    for (const Loop& hole : kBrickHoles) {
        holes.push_back(inMetres(hole));
    }
    const auto firstFace = trianglesWithin(bricks, inMetres(kBrickOuter), 0, 1);
    const auto secondFace = trianglesWithin(bricks, inMetres(kSecondBrickOuter), 0, 1);
    // No triangle may lie outside both faces, for instance one that joins vertices of the first
    // with vertices of the second.
    EXPECT_EQ(firstFace.size() + secondFace.size(), bricks.triangles.size());
    for (const glm::uvec3& triangle : firstFace) {
        EXPECT_LT(std::max({triangle.x, triangle.y, triangle.z}), 12U);
    }
    for (const glm::uvec3& triangle : secondFace) {
        EXPECT_GE(std::min({triangle.x, triangle.y, triangle.z}), 12U);
    }
    expectCoversFace(bricks.vertices, firstFace, {0, 0, 1}, inMetres(kBrickOuter), holes, 0, 1);
    // The expected loop lacks the repeated corner while the section's vertices keep it. The area
    // is the same either way, since an edge of no length adds nothing to the shoelace sum.
    expectCoversFace(bricks.vertices, secondFace, {0, 0, 1}, inMetres(kSecondBrickOuter),
                     {inMetres(kSecondBrickHole)}, 0, 1);
    // The texture coordinates follow the texture's scale of 24 by 12 inches.
    expectNear(bricks.uvs[2], {100.0f / 24.0f, 100.0f / 12.0f}, 1e-4f);

    // Glass: the L shape, facing +z although its first corners turn the other way.
    const auto& lShape = dynamic_cast<const SubMesh&>(*root->sections()[1]);
    // The L is a square of 20 by 20 inches with a corner of 10 by 10 taken out: 400 - 100 = 300.
    // This bound is much tighter than the one inside expectCoversFace.
    EXPECT_NEAR(sectionArea(lShape), 300.0 * kInch * kInch, 1e-7);
    expectCoversFace(
        lShape.vertices, lShape.triangles, {0, 0, 1},
        inMetres({{420, 10, 0}, {410, 10, 0}, {410, 20, 0}, {400, 20, 0}, {400, 0, 0}, {420, 0, 0}}), {}, 0,
        1);
    for (const glm::vec3& normal : lShape.normals) {
        expectNear(normal, {0, 0, 1});
    }

    // The photo: two triangles over its four corners, with the image's texture coordinates.
    const auto& photo = dynamic_cast<const SubMesh&>(*root->sections()[2]);
    ASSERT_EQ(photo.vertices.size(), 4U);
    EXPECT_EQ(photo.triangles.size(), 2U);
    EXPECT_NEAR(sectionArea(photo), 40.0 * 30.0 * kInch * kInch, 1e-7);
    // The normal comes from the section itself, so this shows that the triangles agree with it but
    // not which way the photo faces. PlacedModel::expectAsImported settles the direction.
    expectCoversFace(photo.vertices, photo.triangles, photo.normals[0],
                     inMetres({{0, 30, 0}, {40, 30, 0}, {40, 0, 0}, {0, 0, 0}}), {}, 0, 1);
    expectNear(photo.uvs[1], {1.0f, 1.0f});

    // The sun settings, broken down in the machine's zone (UTC+1 for this program).
    ASSERT_EQ(configuration->heliodons.size(), 1U);
    const FileConfigAsset::HeliodonRecord& heliodon = configuration->heliodons[0];
    EXPECT_EQ(heliodon.name, "SketchUp");
    EXPECT_EQ(heliodon.mode, HeliodonMode::DateTime);
    // 1700000000 s after the start of 1970 is 22:13:20 UTC on 14 November 2023. One hour further
    // east it is 23:13:20, still on the same day.
    EXPECT_EQ(heliodon.date, (Date{14, 11, 2023}));
    EXPECT_EQ(heliodon.time, (Time{23, 13, 20}));
    EXPECT_DOUBLE_EQ(heliodon.sun.elevation, 45.0);

    // The views in metres, with their pictures on the desktop; a name cannot lead elsewhere.
    ASSERT_EQ(configuration->views.size(), 2U);
    const fs::path desktop = foundation::desktopPath();
    const FileConfigAsset::ViewRecord& front = configuration->views[0];
    EXPECT_EQ(front.name, "Front");
    // 100 inches are 2.54 m. The assets keep the model's own axes; the turn to y up shows later,
    // in the placed document.
    expectNear(front.position, {2.54f, 0, 0});
    expectNear(front.target, {0, 0, 0});
    EXPECT_DOUBLE_EQ(front.fieldOfView, 35.0);
    EXPECT_EQ(front.type, RenderType::Perspective);
    // An index into the configuration's list of heliodons, here the single one checked above.
    EXPECT_EQ(front.heliodon, 0U);
    EXPECT_EQ(front.output, desktop / "Front.png");
    const FileConfigAsset::ViewRecord& plan = configuration->views[1];
    EXPECT_EQ(plan.name, "Top/Plan");
    // An orthographic view has no opening angle, so the record holds 0.
    EXPECT_DOUBLE_EQ(plan.fieldOfView, 0.0);
    expectNear(plan.position, {0, 0, 12.7f});
    // Just the file name is altered: the slash becomes an underscore, while the record above keeps
    // the name Top/Plan. Left in, the slash would name a folder on the desktop.
    EXPECT_EQ(plan.output, desktop / "Top_Plan.png");
}

TEST_F(SkpImport, AShadowTimeOfZeroIsTheStartOf1970InTheMachinesZone) {
    const SkpImported imported = import(write("epoch.skp", R"({"format": "sketchup-standin", "version": 1,
        "shadow": {"ShadowTime": {"time": 0}}})"));
    ASSERT_TRUE(imported.succeeded);
    const auto configuration = imported.byName<FileConfigAsset>("epoch.skp");
    ASSERT_NE(configuration, nullptr);
    ASSERT_EQ(configuration->heliodons.size(), 1U);
    // Zero is a valid time and must not be taken for a missing one. In a zone one hour ahead of
    // UTC it falls at 01:00 on 1 January.
    EXPECT_EQ(configuration->heliodons[0].date, (Date{1, 1, 1970}));
    EXPECT_EQ(configuration->heliodons[0].time, (Time{1, 0, 0}));
    // Without geometry the scene graph places nothing; the model's own camera is its view.
    EXPECT_TRUE(imported.byName<SceneGraphAsset>("epoch")->nodes.empty());
    EXPECT_TRUE(imported.all<MeshAsset>().empty());
    // The model has no scenes, so the list holds one view for the model's camera, named SketchUp
    // like the heliodon in the other case.
    ASSERT_EQ(configuration->views.size(), 1U);
    EXPECT_EQ(configuration->views[0].name, "SketchUp");
}

// Sets TMPDIR while it lives and puts the previous value back.
class TemporaryFolderVariable {
public:
    explicit TemporaryFolderVariable(const fs::path& folder) {
        // The value is copied into a string at once, because the pointer from getenv need not stay
        // valid after the setenv that follows.
        if (const char* previous = std::getenv("TMPDIR")) {
            m_previous = previous;
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // An unset variable is removed again and not set to an empty text, which programs may read
    // differently.
    ~TemporaryFolderVariable() {
        if (m_previous) {
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    // A copy would put the old value back a second time, possibly while another object still needs
    // its own.
    TemporaryFolderVariable(const TemporaryFolderVariable&) = delete;
    TemporaryFolderVariable& operator=(const TemporaryFolderVariable&) = delete;

private:
    // Empty when the variable was not set before, which is a different state from a variable
    // holding an empty text.
    std::optional<std::string> m_previous;
};

// The model's textures go into a folder of the import's own in the temporary folder, gone when
// the import ends: a model whose own folder cannot take a texture folder comes in with its
// textures and leaves nothing beside itself.
TEST_F(SkpImport, TexturesAreWrittenIntoAFolderOfTheImportsOwnAndNeverBesideTheModel) {
    const fs::path path = write("house.skp", kHouse);
    // What the texture folder beside the model would have been is a file.
    std::ofstream(m_dir.path() / "house") << "a file where a folder would go";
    // Made before the variable is changed and destroyed after it is put back, so TMPDIR does not
    // point to a removed folder at the end of the case.
    const quorin::test::TempDir temporary;
    const TemporaryFolderVariable variable(temporary.path());

    const SkpImported imported = import(path);
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
    EXPECT_TRUE(imported.realistic("Bricks").channels.diffuse.texture.isValid());
    // The file in the way has to be left as it was, neither replaced by a folder nor removed.
    EXPECT_TRUE(fs::is_regular_file(m_dir.path() / "house"));
    // The importer is still held by imported at this point, so the texture folder must be gone
    // once the run ends, not when the importer is destroyed.
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

// Where no folder can be made for the textures, they are left out, each with a warning that
// names it, and the model comes in without them.
TEST_F(SkpImport, TexturesThatCannotBeWrittenOutAreLeftOutAndTheModelComesIn) {
    const fs::path path = write("house.skp", kHouse);
    // Nothing can be made in it, not even by the system's administrator.
    const TemporaryFolderVariable variable("/proc");

    const SkpImported imported = import(path);
    ASSERT_TRUE(imported.succeeded) << ::testing::PrintToString(imported.entries(LogLevel::Critical));
    EXPECT_TRUE(imported.entries(LogLevel::Error).empty());
    EXPECT_TRUE(imported.entries(LogLevel::Critical).empty());
    std::vector<std::string> leftOut;
    for (const JournalEntry& entry : imported.importer->journal().entries()) {
        // Picked out by code because the journal also holds the warning about the collinear face,
        // which has nothing to do with textures.
        if (entry.code == codeOf(LeftOutCode::TextureNotWritten)) {
            EXPECT_EQ(entry.level, LogLevel::Warning);
            leftOut.push_back(entry.subject);
        }
    }
    // The entries come in the order of the textures, and the number in each name counts on across
    // the whole model: 1 for the bricks, 2 for the photo.
    EXPECT_EQ(leftOut, (std::vector<std::string>{"bricks-texture1.png", "photo-texture2.png"}));
    EXPECT_FALSE(imported.realistic("Bricks").channels.diffuse.texture.isValid());
    EXPECT_TRUE(imported.all<TextureAsset>().empty());
    // The meshes have to be there all the same, as losing a texture must not cost the geometry
    // that uses it.
    EXPECT_FALSE(imported.all<MeshAsset>().empty());
    EXPECT_FALSE(fs::exists(m_dir.path() / "house"));
}

TEST_F(SkpImport, AModelThatCannotBeReadFailsAndKeepsTheConfigurationAndSceneGraph) {
    const fs::path path = write("broken.skp", "this is no model");
    const SkpImported imported = import(path);
    EXPECT_FALSE(imported.succeeded);
    // The one entry is the beginning of the import: the run stops before it has anything else to
    // tell.
    EXPECT_EQ(imported.entries(LogLevel::Info).size(), 1U);
    EXPECT_EQ(
        imported.entries(LogLevel::Critical),
        std::vector<std::string>{"4:An error occurred, import can't progress anymore: " + path.string()});
    // The configuration and the scene graph exist even after a failed run, so the assets of an
    // importer cannot be taken as a sign that it succeeded.
    EXPECT_EQ(imported.importer->assets().size(), 2U);
    EXPECT_NE(imported.byName<FileConfigAsset>("broken.skp"), nullptr);
    EXPECT_NE(imported.byName<SceneGraphAsset>("broken"), nullptr);
}

TEST_F(SkpImport, FacesThatCannotBeTriangulatedAreJournalledAndTheRestIsKept) {
    // The first face has two vertices. In the second, 1e300 is beyond the range of a float, so the
    // coordinate is no longer finite. In the third, the hole leaves the outer loop at y = 40 and
    // reaches y = 60. The last two are sound triangles.
    const SkpImported imported = import(write("faults.skp", R"({"format": "sketchup-standin", "version": 1,
      "entities": {"faces": [
        {"outer": [[0,0,0], [10,0,0]]},
        {"outer": [[0,0,0], [1e300,0,0], [0,10,0]]},
        {"outer": [[0,0,0], [40,0,0], [40,40,0], [0,40,0]], "inner": [[[10,10,0], [10,60,0], [20,60,0], [20,10,0]]]},
        {"outer": [[0,0,0], [10,0,0], [0,10,0]]},
        {"outer": [[0,0,5], [10,0,5], [0,10,5]]}
      ]}})"));
    ASSERT_TRUE(imported.succeeded);
    // Odd faces are warnings and a broken topology is an error, yet neither stops the run: it
    // still reports success.
    EXPECT_EQ(imported.entries(LogLevel::Warning),
              std::vector<std::string>(2, "11:Import error: Something odd while importing"));
    EXPECT_EQ(imported.entries(LogLevel::Error),
              std::vector<std::string>{"11:Import error: Triangulation has wrong topology"});
    // The two sound faces share the default material's section, the second after the first.
    const auto root = imported.byName<MeshAsset>("Root");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->sections().size(), 1U);
    const auto& section = dynamic_cast<const SubMesh&>(*root->sections()[0]);
    // Two triangles of three vertices each. The refused faces must leave no vertices behind, or
    // the indices of the sound ones would be shifted.
    ASSERT_EQ(section.vertices.size(), 6U);
    ASSERT_EQ(section.triangles.size(), 2U);
    // The first face uses vertices 0 to 2 and the second 3 to 5, so the second face's own indices
    // were raised by the 3 vertices already there.
    EXPECT_EQ(std::max({section.triangles[0].x, section.triangles[0].y, section.triangles[0].z}), 2U);
    EXPECT_EQ(std::min({section.triangles[1].x, section.triangles[1].y, section.triangles[1].z}), 3U);
    for (const glm::uvec3& triangle : section.triangles) {
        // Each is half of a 10 by 10 inch square, so 50 square inches.
        EXPECT_NEAR(triangleArea(section.vertices[triangle.x], section.vertices[triangle.y],
                                 section.vertices[triangle.z]),
                    50.0 * kInch * kInch, 1e-8);
    }
}

// ---------------------------------------------------------------------------------------------
// The whole road: the library imports the model with the SketchUp options, places it, saves it
// and opens it again.

// What a placed model shows, gathered from the document and its library.
struct PlacedModel {
    // Counts the live instances directly under the model's node; others in the document are passed
    // over.
    std::size_t instances = 0;
    // By material name: the area of its triangles and the normals they carry.
    std::map<std::string, double> areas;
    // Normals of all instances that use the material, one after the other, so a single wrong one
    // among them is found.
    std::map<std::string, std::vector<glm::vec3>> normals;
    // This colour and the size below start at zero, so a material that is not met at all fails the
    // comparison in expectAsImported.
    glm::vec3 glassColour{0.0f};
    glm::uvec2 brickTextureSize{0};

    // Goes from each instance to its definition, and from there by address to the assets in the
    // library, then adds up what its sections hold. A failed ASSERT leaves this method early with
    // partial sums, which expectAsImported then reports as well. Sums are added to what is there,
    // so each object is meant for one call.
    void gather(quorin::test::LibraryProject& project) {
        DocumentImpl& document = project.document();
        const entt::entity root = entityNamed(document, "house.skp");
        EXPECT_NE(root, entt::null);
        for (const entt::entity instance : document.registry().view<const ObjectInstanceComponent>()) {
            // The registry's view lists instances wherever they hang, so those that are not live
            // or not children of the model's node are skipped.
            if (!isLiveSceneGraphItem(document, instance) || parentOf(document, instance) != root) {
                continue;
            }
            ++instances;
            const entt::entity definitionEntity = objectInstanceDefinition(document, instance);
            const ObjectDefinition definition(definitionEntity, &document);
            const auto asset = std::dynamic_pointer_cast<ObjectDefinitionAsset>(
                project.library().getAsset(document.registry().get<Uri>(definitionEntity)));
            ASSERT_NE(asset, nullptr);
            ASSERT_TRUE(definition.mesh().has_value());
            const auto mesh = std::dynamic_pointer_cast<MeshAsset>(
                project.library().getAsset(document.registry().get<Uri>(definition.mesh()->entity())));
            ASSERT_NE(mesh, nullptr);
            const std::vector<entt::entity> materials = definition.materials();
            // Materials and sections are paired by index below, so unequal lengths would read past
            // the end of the sections.
            ASSERT_EQ(materials.size(), mesh->sections().size());
            for (std::size_t i = 0; i < materials.size(); ++i) {
                const std::string name =
                    project.library().getAsset(document.registry().get<Uri>(materials[i]))->descriptor().name;
                const auto& section = dynamic_cast<const SubMesh&>(*mesh->sections()[i]);
                // Added up over instances: the glass takes in both windows and the L shape of the
                // model's own geometry.
                areas[name] += sectionArea(section);
                normals[name].insert(normals[name].end(), section.normals.begin(), section.normals.end());
                const RealisticMaterial material(materials[i], &document);
                if (name == "Glass") {
                    glassColour = material.diffuse();
                }
                if (name == "Bricks") {
                    const std::optional<Texture> texture = material.texture(0);
                    ASSERT_TRUE(texture.has_value());
                    brickTextureSize = texture->size();
                }
            }
        }
    }

    void expectAsImported() const {
        const double squareInch = kInch * kInch;
        // The two windows and the model's own geometry.
        EXPECT_EQ(instances, 3U);
        ASSERT_EQ(areas.size(), 3U);
        // In square inches: the first face is 10000 less holes of 20 by 20 and 20 by 40, the
        // second 10000 less a hole of 20 by 20. That makes 18400, or about 11.87 square metres.
        EXPECT_NEAR(areas.at("Bricks"), (10000.0 - 400.0 - 800.0 + 10000.0 - 400.0) * squareInch, 1e-5);
        // Two windows of 100 square inches each and the L shape of 300.
        EXPECT_NEAR(areas.at("Glass"), (100.0 + 100.0 + 300.0) * squareInch, 1e-6);
        EXPECT_NEAR(areas.at("Photo"), 1200.0 * squareInch, 1e-6);
        // The model's z axis is up: its faces now face +y, the photo -y.
        for (const auto& [name, up] : std::map<std::string, glm::vec3>{
                 {"Bricks", {0, 1, 0}}, {"Glass", {0, 1, 0}}, {"Photo", {0, -1, 0}}}) {
            SCOPED_TRACE(name);
            ASSERT_FALSE(normals.at(name).empty());
            for (const glm::vec3& normal : normals.at(name)) {
                expectNear(normal, up);
            }
        }
        expectNear(glassColour, {0.0f, 128.0f / 255.0f, 1.0f});
        // The size given for the brick texture in kHouse, so the image has come through and not
        // just its address.
        EXPECT_EQ(brickTextureSize, glm::uvec2(2, 2));
    }
};

// Called for the document that imported the model and again for the one that opened the saved
// project, so both have to agree on the same values.
void expectViewsAndSun(DocumentImpl& document) {
    const entt::entity environment = entityNamed(document, "SketchUp [imported]");
    ASSERT_NE(environment, entt::null);
    EXPECT_EQ(heliodonMode(document, environment), HeliodonMode::DateTime);
    EXPECT_EQ(heliodonDate(document, environment), (Date{14, 11, 2023}));
    EXPECT_EQ(heliodonTime(document, environment), (Time{23, 13, 20}));

    const entt::entity render = entityNamed<RenderComponent>(document, "Front [imported]");
    ASSERT_NE(render, entt::null);
    EXPECT_EQ(renderEnvironment(document, render), environment);
    EXPECT_EQ(renderOutputPath(document, render), fs::path(foundation::desktopPath()) / "Front.png");
    const entt::entity camera = renderCamera(document, render);
    ASSERT_NE(camera, entt::null);
    // The eye lies on the x axis, which the turn from z up to y up leaves alone. The plan view
    // below is the one that shows the turn.
    expectNear(document.registry().get<TargetedTransform>(camera).position(), {2.54f, 0, 0});
    expectNear(document.registry().get<TargetedTransform>(camera).target(), {0, 0, 0});
    EXPECT_DOUBLE_EQ(fov(document, camera), 35.0);
    // The plan's eye, 500 inches above the model, is now above it along y.
    const entt::entity plan =
        renderCamera(document, entityNamed<RenderComponent>(document, "Top/Plan [imported]"));
    ASSERT_NE(plan, entt::null);
    // 500 inches are 12.7 m, moved from the model's z to the document's y.
    expectNear(document.registry().get<TargetedTransform>(plan).position(), {0, 12.7f, 0});
}

TEST(SkpProject, AnImportedModelIsPlacedWithItsViewsAndSunAndOpensAgainWithoutItsFiles) {
    quorin::test::LibraryProject writer;
    const fs::path model = writer.file("house.skp");
    std::ofstream(model, std::ios::binary) << kHouse;
    writer.library().importAndInstantiate(model, importerOptionsFor(ImporterType::SketchUp));
    // The document is looked at only after the project has settled, as the import need not be
    // complete when the call above returns.
    ASSERT_TRUE(writer.settle());
    ASSERT_FALSE(writer.library().importerOfFile(model).isNull());

    PlacedModel placed;
    placed.gather(writer);
    placed.expectAsImported();
    expectViewsAndSun(writer.document());

    const fs::path project = writer.file("house.slnx");
    ASSERT_TRUE(writer.document().saveAs(project));
    // The import is embedded: the project needs neither the model nor its texture folder.
    fs::remove(model);
    fs::remove_all(writer.file("house"));

    // A separate project with its own document and library, so what it shows can come from the
    // saved file alone.
    quorin::test::LibraryProject reader;
    ASSERT_TRUE(reader.document().open(project));
    ASSERT_TRUE(reader.settle());
    PlacedModel opened;
    opened.gather(reader);
    // The same expectations as before saving, so areas, normals, colour and texture must survive
    // the round trip within the same tolerances.
    opened.expectAsImported();
    expectViewsAndSun(reader.document());
}

} // namespace

namespace {

TEST_F(SkpImport, AViewWhosePictureCannotBeWrittenLosesOnlyItsPicture) {
    const fs::path path = write("shed.skp", R"({"format": "sketchup-standin", "version": 1,
      "entities": {"faces": [{"outer": [[0,0,0], [10,0,0], [0,10,0]]}]},
      "scenes": [{"name": "Front", "camera": {"eye": [100, 0, 0], "target": [0, 0, 0], "up": [0, 0, 1]}}]})");
    // Has to exist before the import runs, as the picture's path is worked out during it.
    const quorin::test::UnwritableDesktop desktop;
    const SkpImported imported = import(path);
    ASSERT_TRUE(imported.succeeded);
    const auto configuration = imported.byName<FileConfigAsset>("shed.skp");
    ASSERT_NE(configuration, nullptr);
    ASSERT_EQ(configuration->views.size(), 1U);
    EXPECT_EQ(configuration->views[0].name, "Front");
    // The view keeps its name and place in the list; an empty path stands for having no picture.
    EXPECT_TRUE(configuration->views[0].output.empty());
    EXPECT_NE(imported.byName<MeshAsset>("Root"), nullptr);
    EXPECT_EQ(imported.entries(LogLevel::Warning),
              std::vector<std::string>{
                  "4:The picture of the view Front cannot be written: Failed to find Desktop folder"});
}

TEST_F(SkpImport, AViewBeyondSinglePrecisionIsLeftOut) {
    // The second eye is at 1e300, far beyond the largest float of about 3.4e38, so it has no
    // finite value in single precision. The first view is ordinary and has to survive its
    // neighbour.
    const SkpImported imported = import(write("far.skp", R"({"format": "sketchup-standin", "version": 1,
      "scenes": [{"name": "Near", "camera": {"eye": [100, 0, 0], "target": [0, 0, 0]}},
                 {"name": "Far", "camera": {"eye": [1e300, 0, 0], "target": [0, 0, 0]}}]})"));
    ASSERT_TRUE(imported.succeeded);
    const auto configuration = imported.byName<FileConfigAsset>("far.skp");
    ASSERT_NE(configuration, nullptr);
    ASSERT_EQ(configuration->views.size(), 1U);
    EXPECT_EQ(configuration->views[0].name, "Near");
    EXPECT_EQ(
        imported.entries(LogLevel::Warning),
        std::vector<std::string>{"4:The view Far has values that are not finite numbers: it is left out"});
}

} // namespace

namespace {

// A model of a few kilobytes whose definitions each place the next twice: 2^(depth - 1)
// placements of the last, which holds a triangle when `leafFace` is set.
std::string fanModel(int depth, bool leafFace) {
    // Definition Dk places D(k+1) twice, the second time moved by one inch, and the last one holds
    // the triangle or nothing. The root places D0 once, so depth has to be at least 1. Depth 3
    // gives one D0, two D1 and four D2: 7 placements, 4 of them of the last.
    std::string definitions;
    for (int k = 0; k < depth; ++k) {
        const std::string next = "\"definition\": \"D" + std::to_string(k + 1) + "\"";
        const std::string entities =
            k + 1 < depth ? "\"instances\": [{" + next + "}, {" + next + ", \"translation\": [1, 0, 0]}]"
                          : (leafFace ? R"("faces": [{"outer": [[0,0,0], [10,0,0], [0,10,0]]}])" : "");
        definitions += std::string(k == 0 ? "" : ",") + "{\"name\": \"D" + std::to_string(k) +
                       "\", \"entities\": {" + entities + "}}";
    }
    return R"({"format": "sketchup-standin", "version": 1, "definitions": [)" + definitions +
           R"(], "entities": {"instances": [{"definition": "D0"}]}})";
}

TEST_F(SkpImport, AModelPlacingMoreTrianglesThanTheLimitFailsWithItsReason) {
    // Depth 8 places the last definition 2^7 = 128 times with one triangle each, just past the
    // limit of 100 set below.
    const fs::path path = write("forest.skp", fanModel(8, true));
    const ImporterDescriptor descriptor(path, foundation::Uid::generate(), {});
    SkpImported imported;
    imported.importer = createImporter(nullptr, descriptor);
    // The limit belongs to the SketchUp importer and has to be set between creation and run, so
    // this case cannot use the import helper, which does both at once.
    auto* sketchUp = dynamic_cast<SkpAssetImporter*>(imported.importer.get());
    ASSERT_NE(sketchUp, nullptr);
    sketchUp->setMaxTriangles(100);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(imported.importer->runAllSteps());
    // The text is thrown away, but the call is needed: it ends the capture, and Google Test allows
    // just one at a time.
    testing::internal::GetCapturedStdout();
    // A model over the limit fails as a whole with its reason as an error; it is not cut down to
    // the first 100 triangles.
    EXPECT_EQ(imported.entries(LogLevel::Error),
              std::vector<std::string>{
                  "4:The model is too large to import: the model places more than 100 triangles"});
    EXPECT_EQ(
        imported.entries(LogLevel::Critical),
        std::vector<std::string>{"4:An error occurred, import can't progress anymore: " + path.string()});
}

TEST(SkpProject, AModelPlacingMoreThanTheLimitsIsRefusedAndTheDocumentStaysAsItWas) {
    // 2^17 - 1 placements in all: past the converter's limit of 50000 placed nodes.
    quorin::test::LibraryProject project;
    const fs::path model = project.file("fan.skp");
    // Without the triangle in the last definition the model has no geometry, so the number of
    // placements alone has to trigger the refusal.
    std::ofstream(model, std::ios::binary) << fanModel(17, false);
    // Shows that the size of the file says nothing about the size of the model: under 4 KB expand
    // to 131071 placements.
    ASSERT_LT(fs::file_size(model), 4096U);
    // Taken before the import, so that entities left behind by the refused model show up as a
    // difference afterwards.
    const std::size_t entitiesBefore = project.document().registry().entities().alive();
    // Set up before the import starts, or the cancellation could pass unseen.
    quorin::test::ImportEvents events(project.library());
    project.library().importAndInstantiate(model, importerOptionsFor(ImporterType::SketchUp));
    ASSERT_TRUE(project.settle());
    EXPECT_TRUE(project.library().importerOfFile(model).isNull());
    EXPECT_EQ(project.document().registry().entities().alive(), entitiesBefore);
    EXPECT_EQ(project.document().registry().view<const ObjectInstanceComponent>().size_hint(), 0U);
    const std::vector<std::string> changes = events.changes();
    // Looked for anywhere in the list, since other changes may be reported before or after it.
    EXPECT_NE(std::find(changes.begin(), changes.end(), "importCancelled"), changes.end())
        << ::testing::PrintToString(changes);
}

} // namespace
