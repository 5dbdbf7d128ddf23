// Polygons (with holes, concave, crossing) triangulated through the GLU tesselator, the
// triangulator's callbacks and errors, and the triangulated meshes of the definitions of a fixture
// file written through the stand-in scene library.
#include "CSln9/ISlnMgr.h"
#include "LibKinetor/XIAnimationMgr.h"
#include "LibMedora/XIMediasMgr.h"
#include "QrSln/CSlnFileWriteStream.h"
#include "QrSln/CSlnLoader.h"
#include "QrSln/CSlnURLTool.h"
#include "QrSln/QrsMeshInterface.h"
#include "QrSln/QrvMesh.h"
#include "XCPolygonTriangulator.h"
#include "support/ErrorText.h"
#include "support/SceneFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Quorin::XCPolygonTriangulator;
using Quorin::XCTriangleList;
using Contour = std::vector<XCPolygonTriangulator::Corner>;

namespace {

// Triangulation is checked at three levels: whole contours given to the triangulator, its static
// tesselator callbacks called by hand, and object faces written to a temporary file, loaded and
// turned into meshes. On the contour level, output indices are turned back into points, and areas,
// counts and UVs are compared with values known from the shapes. That works only if the index
// passed to the triangulator as the first free one is also the one given to the position lookup.
// On the mesh level an object's vertices must be added before its faces, because a corner copies
// its UV from the vertex it names.
struct P2 {
    double x, y;
};

// A contour of points in the plane z = 0, numbered from first; with UVs the corner's (u, v) is its
// (x, y), so interpolated UVs can be checked against the position.
Contour contour(const std::vector<P2>& points, uint32_t first, bool withUV = true) {
    Contour out;
    for (const P2& p : points) {
        // The second part, the tessellation vertex, starts out value-initialized and is filled in
        // below.
        XCPolygonTriangulator::Corner c{{p.x, p.y, 0.0}, {}};
        // Numbers run on from the start value, so a second contour must start past the last number
        // of the first; otherwise its corners would replace the earlier ones in the position map.
        c.vertex.index = first++;
        c.vertex.attributes.edgeFlag = true;
        c.vertex.attributes.hasUV = withUV;
        c.vertex.attributes.u = withUV ? static_cast<float>(p.x) : 0.0f;
        c.vertex.attributes.v = withUV ? static_cast<float>(p.y) : 0.0f;
        out.push_back(c);
    }
    return out;
}

// The position of a vertex index: a given corner, or a vertex created by combination.
struct Positions {
    std::map<uint32_t, P2> given;
    // Must equal the second argument of triangulate. Indices below it are corners the test
    // supplied, and those from it upwards are vertices the tesselator added.
    uint32_t firstNewIndex = 0;
    P2 at(const XCTriangleList& list, uint32_t index) const {
        // Added coordinates are stored as x, y, z triples. With a first new index of 100, index
        // 101 reads elements 3 and 4, and z is skipped because the shapes lie in one plane.
        if (index >= firstNewIndex)
            return {list.addedVertexCoords[(index - firstNewIndex) * 3], list.addedVertexCoords[(index - firstNewIndex) * 3 + 1]};
        // An index that was never handed out makes map::at throw, so a wrong index fails the test
        // instead of yielding some default point.
        return given.at(index);
    }
};

// Keyed by vertex index and not by place in the contour, so contours may be numbered from any
// start, such as 10, as long as their numbers do not overlap.
Positions positionsOf(const std::vector<Contour>& contours, uint32_t firstNewIndex) {
    Positions p;
    p.firstNewIndex = firstNewIndex;
    for (const Contour& c : contours) {
        for (const auto& corner : c)
            p.given[corner.vertex.index] = {corner.position[0], corner.position[1]};
    }
    return p;
}

// Half the cross product of the two edges leaving a: positive for counterclockwise corners,
// negative for clockwise ones, zero for collinear ones. (0,0), (2,0), (2,1) gives 0.5 * (2 * 1 - 2
// * 0) = 1.
double signedArea(const P2& a, const P2& b, const P2& c) {
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

// Shoelace formula, valid for convex and concave outlines that do not cross themselves. For the 4
// by 4 square the terms are 0, 16, 16 and 0, so the result is 16. The absolute value makes the
// direction of the outline irrelevant.
double polygonArea(const std::vector<P2>& points) {
    double sum = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const P2& a = points[i];
        // The modulo pairs the last point with the first, which closes the outline without a
        // repeated point.
        const P2& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return std::fabs(sum) * 0.5;
}

// The total unsigned area of the triangles, and whether any centroid lies inside the box.
struct Coverage {
    double area = 0.0;
    bool centroidInside = false;
};

// With the default box both limits are 0. No number is above and below 0 at once, so
// centroidInside stays false for callers that only want the area.
Coverage coverage(const XCTriangleList& list, const Positions& positions, const P2& holeMin = {0, 0},
                  const P2& holeMax = {0, 0}) {
    Coverage c;
    for (uint32_t t = 0; t < list.triangleCount; ++t) {
        const P2 a = positions.at(list, list.vertexIndices[t * 3]);
        const P2 b = positions.at(list, list.vertexIndices[t * 3 + 1]);
        const P2 d = positions.at(list, list.vertexIndices[t * 3 + 2]);
        // Taken without sign so that triangles of opposite direction cannot cancel out; triangles
        // lying on top of each other therefore raise the total above the polygon's area.
        c.area += std::fabs(signedArea(a, b, d));
        const P2 centre{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3};
        // Strict comparisons: a centroid exactly on the border of the box does not count as
        // inside.
        if (centre.x > holeMin.x && centre.x < holeMax.x && centre.y > holeMin.y && centre.y < holeMax.y)
            c.centroidInside = true;
    }
    return c;
}

// Counterclockwise, area 16.
const std::vector<P2> kOuter = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
// Clockwise, opposite to the outer square, with area 4; it leaves a ring of 16 - 4 = 12.
const std::vector<P2> kHole = {{1, 1}, {1, 3}, {3, 3}, {3, 1}};

} // namespace

// The simplest case, in which every output index must be one of the given corners, 10 to 13, and
// none may reach 50, where added vertices would start.
TEST(PolygonTriangulation, AConvexQuadrilateralGivesTwoTriangles) {
    XCPolygonTriangulator triangulator;
    XCTriangleList list;
    int polygon = 0;
    const std::vector<Contour> contours = {contour({{0, 0}, {2, 0}, {2, 1}, {0, 1}}, 10)};
    triangulator.triangulate(list, 50, contours, &polygon, true);
    EXPECT_EQ(list.triangleCount, 2u);
    EXPECT_EQ(list.vertexIndices.size(), 6u);
    EXPECT_EQ(list.cornerAttributes.size(), 6u);
    ASSERT_EQ(list.polygonData.size(), 2u);
    // The caller's polygon pointer is handed through unchanged, one entry per triangle, so a
    // triangle can be traced to the polygon it came from.
    EXPECT_EQ(list.polygonData[0], &polygon);
    EXPECT_EQ(list.addedVertexCount, 0u);
    EXPECT_NEAR(coverage(list, positionsOf(contours, 50)).area, 2.0, 1e-12);
    // Each corner carries its own vertex's UVs.
    for (size_t i = 0; i < 6; ++i) {
        // The UV is compared with the point that the index names, which shows that attributes and
        // indices stay in step. Exact equality holds because nothing is interpolated here.
        const P2 p = positionsOf(contours, 50).at(list, list.vertexIndices[i]);
        EXPECT_TRUE(list.cornerAttributes[i].hasUV);
        EXPECT_EQ(list.cornerAttributes[i].u, static_cast<float>(p.x));
        EXPECT_EQ(list.cornerAttributes[i].v, static_cast<float>(p.y));
    }
}

// The expected counts follow from the corners: a simple polygon with n corners gives n - 2
// triangles, and a hole adds its own corners plus 2. The L shape gives 6 - 2 = 4, the comb 12 - 2
// = 10, the ring 4 + 4 + 2 - 2 = 8.
TEST(PolygonTriangulation, HolesAndConcavePolygonsKeepTheirArea) {
    struct Case {
        const char* name;
        std::vector<std::vector<P2>> contours;
        double area;
        uint32_t triangles;
    };
    const Case cases[] = {
        {"square with a hole", {kOuter, kHole}, 12.0, 8},
        {"L shape", {{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}}, 5.0, 4},
        {"arrow", {{{0, 0}, {2, 1}, {4, 0}, {2, 4}}}, 6.0, 2},
        {"comb", {{{0, 0}, {5, 0}, {5, 2}, {4, 2}, {4, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}},
         8.0, 10},
    };
    // One triangulator serves all the cases, so state left over from one polygon would show up in
    // the next. Each case has its own list.
    XCPolygonTriangulator triangulator;
    for (const Case& c : cases) {
        std::vector<Contour> contours;
        uint32_t next = 0;
        for (const auto& points : c.contours) {
            contours.push_back(contour(points, next));
            // Serves two purposes: the start number of the following contour and, after the loop,
            // the first index free for added vertices.
            next += static_cast<uint32_t>(points.size());
        }
        XCTriangleList list;
        triangulator.triangulate(list, next, contours, nullptr, true);
        // The box is the hole of the first case. The result is looked at only for the case with
        // two contours, because the other shapes may cover that area.
        const Coverage covered = coverage(list, positionsOf(contours, next), {1, 1}, {3, 3});
        EXPECT_NEAR(covered.area, c.area, 1e-9) << c.name;
        EXPECT_EQ(list.triangleCount, c.triangles) << c.name;
        EXPECT_EQ(list.addedVertexCount, 0u) << c.name;
        if (c.contours.size() == 2) {
            EXPECT_FALSE(covered.centroidInside) << c.name;
        }
        // Checks the table itself: the area worked out from the outlines, 16 - 4 for the ring,
        // must agree with the one written down.
        EXPECT_NEAR(polygonArea(c.contours[0]) - (c.contours.size() == 2 ? polygonArea(c.contours[1]) : 0.0), c.area,
                    1e-12);
    }
}

TEST(PolygonTriangulation, CrossingContoursCreateNumberedVerticesWithInterpolatedUVs) {
    XCPolygonTriangulator triangulator;
    XCTriangleList list;
    // Two squares overlapping in [1, 2] × [1, 2]: their edges cross twice.
    const std::vector<Contour> contours = {contour({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0),
                                           contour({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 4)};
    triangulator.triangulate(list, 100, contours, nullptr, true);
    // The outlines cross at (2, 1) and (1, 2), which are corners of neither square, so two
    // vertices have to be created, numbered 100 and 101.
    ASSERT_EQ(list.addedVertexCount, 2u);
    const Positions positions = positionsOf(contours, 100);
    std::map<uint32_t, int> seen;
    for (size_t i = 0; i < list.vertexIndices.size(); ++i) {
        const uint32_t index = list.vertexIndices[i];
        // Only created vertices matter in this loop; given corners keep the UVs they came with.
        if (index < 100)
            continue;
        EXPECT_LT(index, 102u);
        ++seen[index];
        const P2 p = positions.at(list, index);
        EXPECT_TRUE(list.cornerAttributes[i].hasUV);
        // u equals x at all the given corners, and interpolation along an edge is linear, so a
        // created vertex must satisfy u = x too. The tolerance allows for rounding in single
        // precision.
        EXPECT_NEAR(list.cornerAttributes[i].u, p.x, 1e-6);
        EXPECT_NEAR(list.cornerAttributes[i].v, p.y, 1e-6);
    }
    // Both created vertices must be used by some triangle and not merely be listed.
    EXPECT_EQ(seen.size(), 2u);
    // Odd winding: both squares less their overlap.
    EXPECT_NEAR(coverage(list, positions).area, 6.0, 1e-9);
}

// Errors met inside the tesselator callbacks reach the caller of triangulate as a runtime_error.
// The same triangulator and list go through two failures and then a good polygon.
TEST(PolygonTriangulation, ReportsTheFirstErrorAndStaysUsable) {
    XCPolygonTriangulator triangulator;
    XCTriangleList list;
    // Only the first square has UVs. Where the outlines cross, a created vertex has neighbours
    // with and without them, so no UV can be interpolated for it.
    const std::vector<Contour> mixed = {contour({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0),
                                        contour({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, 4, false)};
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>(
                  [&] { triangulator.triangulate(list, 8, mixed, nullptr, true); }),
              "XCPolygonTriangulator::CombineTess - Error : Inconsistent use of UV coordinates");
    // 1e200 is a finite double but beyond the coordinate range that GLU accepts, so the error
    // comes from the tesselator itself.
    const std::vector<Contour> huge = {contour({{0, 0}, {1e200, 0}, {0, 1}}, 0)};
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>(
                  [&] { triangulator.triangulate(list, 3, huge, nullptr, true); }),
              "Error: Polygon coordinate data too large");
    // The triangulator works again after a failed polygon.
    triangulator.triangulate(list, 4, {contour({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0)}, nullptr, true);
    // The list is the one given to the failed calls as well, so a count of exactly two shows that
    // no triangles of theirs remain in it.
    EXPECT_EQ(list.triangleCount, 2u);
}

TEST(PolygonTriangulation, CallbacksKeepTheFirstErrorAndNeedACurrentTriangulator) {
    XCPolygonTriangulator triangulator;
    {
        // The callbacks are static and find their object through this guard. It holds until the
        // end of the block, so the calls made further down without a guard find no triangulator.
        const Quorin::XCCurrentTriangulator current(&triangulator);
        XCPolygonTriangulator::CBBeginTess(4);
        EXPECT_EQ(triangulator.errorText,
                  "Error : No list of Triangles has been attached to XCPolygonTriangulator object");
        // This code has a text of its own, as the table below shows, yet the earlier message has
        // to stay.
        XCPolygonTriangulator::CBErrorTess(100151);
        EXPECT_EQ(triangulator.errorText,
                  "Error : No list of Triangles has been attached to XCPolygonTriangulator object");
    }
    struct Case {
        unsigned code;
        const char* text;
    };
    // Entries with an empty text are codes that must leave errorText empty.
    for (const Case& c : {Case{100151, "Error : Incorrect polygon data submission"},
                          Case{100154, "Error : Incorrect polygon data submission"},
                          Case{100155, "Error: Polygon coordinate data too large"}, Case{100156, ""},
                          Case{100150, ""}}) {
        // An existing text is never replaced, so it has to be cleared before each code or the
        // first result would stand for all of them.
        triangulator.errorText.clear();
        const Quorin::XCCurrentTriangulator current(&triangulator);
        XCPolygonTriangulator::CBErrorTess(c.code);
        EXPECT_EQ(triangulator.errorText, c.text) << c.code;
        XCPolygonTriangulator::CBErrorTess(100155);
        XCPolygonTriangulator::CBErrorTess(100151);
        // After a code without a text, the next error is the first one to be recorded, so the text
        // is expected to last only where the code produced one.
        if (*c.text) {
            EXPECT_EQ(triangulator.errorText, c.text) << c.code;
        }
    }
    // No current triangulator: a line on the standard error stream, nothing changed.
    triangulator.errorText.clear();
    // Capturing lasts until GetCapturedStderr is called, so both calls in between are compared as
    // one text, in call order.
    testing::internal::CaptureStderr();
    XCPolygonTriangulator::CBErrorTess(100151);
    XCPolygonTriangulator::CBEdgeFlag(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Catch exception \"No triangulator set\" in XCPolygonTriangulator::CBErrorTess\n"
              "Catch exception \"No triangulator set\" in XCPolygonTriangulator::CBEdgeFlag\n");
    EXPECT_TRUE(triangulator.errorText.empty());
    // The flag was true before the call with 0, so finding it still true shows that the callback
    // left the object alone.
    EXPECT_TRUE(triangulator.edgeFlag);
    // A neighbour missing with a weight (a weight that is not a number included) is refused.
    XCTriangleList list;
    // Attached by hand, because triangulate is not called here; it keeps the missing list from
    // being the error that is reported.
    triangulator.triangleList = &list;
    Quorin::XCTessVertex near;
    // Ordered comparisons with NaN are false, so a check written as weight > 0 would let the
    // second value pass as if the neighbour had no weight.
    for (const float weight : {0.5f, std::numeric_limits<float>::quiet_NaN()}) {
        triangulator.errorText.clear();
        const Quorin::XCCurrentTriangulator current(&triangulator);
        double coords[3] = {0, 0, 0};
        // GLU passes four slots and leaves unused ones null with weight 0. Here the second slot is
        // null but has a weight, which is the contradiction being tested.
        void* neighbours[4] = {&near, nullptr, nullptr, nullptr};
        float weights[4] = {0.5f, weight, 0, 0};
        void* out = nullptr;
        XCPolygonTriangulator::CBCombineTess(coords, neighbours, weights, &out);
        EXPECT_EQ(triangulator.errorText,
                  "XCPolygonTriangulator::CombineTess - Error : Inconsistent vertex pointer and weight");
        // No vertex may be handed back after the refusal.
        EXPECT_EQ(out, nullptr);
    }
}

// The callbacks are driven as the tesselator would drive them: begin, then an edge flag and a
// vertex five times. Each primitive type must come out as separate index triples.
TEST(PolygonTriangulation, FansAndStripsBecomeIndependentTriangles) {
    struct Case {
        unsigned type;
        std::vector<uint32_t> indices;
    };
    // Type 6 shares vertex 1 among all its triangles. Type 5 moves along by one vertex and swaps
    // two corners in every second triangle, so (2, 3, 4) becomes (3, 2, 4) and the winding stays
    // the same. Type 7 adds nothing.
    const Case cases[] = {{6, {1, 2, 3, 1, 3, 4, 1, 4, 5}}, {5, {1, 2, 3, 3, 2, 4, 3, 4, 5}},
                          {4, {1, 2, 3, 4, 5}}, {7, {}}};
    for (const Case& c : cases) {
        XCPolygonTriangulator triangulator;
        XCTriangleList list;
        triangulator.triangleList = &list;
        const Quorin::XCCurrentTriangulator current(&triangulator);
        XCPolygonTriangulator::CBBeginTess(c.type);
        // Sized once and never grown, so the pointers handed to the callback stay valid while
        // later vertices refer back to earlier ones.
        std::vector<Quorin::XCTessVertex> vertices(5);
        int polygon = 0;
        for (uint32_t i = 0; i < 5; ++i) {
            vertices[i].index = i + 1;
            // u repeats the index, so an attribute taken from the wrong vertex shows up below.
            vertices[i].attributes.u = static_cast<float>(i + 1);
            // The flag is set before the vertex it belongs to. Vertices 1, 3 and 5 get true, 2 and
            // 4 get false.
            XCPolygonTriangulator::CBEdgeFlag(i % 2 == 0 ? 1 : 0);
            XCPolygonTriangulator::CBVertexDataTess(&vertices[i], &polygon);
        }
        EXPECT_EQ(list.vertexIndices, c.indices) << c.type;
        ASSERT_EQ(list.cornerAttributes.size(), c.indices.size());
        for (size_t i = 0; i < c.indices.size(); ++i) {
            EXPECT_EQ(list.cornerAttributes[i].u, static_cast<float>(c.indices[i])) << c.type;
            // A vertex repeated in a later triangle must bring its own flag along, not the latest
            // one set: vertex 1 of the fan keeps true even in the triangle completed by vertex 4.
            EXPECT_EQ(list.cornerAttributes[i].edgeFlag, (c.indices[i] - 1) % 2 == 0) << c.type;
        }
        // For type 4 the second triangle is counted though only vertices 4 and 5 arrived for it.
        // Dividing 5 indices by 3 would give 1, hence the separate value.
        EXPECT_EQ(list.triangleCount, c.type == 4 ? 2u : c.indices.size() / 3) << c.type;
        EXPECT_EQ(list.polygonData.size(), list.triangleCount);
    }
}

namespace {

using quorin::test::id;
using quorin::test::newManager;

// A corner of a fixture face: a vertex index, with (u, v) when given.
struct C {
    int32_t vertex;
    // Lets a bare {3} in a face list mean vertex 3 with a UV, while {3, false} leaves the UV out.
    bool uv = true;
};

void addFace(ISlnObject& object, int32_t material, const std::vector<C>& corners,
             const std::vector<std::vector<C>>& holes = {}) {
    // Shared by the outline and the holes, since both are lists of the same corner type.
    const auto fillCorners = [&object](ISlnList<SSlnCorner>* list, const std::vector<C>& from) {
        for (const C& c : from) {
            SSlnCorner* corner = list->createItem(-1);
            corner->vertex = c.vertex;
            corner->flags = c.uv ? SSlnCorner::kHasUV : 0;
            // (u, v) is the vertex's (x, y), so carried UVs can be checked against positions.
            if (c.vertex >= 0 && c.vertex < object.getVertices()->getCount()) {
                // Faces of the damaged object name vertices such as -1, 9 and 70. The range check
                // lets them be written to the file without reading outside the vertex list here.
                corner->u = static_cast<float>(object.getVertices()->getItem(c.vertex)->x);
                corner->v = static_cast<float>(object.getVertices()->getItem(c.vertex)->y);
            }
        }
    };
    ISlnFace* face = object.getFaces()->createItem(-1);
    face->setMaterialId(material);
    fillCorners(face->getCorners(), corners);
    for (const auto& hole : holes)
        fillCorners(face->getHoles()->createItem(-1)->getCorners(), hole);
}

// The name later becomes the key under which the fixture finds the definition, so it has to be
// unique within one manager. The order of the points gives the vertex indices that faces use.
ISlnObject* addObject(ISlnMgr& manager, unsigned char identifier, const char* name, const std::vector<P2>& points,
                      double extraX = 0.0) {
    ISlnObject* object = manager.getObjects()->createItem(-1);
    object->getInfo()->setId(id(identifier));
    object->setName(name);
    for (const P2& p : points)
        *object->getVertices()->createItem(-1) = CSlnPoint{p.x + extraX, p.y, 0.0};
    return object;
}

// An object file of fixture objects, loaded; the scene's definitions by object name.
class MeshFixture {
public:
    // The managers come from the loader's factory functions and are given back to the matching
    // delete functions in the destructor.
    MeshFixture() : m_medias(QrSln::CSlnLoader::CreateMediasMgr("")), m_animations(QrSln::CSlnLoader::CreateAnimationMgr()) {}
    // The order matters: the scene came from the loader, and the loader was given both managers.
    // Left to the automatic destruction of members, both would outlive the managers, which are
    // deleted in this body.
    ~MeshFixture() {
        scene.reset();
        loader.reset();
        QrSln::CSlnLoader::DeleteMediasMgr(m_medias);
        QrSln::CSlnLoader::DeleteAnimationMgr(m_animations);
    }
    // The fixture deletes its managers through raw pointers, so a copy would delete them a second
    // time.
    MeshFixture(const MeshFixture&) = delete;
    MeshFixture& operator=(const MeshFixture&) = delete;

    // Writes the manager to a file, loads it again and fills the two maps. A failing ASSERT leaves
    // only this function, so the calling test goes on, possibly with incomplete maps.
    void load(ISlnMgr& manager) {
        const std::string path = (m_dir.path() / "objects.slno").string();
        {
            // The inner block ends the stream's lifetime before the loader opens the same path.
            QrSln::CSlnFileWriteStream out(path.c_str());
            manager.write(out, 0);
            ASSERT_FALSE(out.gotError());
        }
        loader = std::make_unique<QrSln::CSlnLoader>(m_medias, m_animations);
        ASSERT_TRUE(loader->initFromFile(QrSln::CSlnURLTool::path2URL(path.c_str()).c_str()));
        scene.reset(loader->createScene());
        for (uint32_t d = 0; d < scene->getUsedDefinitionCount(); ++d) {
            QrSln::ISlnLoaderDefinition* definition = scene->getUsedDefinition(d);
            ISlnObject* object = nullptr;
            ISlnList<ISlnObject>* objects = loader->getSlnMgr()->getObjects();
            for (int o = 0; o < objects->getCount(); ++o) {
                // A definition is matched to its object by the address of the vertex list they
                // share. Because it is the same list, a test that edits the vertices through
                // sources also changes what getMesh reads.
                if (objects->getItem(o)->getVertices() == definition->getVertices())
                    object = objects->getItem(o);
            }
            ASSERT_NE(object, nullptr);
            definitions[object->getName()] = definition;
            sources[object->getName()] = object;
        }
    }
    // getMesh fills the pointer passed in and returns a reference to that same pointer, which the
    // address comparison checks. An unknown name makes map::at throw.
    std::shared_ptr<Qrv::Mesh> mesh(const std::string& name) {
        std::shared_ptr<Qrv::Mesh> out;
        std::shared_ptr<Qrv::Mesh>& same = definitions.at(name)->getMesh(out);
        EXPECT_EQ(&same, &out);
        return out;
    }

    std::unique_ptr<QrSln::CSlnLoader> loader;
    std::unique_ptr<QrSln::ISlnLoaderScene> scene;
    // Plain pointers into the scene and the loader's manager, usable only while those two exist.
    std::map<std::string, QrSln::ISlnLoaderDefinition*> definitions;
    std::map<std::string, ISlnObject*> sources;

private:
    quorin::test::TempDir m_dir;
    XIMediasMgr* m_medias;
    XIAnimationMgr* m_animations;
};

// Uses x and y only, which is enough because the fixture objects lie in the plane z = 0. Triangles
// that cover the same place are each counted.
double meshArea(const Qrv::Mesh& mesh) {
    double area = 0.0;
    for (const auto& t : mesh.impl().triangles) {
        const auto& a = mesh.impl().positions[t[0]];
        const auto& b = mesh.impl().positions[t[1]];
        const auto& c = mesh.impl().positions[t[2]];
        area += std::fabs(signedArea({a.x, a.y}, {b.x, b.y}, {c.x, c.y}));
    }
    return area;
}

} // namespace

TEST(DefinitionMesh, EveryDefinitionOfAFileYieldsItsTriangulatedMesh) {
    auto manager = newManager();
    // Vertex 1 lies beyond the coordinate limit.
    ISlnObject* edges = addObject(*manager, 1, "Edges", {{0, 0}, {1e30, 0}, {1, 0}, {0, 1}});
    addFace(*edges, 4, {{0}, {2}, {3}});
    addFace(*edges, 4, {{0}, {1}, {2}});
    addFace(*edges, 4, {{0}, {2}});
    addFace(*edges, 4, {{0}, {2, false}, {3}});
    ISlnObject* quad = addObject(*manager, 2, "Quad", {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    // The outline names its first corner again at the end. This must not add a triangle: two are
    // expected further down, with area 2.
    addFace(*quad, -3, {{0}, {1}, {2}, {3}, {0}});
    ISlnObject* ring = addObject(*manager, 3, "Ring", {kOuter[0], kOuter[1], kOuter[2], kOuter[3], kHole[0], kHole[1], kHole[2], kHole[3]});
    addFace(*ring, -2, {{0}, {1}, {2}, {3}}, {{{4}, {5}, {6}, {7}}});
    ISlnObject* concave = addObject(*manager, 4, "Concave", {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 3}, {0, 3}});
    addFace(*concave, 1, {{0}, {1}, {2}, {3}, {4}, {5}});
    // A second material, so a second section. Its triangle (0,0), (3,0), (1,1) has area 1.5 and
    // overlaps the shape above.
    addFace(*concave, 2, {{0}, {1}, {3}});
    MeshFixture f;
    f.load(*manager);
    ASSERT_EQ(f.definitions.size(), 4u);

    const auto e = f.mesh("Edges");
    ASSERT_EQ(e->impl().vertexCount(), 3u);
    // Triangle (0, 2, 3) becomes (0, 1, 2); the one using vertex 1 and the two-corner face are gone;
    // the face with texture coordinates on two corners only has none.
    ASSERT_EQ(e->impl().triangles.size(), 2u);
    EXPECT_EQ(e->impl().triangles[0], (Qrv::Mesh::Triangle{0, 1, 2}));
    EXPECT_EQ(e->impl().triangles[1], (Qrv::Mesh::Triangle{0, 1, 2}));
    ASSERT_EQ(e->impl().uvs.size(), 2u);
    int withUV = 0;
    // The middle corner of both triangles is the vertex at (1, 0), so its u is 1 where UVs were
    // carried over. Counting them avoids relying on which of the two triangles comes first.
    for (const auto& uv : e->impl().uvs)
        withUV += uv[1].u == 1.0f ? 1 : 0;
    EXPECT_EQ(withUV, 1);

    const auto q = f.mesh("Quad");
    EXPECT_EQ(q->impl().triangles.size(), 2u);
    // These per-triangle numbers are not the face's material id, which was -3.
    EXPECT_EQ(q->impl().materialIds, (std::vector<uint32_t>{0, 0}));
    EXPECT_NEAR(meshArea(*q), 2.0, 1e-6);

    const auto r = f.mesh("Ring");
    EXPECT_EQ(r->impl().triangles.size(), 8u);
    EXPECT_EQ(r->impl().vertexCount(), 8u);
    // The negative id survives as the unsigned value with the same bits.
    EXPECT_EQ(QrSln::QrsMeshInterface::GetSectionMaterialID(*r, 0), static_cast<uint32_t>(-2));
    EXPECT_NEAR(meshArea(*r), 12.0, 1e-6);
    for (const auto& t : r->impl().triangles) {
        float cx = 0.0f;
        float cy = 0.0f;
        for (const uint32_t v : t) {
            cx += r->impl().positions[v].x / 3;
            cy += r->impl().positions[v].y / 3;
        }
        EXPECT_FALSE(cx > 1 && cx < 3 && cy > 1 && cy < 3) << "a triangle inside the hole";
    }
    // Carried UVs: each corner's (u, v) is its position's (x, y).
    for (size_t t = 0; t < r->impl().triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const auto& p = r->impl().positions[r->impl().triangles[t][k]];
            // uvs runs parallel to triangles, corner by corner. Nothing crosses in the ring, so
            // the values are plain copies and can be compared exactly.
            EXPECT_EQ(r->impl().uvs[t][k], (Qrv::Mesh::UV{p.x, p.y}));
        }
    }

    const auto c = f.mesh("Concave");
    ASSERT_EQ(c->sectionCount(), 2u);
    // Six corners give 6 - 2 = 4 triangles, and the lone triangle of the other material follows in
    // section 1.
    EXPECT_EQ(QrSln::QrsMeshInterface::GetSectionTrianglesCount(*c, 0), 4u);
    EXPECT_EQ(QrSln::QrsMeshInterface::GetSectionTrianglesCount(*c, 1), 1u);
    EXPECT_NEAR(meshArea(*c), 5.0 + 1.5, 1e-6);
    // Smoothed: all of the plane's normals face the same way at unit length.
    for (const auto& triple : c->impl().normals) {
        // The shape is flat in z = 0, so a unit normal has a z of 1 or -1; either is accepted.
        for (const auto& n : triple)
            EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-6);
    }
}

TEST(DefinitionMesh, EachCallBuildsANewMeshOfTheSameContent) {
    auto manager = newManager();
    ISlnObject* ring = addObject(*manager, 3, "Ring", {kOuter[0], kOuter[1], kOuter[2], kOuter[3], kHole[0], kHole[1], kHole[2], kHole[3]});
    addFace(*ring, 5, {{0}, {1}, {2}, {3}}, {{{4}, {5}, {6}, {7}}});
    MeshFixture f;
    f.load(*manager);
    const auto first = f.mesh("Ring");
    const auto second = f.mesh("Ring");
    // Both pointers are still held here, so different addresses really mean two separate meshes.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->impl().positions, second->impl().positions);
    EXPECT_EQ(first->impl().triangles, second->impl().triangles);
    EXPECT_EQ(first->impl().normals, second->impl().normals);
    EXPECT_EQ(first->impl().uvs, second->impl().uvs);
}

TEST(DefinitionMesh, DamagedGeometryIsLeftOutInsteadOfReadPastTheVertexList) {
    auto manager = newManager();
    // The fifth vertex is an ordinary point when written and loaded; its y becomes NaN only
    // afterwards, in memory.
    ISlnObject* damaged = addObject(*manager, 1, "Damaged", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 5}});
    addFace(*damaged, 0, {{0}, {1}, {2}});          // kept
    addFace(*damaged, 0, {{0}, {1}, {9}});          // a vertex that does not exist
    addFace(*damaged, 0, {{-1}, {1}, {2}});         // a negative index
    addFace(*damaged, 0, {{0}, {1}, {2}, {70}});    // a polygon naming a missing vertex
    addFace(*damaged, 0, {{0}, {4}, {3}, {4, false}}); // a polygon through a vertex that is not a number
    addFace(*damaged, 0, {{0}, {0}, {0}, {0}, {0}}); // a polygon without area
    // The path runs 0, 1, 2 and back to 0, then 2, 3: two halves of the unit square that meet
    // along the diagonal, 0.5 + 0.5 = 1.
    addFace(*damaged, 0, {{0}, {1}, {2}, {0}, {2}, {3}}); // self-touching
    MeshFixture f;
    f.load(*manager);
    // A coordinate that is not a number, as a damaged file might carry.
    f.sources.at("Damaged")->getVertices()->getItem(4)->y = std::numeric_limits<double>::quiet_NaN();
    // The mesh is built from the loader's vertex list at this point, so the NaN written after
    // loading takes part in it.
    const auto mesh = f.mesh("Damaged");
    // The file's vertices but the one that is not a number, then those the tesselator created
    // where the self-touching polygons meet themselves.
    ASSERT_GE(mesh->impl().vertexCount(), 4u);
    // The vertex left out was the last one, so those before it keep their indices.
    EXPECT_EQ(mesh->impl().positions[3], (Qrv::Mesh::Point{0, 1, 0}));
    for (const auto& p : mesh->impl().positions)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    ASSERT_GE(mesh->impl().triangles.size(), 1u);
    for (const auto& t : mesh->impl().triangles) {
        // Leaving a vertex out renumbers the rest, so each index has to be valid in the mesh's own
        // list and not only in the file's.
        for (const uint32_t v : t)
            EXPECT_LT(v, mesh->impl().vertexCount());
    }
    // The kept triangle and the self-touching polygon, which covers the unit square once more.
    EXPECT_NEAR(meshArea(*mesh), 0.5 + 1.0, 1e-6);
}

TEST(DefinitionMesh, ATesselatorErrorLeavesTheMeshAsFarAsItWasBuilt) {
    auto manager = newManager();
    ISlnObject* object = addObject(*manager, 1, "Mixed",
                                   {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}, {3, 1}, {3, 3}, {1, 3}});
    addFace(*object, 0, {{0}, {1}, {2}});
    // A hole that crosses the outline, its corners without texture coordinates: the vertices GLU
    // creates where they cross cannot be given consistent ones.
    addFace(*object, 0, {{0}, {1}, {2}, {3}}, {{{4, false}, {5, false}, {6, false}, {7, false}}});
    addFace(*object, 0, {{1}, {2}, {3}});
    MeshFixture f;
    f.load(*manager);
    // Passed to getMesh directly, because the fixture's helper would lose the partly built mesh
    // when the exception passes through it.
    std::shared_ptr<Qrv::Mesh> mesh;
    EXPECT_EQ(quorin::test::messageOf<std::runtime_error>([&] { f.definitions.at("Mixed")->getMesh(mesh); }),
              "XCPolygonTriangulator::CombineTess - Error : Inconsistent use of UV coordinates");
    ASSERT_NE(mesh, nullptr);
    // Only the face before the failing one is there. The third face is valid too but comes after
    // the error and adds nothing.
    ASSERT_EQ(mesh->impl().triangles.size(), 1u);
    EXPECT_EQ(mesh->impl().triangles[0], (Qrv::Mesh::Triangle{0, 1, 2}));
    EXPECT_EQ(mesh->sectionCount(), 1u);
}
