// The triangulation engine over CGAL's constrained Delaunay triangulation: the only file of the
// stand-in that includes CGAL.
#include "CDT.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_face_base_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <deque>
#include <map>
#include <stdexcept>

namespace CDT::detail {
namespace {

// Adapts a CGAL triangulation to index-based lists of vertices and triangles. Indices live in the
// info field of each CGAL vertex, so points are inserted first, edges then refer to them through
// the stored handles, and vertices that CGAL makes at crossings are numbered last. Erasure removes
// nothing from the mesh: it labels each face with the number of constraints crossed from outside
// and sets a flag that triangles() reads to filter its output. Once that flag is set, further
// insertions throw.
constexpr VertInd kNoIndex = std::numeric_limits<VertInd>::max();

struct VertexInfo {
    VertInd index = kNoIndex;
};

struct FaceInfo {
    // Constraint edges crossed on the way from outside; -1 until the erasure counts them.
    int depth = -1;
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Kernel>;
using InfoFaceBase = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, InfoFaceBase>;
using DataStructure = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Exact predicates let crossing constraints meet at a new vertex instead of failing.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, DataStructure, CGAL::Exact_predicates_tag>;

} // namespace

struct Engine::Private {
    Cdt cdt;
    // The CGAL vertex of every inserted point (a duplicate shares the first one's).
    std::vector<Cdt::Vertex_handle> handles;
    // Holds an entry for every input point, duplicates included, followed by crossing vertices as
    // edges are inserted. Triangles refer to positions in this list.
    std::vector<Point> vertices;
    bool erased = false;

    // Gives the vertices made at constraint crossings the indices after the inserted ones.
    void indexNewVertices() {
        // A vertex CGAL created itself still has the default kNoIndex, which is how it is told
        // from an inserted one. New indices follow CGAL's iteration order, not the order of the
        // edges.
        for (const Cdt::Vertex_handle vertex : cdt.finite_vertex_handles()) {
            if (vertex->info().index == kNoIndex) {
                vertex->info().index = static_cast<VertInd>(vertices.size());
                vertices.push_back({vertex->point().x(), vertex->point().y()});
            }
        }
    }

    // Floods the faces reached from `start` without crossing a constraint with `depth`; the
    // constrained sides met are queued for the next depth.
    void flood(Cdt::Face_handle start, int depth, std::deque<Cdt::Edge>& border) {
        std::deque<Cdt::Face_handle> queue{start};
        while (!queue.empty()) {
            const Cdt::Face_handle face = queue.front();
            queue.pop_front();
            // Depth is set when a face leaves the queue, not when it enters, so a face can be
            // queued by several neighbours; the later copies are dropped here.
            if (face->info().depth != -1) {
                continue;
            }
            face->info().depth = depth;
            for (int i = 0; i < 3; ++i) {
                const Cdt::Face_handle next = face->neighbor(i);
                if (next->info().depth != -1) {
                    continue;
                }
                // The face beyond may belong to this same region, reached around the end of a
                // constraint. The side is queued anyway, and the caller checks the depth again
                // when it takes it out.
                if (cdt.is_constrained(Cdt::Edge(face, i))) {
                    border.emplace_back(face, i);
                } else {
                    queue.push_back(next);
                }
            }
        }
    }

    bool isKept(Cdt::Face_handle face) const {
        // Infinite faces have no finite triangle to report. After erasure odd depths stay: inside
        // an outer ring is 1 and kept, a hole in it is 2 and dropped, an island in the hole is 3
        // and kept.
        return !cdt.is_infinite(face) && (!erased || face->info().depth % 2 == 1);
    }
};

Engine::Engine() : m_private(std::make_unique<Private>()) {}

Engine::~Engine() = default;

void Engine::insertVertices(const std::vector<Point>& points) {
    Private& p = *m_private;
    if (p.erased) {
        throw std::logic_error("CDT: vertices inserted after the outer triangles were erased");
    }
    // All points are checked before the first is inserted, so a bad coordinate leaves the
    // triangulation unchanged.
    for (const Point& point : points) {
        if (!std::isfinite(point[0]) || !std::isfinite(point[1])) {
            throw std::invalid_argument("CDT: a vertex coordinate is not finite");
        }
    }
    for (const Point& point : points) {
        const Cdt::Vertex_handle vertex = p.cdt.insert(Cdt::Point(point[0], point[1]));
        const auto index = static_cast<VertInd>(p.vertices.size());
        // CGAL returns the existing vertex for a point at an occupied place, and that vertex keeps
        // its first index. With (0,0), (1,0), (0,0) inserted first, the third point gets entry 2
        // in the list, but triangles name vertex 0.
        if (vertex->info().index == kNoIndex) {
            vertex->info().index = index;
        }
        p.handles.push_back(vertex);
        p.vertices.push_back(point);
    }
}

void Engine::insertEdges(const EdgeVec& edges) {
    Private& p = *m_private;
    if (p.erased) {
        throw std::logic_error("CDT: edges inserted after the outer triangles were erased");
    }
    for (const Edge& edge : edges) {
        if (edge.v1() >= p.handles.size() || edge.v2() >= p.handles.size()) {
            throw std::out_of_range("CDT: an edge names a vertex that was not inserted");
        }
    }
    for (const Edge& edge : edges) {
        const Cdt::Vertex_handle a = p.handles[edge.v1()];
        const Cdt::Vertex_handle b = p.handles[edge.v2()];
        // Ends that are the same point, or duplicates sharing one CGAL vertex, give no segment to
        // constrain.
        if (a != b) {
            p.cdt.insert_constraint(a, b);
        }
    }
    p.indexNewVertices();
}

void Engine::eraseOuterTrianglesAndHoles() {
    Private& p = *m_private;
    // flood() takes -1 to mean unvisited, so depths left by an earlier erasure must be cleared
    // first.
    for (const Cdt::Face_handle face : p.cdt.all_face_handles()) {
        face->info().depth = -1;
    }
    std::deque<Cdt::Edge> border;
    p.flood(p.cdt.infinite_face(), 0, border);
    // Taking sides from the front handles regions in order of depth, so each gets the smallest
    // number of constraints that separates it from outside.
    while (!border.empty()) {
        const Cdt::Edge edge = border.front();
        border.pop_front();
        const Cdt::Face_handle next = edge.first->neighbor(edge.second);
        if (next->info().depth == -1) {
            p.flood(next, edge.first->info().depth + 1, border);
        }
    }
    p.erased = true;
}

const std::vector<Point>& Engine::vertices() const noexcept {
    return m_private->vertices;
}

TriangleVec Engine::triangles() const {
    const Private& p = *m_private;
    // Numbers are given in CGAL's face order, while the map iterates by handle; writing through
    // the stored index keeps the two independent.
    std::map<Cdt::Face_handle, TriInd> indices;
    for (const Cdt::Face_handle face : p.cdt.all_face_handles()) {
        if (p.isKept(face)) {
            indices.emplace(face, static_cast<TriInd>(indices.size()));
        }
    }
    TriangleVec triangles(indices.size());
    for (const auto& [face, index] : indices) {
        Triangle& triangle = triangles[index];
        for (int i = 0; i < 3; ++i) {
            triangle.vertices[i] = face->vertex(i)->info().index;
            // CGAL also places neighbour i opposite vertex i, so the slots carry over directly. A
            // neighbour that was filtered out is missing from the map and becomes noNeighbor.
            const auto neighbour = indices.find(face->neighbor(i));
            triangle.neighbors[i] = neighbour == indices.end() ? noNeighbor : neighbour->second;
        }
    }
    return triangles;
}

} // namespace CDT::detail
