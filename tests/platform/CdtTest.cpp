// The triangulation engine of platform/cdt: its exact predicates, and the triangulations it builds,
// checked against the definitions: every triangle turns counter-clockwise, no vertex lies inside
// the circumcircle of a triangle beyond a side that is not a constraint, every constraint edge is
// made of triangle sides, the triangles cover the convex hull (or the polygon, after the erasure).

#include <CDT.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

using CDT::detail::inCircle;
using CDT::detail::orient2d;
using Point = CDT::detail::Point;
using Triangulation = CDT::Triangulation<double>;
using V2 = CDT::V2d<double>;
__extension__ typedef __int128 I;

Point pointOf(const V2& v) {
    return {v.x, v.y};
}

// Twice the area of a triangle, in plain floating point (for area sums).
double twiceArea(const Point& a, const Point& b, const Point& c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Whether p lies on the closed segment from a to b, exactly.
bool onSegment(const Point& a, const Point& b, const Point& p) {
    return orient2d(a, b, p) == 0.0 && std::min(a[0], b[0]) <= p[0] && p[0] <= std::max(a[0], b[0]) &&
           std::min(a[1], b[1]) <= p[1] && p[1] <= std::max(a[1], b[1]);
}

struct Segment {
    Point a;
    Point b;
};

std::vector<Segment> segmentsOf(const std::vector<V2>& points, const CDT::EdgeVec& edges) {
    std::vector<Segment> segments;
    for (const CDT::Edge& edge : edges) {
        segments.push_back({pointOf(points[edge.v1()]), pointOf(points[edge.v2()])});
    }
    return segments;
}

// Twice the area of the convex hull, from the hull found with exact turns.
double twiceHullArea(std::vector<Point> points) {
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if (points.size() < 3) {
        return 0.0;
    }
    std::vector<Point> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && orient2d(hull[k - 2], hull[k - 1], points[i]) <= 0.0) {
            --k;
        }
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && orient2d(hull[k - 2], hull[k - 1], points[i - 1]) <= 0.0) {
            --k;
        }
        hull[k++] = points[i - 1];
    }
    double area = 0.0;
    for (std::size_t i = 1; i + 2 < k; ++i) {
        area += twiceArea(hull[0], hull[i], hull[i + 1]);
    }
    return area;
}

