// CDT: constrained Delaunay triangulation of points in the plane, with constraint edges, the
// removal of duplicate points, and the erasure of the triangles outside the outer boundary and
// inside holes. Our stand-in for the CDT library, with an engine of its own (see README.md); the
// templates here only convert between the caller's points and the double-precision core in src/.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace CDT {

using VertInd = std::uint32_t;
using TriInd = std::uint32_t;

// The neighbour index of a triangle side that borders no triangle of the triangulation.
inline constexpr TriInd noNeighbor = std::numeric_limits<TriInd>::max();

template <typename T> struct V2d {
    T x{};
    T y{};
};

// An undirected edge between two vertex indices, stored with the smaller index first.
class Edge {
public:
    Edge(VertInd a, VertInd b) : m_vertices(std::min(a, b), std::max(a, b)) {}

    [[nodiscard]] VertInd v1() const noexcept { return m_vertices.first; }
    [[nodiscard]] VertInd v2() const noexcept { return m_vertices.second; }
    [[nodiscard]] const std::pair<VertInd, VertInd>& verts() const noexcept { return m_vertices; }
    [[nodiscard]] bool operator==(const Edge& other) const noexcept = default;

private:
    std::pair<VertInd, VertInd> m_vertices;
};

using EdgeVec = std::vector<Edge>;

// What inserting constraint edges does where two of them cross.
enum class CrossingEdges {
    // A vertex is added at the crossing, after the inserted ones.
    Split,
    // The insertion stops with CrossingEdgesError at the first crossing that needs a vertex of
    // its own. Constraints may cross each other about as many times as the square of their
    // number, and each crossing costs a walk through the mesh: a caller that cannot use the
    // crossings stops at once.
    Refuse,
};

// Thrown by an insertion of edges with CrossingEdges::Refuse at their first crossing.
class CrossingEdgesError : public std::runtime_error {
public:
    CrossingEdgesError() : std::runtime_error("CDT: constraint edges cross") {}
};

// Three vertex indices, counter-clockwise; neighbors[i] is the triangle across the side opposite
// vertices[i], or noNeighbor.
struct Triangle {
    std::array<VertInd, 3> vertices{};
    std::array<TriInd, 3> neighbors{noNeighbor, noNeighbor, noNeighbor};
};

using TriangleVec = std::vector<Triangle>;

// What FindDuplicates found: for every input point the index it has once the duplicates are
// removed (a duplicate takes the index of the first point equal to it), and the input indices of
// the duplicates, ascending.
struct DuplicatesInfo {
    std::vector<std::size_t> mapping;
    std::vector<std::size_t> duplicates;
};

namespace detail {

using Point = std::array<double, 2>;

[[nodiscard]] DuplicatesInfo findDuplicates(const std::vector<Point>& points);
[[nodiscard]] bool verifyTopology(std::size_t vertexCount, const TriangleVec& triangles);

// Exact predicates (see src/Predicates.cpp): the sign of the result is always right. orient2d is
// positive when a, b, c turn counter-clockwise, negative when clockwise, zero on one line;
// inCircle is positive when d lies inside the circle through a, b, c (counter-clockwise),
// negative outside, zero on it.
[[nodiscard]] double orient2d(const Point& a, const Point& b, const Point& c);
[[nodiscard]] double inCircle(const Point& a, const Point& b, const Point& c, const Point& d);

// The double-precision triangulation behind Triangulation<T>.
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Throws std::invalid_argument for a coordinate that is not finite, std::logic_error once the
    // outer triangles have been erased.
    void insertVertices(const std::vector<Point>& points);
    // Throws std::out_of_range for an index past the vertices (inserted ones and crossings); an
    // edge from a vertex to itself is ignored. `crossings` holds for the edges that wait for the
    // vertices to leave one line too.
    void insertEdges(const EdgeVec& edges, CrossingEdges crossings);
    void eraseOuterTrianglesAndHoles();

    // The inserted vertices, then those made where constraint edges cross.
    [[nodiscard]] const std::vector<Point>& vertices() const noexcept;
    [[nodiscard]] TriangleVec triangles() const;

private:
    struct Private;
    std::unique_ptr<Private> m_private;
};

template <typename Iterator, typename GetX, typename GetY>
std::vector<Point> toPoints(Iterator first, Iterator last, GetX getX, GetY getY) {
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) {
        points.push_back({static_cast<double>(getX(*first)), static_cast<double>(getY(*first))});
    }
    return points;
}

} // namespace detail

// Finds the points that have the same coordinates as an earlier one.
template <typename Iterator, typename GetX, typename GetY>
[[nodiscard]] DuplicatesInfo FindDuplicates(Iterator first, Iterator last, GetX getX, GetY getY) {
    return detail::findDuplicates(detail::toPoints(first, last, getX, getY));
}

template <typename Container, typename GetX, typename GetY>
[[nodiscard]] DuplicatesInfo FindDuplicates(const Container& points, GetX getX, GetY getY) {
    return FindDuplicates(std::begin(points), std::end(points), getX, getY);
}

// Removes the points at the given ascending indices; the others keep their order.
template <typename Vertex, typename Allocator>
void RemoveDuplicates(std::vector<Vertex, Allocator>& points, const std::vector<std::size_t>& duplicates) {
    std::size_t next = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (next < duplicates.size() && duplicates[next] == i) {
            ++next;
            continue;
        }
        if (kept != i) {
            points[kept] = std::move(points[i]);
        }
        ++kept;
    }
    points.resize(kept);
}

// Moves the edges' ends to the indices the points have after RemoveDuplicates.
inline void RemapEdges(EdgeVec& edges, const std::vector<std::size_t>& mapping) {
    for (Edge& edge : edges) {
        edge = Edge(static_cast<VertInd>(mapping.at(edge.v1())), static_cast<VertInd>(mapping.at(edge.v2())));
    }
}

// One constrained Delaunay triangulation. Vertices count from 0 in insertion order; the public
// lists are refreshed after every operation.
template <typename T> class Triangulation {
public:
    Triangulation() : m_engine(std::make_unique<detail::Engine>()) {}

    template <typename Iterator, typename GetX, typename GetY>
    void insertVertices(Iterator first, Iterator last, GetX getX, GetY getY) {
        m_engine->insertVertices(detail::toPoints(first, last, getX, getY));
        refresh();
    }
    template <typename Container, typename GetX, typename GetY>
    void insertVertices(const Container& points, GetX getX, GetY getY) {
        insertVertices(std::begin(points), std::end(points), getX, getY);
    }
    void insertVertices(const std::vector<V2d<T>>& points) {
        insertVertices(
            points, [](const V2d<T>& p) { return p.x; }, [](const V2d<T>& p) { return p.y; });
    }
    // Constraint edges: each becomes a side of triangles. Where two of them cross, a vertex is
    // added at the crossing (after the inserted ones), or the insertion stops (CrossingEdges).
    void insertEdges(const EdgeVec& edges, CrossingEdges crossings = CrossingEdges::Split) {
        m_engine->insertEdges(edges, crossings);
        refresh();
    }
    // Keeps the triangles inside the outer boundary and outside every hole: those reached from
    // outside by crossing an odd number of constraint edges.
    void eraseOuterTrianglesAndHoles() {
        m_engine->eraseOuterTrianglesAndHoles();
        refresh();
    }

    std::vector<V2d<T>> vertices;
    TriangleVec triangles;

private:
    void refresh() {
        const std::vector<detail::Point>& points = m_engine->vertices();
        vertices.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            vertices[i] = {static_cast<T>(points[i][0]), static_cast<T>(points[i][1])};
        }
        triangles = m_engine->triangles();
    }

    std::unique_ptr<detail::Engine> m_engine;
};

// Whether the triangles form a sound mesh: valid, distinct vertex indices; neighbours that point
// back and share the side between them; no side shared by more than two triangles.
template <typename T> [[nodiscard]] bool verifyTopology(const Triangulation<T>& triangulation) {
    return detail::verifyTopology(triangulation.vertices.size(), triangulation.triangles);
}

} // namespace CDT