// What holds of every triangulation: sound topology, counter-clockwise triangles, the
// constrained Delaunay property and every constraint made of sides. Returns twice the area covered.
double expectConstrainedDelaunay(const Triangulation& triangulation, const std::vector<Segment>& constraints) {
    EXPECT_TRUE(CDT::verifyTopology(triangulation));
    const auto& vertices = triangulation.vertices;
    std::set<std::pair<CDT::VertInd, CDT::VertInd>> sides;
    double covered = 0.0;
    const auto isConstraint = [&](const Point& u, const Point& v) {
        return std::any_of(constraints.begin(), constraints.end(), [&](const Segment& segment) {
            return onSegment(segment.a, segment.b, u) && onSegment(segment.a, segment.b, v);
        });
    };
    int notDelaunay = 0;
    int clockwise = 0;
    for (const CDT::Triangle& triangle : triangulation.triangles) {
        const Point a = pointOf(vertices[triangle.vertices[0]]);
        const Point b = pointOf(vertices[triangle.vertices[1]]);
        const Point c = pointOf(vertices[triangle.vertices[2]]);
        clockwise += orient2d(a, b, c) > 0.0 ? 0 : 1;
        covered += twiceArea(a, b, c);
        for (int i = 0; i < 3; ++i) {
            const CDT::VertInd u = triangle.vertices[(i + 1) % 3];
            const CDT::VertInd v = triangle.vertices[(i + 2) % 3];
            sides.emplace(std::min(u, v), std::max(u, v));
            const CDT::TriInd n = triangle.neighbors[i];
            if (n == CDT::noNeighbor || isConstraint(pointOf(vertices[u]), pointOf(vertices[v]))) {
                continue;
            }
            for (const CDT::VertInd w : triangulation.triangles[n].vertices) {
                if (inCircle(a, b, c, pointOf(vertices[w])) > 0.0) {
                    ++notDelaunay;
                }
            }
        }
    }
    EXPECT_EQ(clockwise, 0) << "triangles that do not turn counter-clockwise";
    EXPECT_EQ(notDelaunay, 0) << "vertices inside the circumcircle of a triangle beyond an open side";
    // Each constraint is the chain of sides between the vertices of the mesh that lie on it.
    std::set<CDT::VertInd> used;
    for (const auto& [u, v] : sides) {
        used.insert(u);
        used.insert(v);
    }
    int missing = 0;
    for (const Segment& segment : constraints) {
        std::vector<std::pair<double, CDT::VertInd>> along;
        for (const CDT::VertInd i : used) {
            const Point p = pointOf(vertices[i]);
            if (onSegment(segment.a, segment.b, p)) {
                along.emplace_back(std::abs(p[0] - segment.a[0]) + std::abs(p[1] - segment.a[1]), i);
            }
        }
        std::sort(along.begin(), along.end());
        for (std::size_t k = 0; k + 1 < along.size(); ++k) {
            const CDT::VertInd u = along[k].second;
            const CDT::VertInd v = along[k + 1].second;
            missing += sides.count({std::min(u, v), std::max(u, v)}) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(missing, 0) << "pieces of constraint edges that are no triangle side";
    return covered;
}

std::vector<V2> randomPoints(std::size_t count, std::uint32_t seed, double scale) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coordinate(-scale, scale);
    std::vector<V2> points(count);
    for (V2& p : points) {
        p = {coordinate(random), coordinate(random)};
    }
    return points;
}

std::vector<Point> plain(const std::vector<V2>& points) {
    std::vector<Point> result;
    for (const V2& p : points) {
        result.push_back(pointOf(p));
    }
    return result;
}

// A closed loop of edges over points [first, first + count).
void addLoop(CDT::EdgeVec& edges, CDT::VertInd first, CDT::VertInd count) {
    for (CDT::VertInd i = 0; i < count; ++i) {
        edges.emplace_back(first + i, first + (i + 1) % count);
    }
}

// ---------------------------------------------------------------------------------------------
// Predicates.

TEST(CdtPredicates, AgreeWithIntegerArithmeticOnRandomAndDegenerateInput) {
    std::mt19937 random(7);
    // Small ranges make many collinear and cocircular quadruples.
    for (const std::int64_t range : {std::int64_t{3}, std::int64_t{1} << 24}) {
        std::uniform_int_distribution<std::int64_t> coordinate(-range, range);
        for (int round = 0; round < 4000; ++round) {
            std::int64_t c[8];
            for (std::int64_t& value : c) {
                value = coordinate(random);
            }
            const I orient = I(c[0] - c[4]) * (c[3] - c[5]) - I(c[1] - c[5]) * (c[2] - c[4]);
            const I adx = c[0] - c[6], ady = c[1] - c[7], bdx = c[2] - c[6], bdy = c[3] - c[7];
            const I cdx = c[4] - c[6], cdy = c[5] - c[7];
            const I circle = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy) +
                             (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy) +
                             (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
            const auto d = [&](int i) {
                return static_cast<double>(c[i]);
            };
            const Point a{d(0), d(1)}, b{d(2), d(3)}, e{d(4), d(5)}, f{d(6), d(7)};
            const auto sign = [](auto value) {
                return (value > 0) - (value < 0);
            };
            ASSERT_EQ(sign(orient2d(a, b, e)), sign(orient)) << round;
            ASSERT_EQ(sign(inCircle(a, b, e, f)), sign(circle)) << round;
        }
    }
}

TEST(CdtPredicates, ResolveNearlyDegenerateCasesWhereFloatingPointFails) {
    // Points a few units in the last place from the line y = x, against two far points on it:
    // the sign follows y - x exactly, where plain doubles answer at random.
    const double ulp = std::ldexp(1.0, -53);
    int naiveWrong = 0;
    for (int i = -8; i <= 8; ++i) {
        for (int j = -8; j <= 8; ++j) {
            const Point p{0.5 + i * ulp, 0.5 + j * ulp};
            const Point q{12.0, 12.0};
            const Point r{24.0, 24.0};
            const double expected = (j > i) - (j < i);
            const double exact = orient2d(p, q, r);
            EXPECT_EQ((exact > 0) - (exact < 0), expected) << i << ' ' << j;
            const double naive = (p[0] - r[0]) * (q[1] - r[1]) - (p[1] - r[1]) * (q[0] - r[0]);
            naiveWrong += ((naive > 0) - (naive < 0)) != expected ? 1 : 0;
        }
    }
    EXPECT_GT(naiveWrong, 0) << "the cases do not defeat plain floating point";

    // Four points of one circle (radius 5 about the origin, Pythagorean triples), scaled down and
    // moved far off: on the circle exactly; one unit in the last place outwards or inwards along x.
    const double scale = std::ldexp(1.0, -30);
    const double offset = 1 << 20;
    const auto place = [&](double x, double y) {
        return Point{offset + x * scale, offset + y * scale};
    };
    const Point a = place(5, 0), b = place(3, 4), c = place(-4, 3);
    const Point on = place(0, -5);
    EXPECT_EQ(inCircle(a, b, c, on), 0.0);
    const Point outside{on[0], std::nextafter(on[1], -offset * 2)};
    const Point inside{on[0], std::nextafter(on[1], offset * 2)};
    EXPECT_LT(inCircle(a, b, c, outside), 0.0);
    EXPECT_GT(inCircle(a, b, c, inside), 0.0);
    EXPECT_LT(inCircle(a, c, b, inside), 0.0) << "clockwise triangles turn the sign";

    // Beyond what any fixed precision settles: the line through far points (2^30, 2^30) and
    // (2^31, 2^31) passed by units in the last place near 0.5, and points off a circle of radius 5
    // along its tangent at (5, 0), by the square of their offset (2^-80 for an offset of 2^-40).
    const Point far1{std::ldexp(1.0, 30), std::ldexp(1.0, 30)};
    const Point far2{std::ldexp(1.0, 31), std::ldexp(1.0, 31)};
    EXPECT_GT(orient2d(far1, far2, {0.5, 0.5 + ulp}), 0.0);
    EXPECT_LT(orient2d(far1, far2, {0.5 + ulp, 0.5}), 0.0);
    EXPECT_EQ(orient2d(far1, far2, {0.5, 0.5}), 0.0);
    const Point p = {5, 0}, q = {3, 4}, r = {-4, 3};
    const double tiny = std::ldexp(1.0, -40);
    EXPECT_LT(inCircle(p, q, r, {5, tiny}), 0.0);
    EXPECT_LT(inCircle(p, q, r, {5, -tiny}), 0.0);
    EXPECT_EQ(inCircle(p, q, r, {5, 0}), 0.0);
    EXPECT_GT(inCircle(p, q, r, {std::nextafter(5.0, 0.0), tiny}), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Point sets without constraints.

TEST(CdtTriangulation, PointSetsBecomeDelaunayTriangulationsOfTheirHull) {
    struct Case {
        const char* name;
        std::vector<V2> points;
        // Every coordinate is a multiple of 2^-53 below 64, so that turns can be checked in
        // integers, apart from the predicates under test.
        bool onFineLattice = false;
    };
    std::vector<V2> grid;
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 20; ++y) {
            grid.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
    }
    std::vector<V2> lineAndOne;
    for (int i = 0; i < 50; ++i) {
        lineAndOne.push_back({i * 0.1, i * 0.2});
    }
    lineAndOne.push_back({1.0, -3.0});
    // The case of the predicates' test as a point set: points up to two units in the last place
    // off the line y = x, with far points on it and off it. With plain floating-point predicates
    // the point location goes astray here.
    std::vector<V2> nearLine{{12, 12}, {24, 24}, {0, 30}, {30, 0}, {31, 31}};
    const double ulp = std::ldexp(1.0, -53);
    std::mt19937 random(2);
    for (int i = 0; i < 300; ++i) {
        const int along = static_cast<int>(random() % 64);
        const int off = static_cast<int>(random() % 5) - 2;
        nearLine.push_back({0.5 + along * ulp, 0.5 + (along + off) * ulp});
    }
    // Points on one circle moved far from the origin, where circumcircle tests are ill-conditioned.
    std::vector<V2> circle;
    for (int i = 0; i < 64; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / 64;
        circle.push_back({1e6 + std::cos(angle), 1e6 + std::sin(angle)});
    }
    circle.push_back({1e6, 1e6});
    const Case cases[] = {
        {"random points", randomPoints(2000, 1, 100.0)},
        {"a grid (every cell cocircular)", grid},
        {"points on a line and one beside it", lineAndOne},
        {"points within units in the last place of a line", nearLine, true},
        {"a circle far from the origin", circle},
        {"random points in a tiny box", randomPoints(300, 2, 1e-9)},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Triangulation triangulation;
        ASSERT_NO_THROW(triangulation.insertVertices(each.points));
        ASSERT_EQ(triangulation.vertices.size(), each.points.size());
        const double covered = expectConstrainedDelaunay(triangulation, {});
        const double hull = twiceHullArea(plain(each.points));
        EXPECT_NEAR(covered, hull, 1e-9 * hull);
        if (each.onFineLattice) {
            const auto integer = [](double value) {
                return static_cast<I>(std::ldexp(value, 53));
            };
            for (const CDT::Triangle& triangle : triangulation.triangles) {
                const V2& a = triangulation.vertices[triangle.vertices[0]];
                const V2& b = triangulation.vertices[triangle.vertices[1]];
                const V2& c = triangulation.vertices[triangle.vertices[2]];
                const I turn = (integer(b.x) - integer(a.x)) * (integer(c.y) - integer(a.y)) -
                               (integer(b.y) - integer(a.y)) * (integer(c.x) - integer(a.x));
                EXPECT_GT(turn, I{0}) << "a triangle that is flat or turns clockwise";
            }
        }
        // Every vertex but repeated ones is in a triangle.
        std::set<CDT::VertInd> used;
        for (const CDT::Triangle& triangle : triangulation.triangles) {
            used.insert(triangle.vertices.begin(), triangle.vertices.end());
        }
        const std::vector<Point> all = plain(each.points);
        EXPECT_EQ(used.size(), std::set<Point>(all.begin(), all.end()).size());
    }
}

TEST(CdtTriangulation, DuplicateAndCollinearPointsShareOrWaitForTheirTriangles) {
    // A point repeated (and 0 against -0) is the first one's vertex; the repeat is in no triangle.
    Triangulation triangulation;
    triangulation.insertVertices(std::vector<V2>{{0, 0}, {2, 0}, {0, 0}, {1, 2}, {-0.0, 0}, {2, 0}});
    ASSERT_EQ(triangulation.triangles.size(), 1U);
    std::set<CDT::VertInd> used(triangulation.triangles[0].vertices.begin(), triangulation.triangles[0].vertices.end());
    EXPECT_EQ(used, (std::set<CDT::VertInd>{0, 1, 3}));
    // An edge between a repeat and its first is nothing; one from a repeat is the first one's.
    triangulation.insertEdges({{0, 2}, {4, 3}});
    expectConstrainedDelaunay(triangulation, {{{0, 0}, {1, 2}}});

    // All on one line: no triangle, even with constraints, until a point off the line arrives;
    // then the constraints given meanwhile hold.
    Triangulation line;
    line.insertVertices(std::vector<V2>{{0, 0}, {1, 1}, {3, 3}});
    line.insertEdges({{0, 2}});
    line.insertVertices(std::vector<V2>{{2, 2}, {1, 1}});
    EXPECT_TRUE(line.triangles.empty());
    line.insertVertices(std::vector<V2>{{3, 0}, {0, 3}, {1.5, 1.4}});
    EXPECT_EQ(line.vertices.size(), 8U);
    expectConstrainedDelaunay(line, {{{0, 0}, {3, 3}}});
    line.insertEdges({{5, 6}});
    expectConstrainedDelaunay(line, {{{0, 0}, {3, 3}}, {{3, 0}, {0, 3}}});
    EXPECT_EQ(line.vertices.size(), 9U) << "the crossing of the two diagonals is a new vertex";

    Triangulation flat;
    flat.insertVertices(std::vector<V2>{{0, 0}, {1, 0}, {2, 0}});
    flat.insertEdges({{0, 2}});
    flat.eraseOuterTrianglesAndHoles();
    EXPECT_TRUE(flat.triangles.empty());
}

// ---------------------------------------------------------------------------------------------
// Constraints.

TEST(CdtTriangulation, ConstraintsBecomeSidesAndSplitWhereTheyMeetVerticesOrEachOther) {
    struct Case {
        const char* name;
        std::vector<V2> points;
        CDT::EdgeVec edges;
        std::size_t vertices; // after the insertion: the points plus the crossings made
    };
    const std::vector<V2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const auto with = [&](std::vector<V2> more) {
        std::vector<V2> all = square;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // Random points and a long thin constraint zigzag across them.
    std::vector<V2> zigzag = randomPoints(400, 3, 10.0);
    CDT::EdgeVec zigzagEdges;
    for (CDT::VertInd i = 0; i < 20; ++i) {
        zigzag.push_back({-10.0 + i, i % 2 == 0 ? -9.5 : 9.5});
        if (i > 0) {
            zigzagEdges.emplace_back(400 + i - 1, 400 + i);
        }
    }
    // A fan of constraints from one corner, crossed by one long constraint.
    std::vector<V2> fan{{0, 0}, {0, 20}, {20, 0}};
    CDT::EdgeVec fanEdges{{1, 2}};
    for (int i = 1; i < 10; ++i) {
        fan.push_back({20.0 * std::cos(i * 0.15), 20.0 * std::sin(i * 0.15)});
        fanEdges.emplace_back(0, static_cast<CDT::VertInd>(fan.size() - 1));
    }
    const Case cases[] = {
        {"the diagonal of a square", square, {{0, 2}}, 4},
        {"a constraint through a vertex on its way", with({{5, 5}, {5, 0}}), {{0, 2}}, 6},
        {"overlapping collinear constraints", with({{2, 2}, {4, 4}, {7, 7}}), {{0, 5}, {4, 6}, {5, 2}}, 7},
        {"two crossing constraints", with({{1, 2}, {9, 7}, {2, 9}, {8, 1}}), {{4, 5}, {6, 7}}, 9},
        {"a constraint crossing a star of constraints", with({{5, 5}, {0, 6}, {10, 5}}),
         {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 6}}, 9},
        {"a zigzag through random points", zigzag, zigzagEdges, 420},
        {"a fan crossed by a chord", fan, fanEdges, 21},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        Triangulation triangulation;
        triangulation.insertVertices(each.points);
        triangulation.insertEdges(each.edges);
        EXPECT_EQ(triangulation.vertices.size(), each.vertices);
        // Constraints that cross meet at rounded points: their halves are checked as constraints.
        std::vector<Segment> constraints = segmentsOf(each.points, each.edges);
        if (each.vertices > each.points.size()) {
            constraints.clear();
        }
        const double covered = expectConstrainedDelaunay(triangulation, constraints);
        const double hull = twiceHullArea(plain(each.points));
        EXPECT_NEAR(covered, hull, 1e-9 * hull);

        // Refusing crossings, the constraints that need no vertex of their own go in alike, the
        // others stop at their first crossing.
        Triangulation refusing;
        refusing.insertVertices(each.points);
        if (each.vertices > each.points.size()) {
            EXPECT_THROW(refusing.insertEdges(each.edges, CDT::CrossingEdges::Refuse), CDT::CrossingEdgesError);
        } else {
            refusing.insertEdges(each.edges, CDT::CrossingEdges::Refuse);
            EXPECT_EQ(refusing.triangles.size(), triangulation.triangles.size());
        }
    }
}

// Many constraints crossing, overlapping and meeting at points of a small lattice, given in two
// rounds (the second repeats the first): crossings are rounded, so the constraints bend by a unit
// in the last place there; the mesh must stay sound and cover the hull.
TEST(CdtTriangulation, TangledConstraintsOnALatticeKeepTheMeshSound) {
    for (std::uint32_t seed = 0; seed < 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto count = static_cast<CDT::VertInd>(5 + random() % 50);
        const auto range = 2 + random() % 9;
        std::vector<V2> points;
        for (CDT::VertInd i = 0; i < count; ++i) {
            points.push_back({static_cast<double>(random() % range), static_cast<double>(random() % range)});
        }
        if (seed % 2 == 0) {
            // Coordinates that are not exact in binary.
            for (V2& p : points) {
                p = {1e5 + 0.1 * p.x, 0.3 * p.y - 7.0};
            }
        }
        CDT::EdgeVec edges;
        for (std::uint32_t i = random() % 25; i > 0; --i) {
            edges.emplace_back(static_cast<CDT::VertInd>(random() % count), static_cast<CDT::VertInd>(random() % count));
        }
        Triangulation triangulation;
        triangulation.insertVertices(points);
        triangulation.insertEdges(CDT::EdgeVec(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edges.size() / 2)));
        triangulation.insertEdges(edges);
        ASSERT_TRUE(CDT::verifyTopology(triangulation));
        double covered = 0.0;
        for (const CDT::Triangle& triangle : triangulation.triangles) {
            const Point a = pointOf(triangulation.vertices[triangle.vertices[0]]);
            const Point b = pointOf(triangulation.vertices[triangle.vertices[1]]);
            const Point c = pointOf(triangulation.vertices[triangle.vertices[2]]);
            ASSERT_GT(orient2d(a, b, c), 0.0);
            covered += twiceArea(a, b, c);
        }
        const double hull = twiceHullArea(plain(points));
        EXPECT_NEAR(covered, hull, 1e-9 * std::max(1.0, hull));
        triangulation.eraseOuterTrianglesAndHoles();
        EXPECT_TRUE(CDT::verifyTopology(triangulation));
    }
}

TEST(CdtTriangulation, APointOnAConstraintSplitsIt) {
    Triangulation triangulation;
    triangulation.insertVertices(std::vector<V2>{{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    triangulation.insertEdges({{0, 2}, {0, 1}});
    // On the inner constraint, then on the hull's constraint.
    triangulation.insertVertices(std::vector<V2>{{1, 1}, {3, 0}, {3, 3}});
    const std::vector<Segment> constraints{{{0, 0}, {4, 4}}, {{0, 0}, {4, 0}}};
    expectConstrainedDelaunay(triangulation, constraints);
    EXPECT_EQ(triangulation.triangles.size(), 7U);
    triangulation.eraseOuterTrianglesAndHoles();
    EXPECT_TRUE(triangulation.triangles.empty()) << "no closed loop: everything is outside";
}

// ---------------------------------------------------------------------------------------------
// Erasing the outside and the holes.

TEST(CdtTriangulation, APolygonWithManyHolesKeepsExactlyItsInside) {
    // A disc of 600 vertices with a 12 x 12 grid of holes, alternately squares and 12-gons, and a
    // random point inside each cell between them.
    std::vector<V2> points;
    CDT::EdgeVec edges;
    constexpr int kOuter = 600;
    for (int i = 0; i < kOuter; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kOuter;
        points.push_back({100.0 * std::cos(angle), 100.0 * std::sin(angle)});
    }
    addLoop(edges, 0, kOuter);
    constexpr int kGrid = 12;
    const double cell = 140.0 / kGrid;
    double holeArea = 0.0;
    std::vector<std::vector<Point>> holes;
    for (int gx = 0; gx < kGrid; ++gx) {
        for (int gy = 0; gy < kGrid; ++gy) {
            const double cx = -70.0 + (gx + 0.5) * cell;
            const double cy = -70.0 + (gy + 0.5) * cell;
            const int sides = (gx + gy) % 2 == 0 ? 4 : 12;
            const auto first = static_cast<CDT::VertInd>(points.size());
            std::vector<Point> hole;
            for (int i = 0; i < sides; ++i) {
                // Clockwise, as a hole's loop usually turns; the erasure must not care.
                const double angle = -2.0 * std::numbers::pi * i / sides + 0.3;
                hole.push_back({cx + cell / 3 * std::cos(angle), cy + cell / 3 * std::sin(angle)});
                points.push_back({hole.back()[0], hole.back()[1]});
            }
            for (int i = 0; i < sides; ++i) {
                holeArea += std::abs(twiceArea(hole[0], hole[i], hole[(i + 1) % sides]));
            }
            holes.push_back(hole);
            addLoop(edges, first, static_cast<CDT::VertInd>(sides));
        }
    }
    const std::size_t loopVertices = points.size();
    std::vector<V2> extra = randomPoints(200, 4, 60.0);
    points.insert(points.end(), extra.begin(), extra.end());
    const double outerArea = twiceHullArea(plain(std::vector<V2>(points.begin(), points.begin() + kOuter)));

    Triangulation triangulation;
    triangulation.insertVertices(points);
    triangulation.insertEdges(edges);
    triangulation.eraseOuterTrianglesAndHoles();
    ASSERT_EQ(triangulation.vertices.size(), points.size());
    const double covered = expectConstrainedDelaunay(triangulation, segmentsOf(points, edges));
    EXPECT_NEAR(covered, outerArea - holeArea, 1e-9 * outerArea);
    // Euler: the extra points inside the holes are erased with them.
    std::size_t inside = 0;
    for (const V2& p : extra) {
        bool inHole = false;
        for (const auto& hole : holes) {
            bool in = true;
            for (std::size_t i = 0; i < hole.size(); ++i) {
                in = in && orient2d(hole[(i + 1) % hole.size()], hole[i], pointOf(p)) > 0.0;
            }
            inHole = inHole || in;
        }
        inside += inHole ? 0 : 1;
    }
    const std::size_t holeCount = kGrid * kGrid;
    EXPECT_EQ(triangulation.triangles.size(), loopVertices + 2 * inside + 2 * holeCount - 2);
}

TEST(CdtTriangulation, RefusesInputItCannotTake) {
    Triangulation triangulation;
    EXPECT_THROW(triangulation.insertVertices(std::vector<V2>{{0, 0}, {NAN, 1}}), std::invalid_argument);
    EXPECT_THROW(triangulation.insertVertices(std::vector<V2>{{INFINITY, 0}}), std::invalid_argument);
    EXPECT_TRUE(triangulation.vertices.empty()) << "a refused call inserts nothing";
    triangulation.insertVertices(std::vector<V2>{{0, 0}, {1, 0}, {0, 1}});
    EXPECT_THROW(triangulation.insertEdges({{0, 3}}), std::out_of_range);
    triangulation.insertEdges({{1, 1}});
    triangulation.eraseOuterTrianglesAndHoles();
    EXPECT_THROW(triangulation.insertEdges({{0, 1}}), std::logic_error);
}

} // namespace
