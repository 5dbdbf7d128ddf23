// The face triangulation engine (platform/cdt) at the two scales the importer meets: the many
// small faces of a SketchUp model (the faces the import tests use, triangulated the way the
// importer does: duplicates removed, loops as constraints, outside and holes erased) and one
// polygon of 100,000 vertices with 400 holes. Each benchmark reports the triangles it made,
// whether the result is sound (topology, and area equal to the polygon's) and, for the large
// polygon, how far its area is from the polygon's.

#include <CDT.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <numbers>
#include <vector>

namespace {

using Point = CDT::V2d<double>;
using Loop = std::vector<Point>;

struct Face {
    Loop outer;
    std::vector<Loop> holes;
};

double signedArea(const Loop& loop) {
    double area = 0.0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Point& a = loop[i];
        const Point& b = loop[(i + 1) % loop.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return 0.5 * area;
}

double faceArea(const Face& face) {
    double area = std::abs(signedArea(face.outer));
    for (const Loop& hole : face.holes) {
        area -= std::abs(signedArea(hole));
    }
    return area;
}

struct Outcome {
    std::size_t triangles = 0;
    bool sound = false;
    double area = 0.0;
};

// What the importer does with one face.
Outcome triangulate(const Face& face) {
    std::vector<Point> points;
    CDT::EdgeVec edges;
    const auto addLoop = [&](const Loop& loop) {
        const auto first = static_cast<CDT::VertInd>(points.size());
        const auto count = static_cast<CDT::VertInd>(loop.size());
        points.insert(points.end(), loop.begin(), loop.end());
        for (CDT::VertInd i = 0; i < count; ++i) {
            edges.emplace_back(first + i, first + (i + 1) % count);
        }
    };
    addLoop(face.outer);
    for (const Loop& hole : face.holes) {
        addLoop(hole);
    }
    const auto getX = [](const Point& p) {
        return p.x;
    };
    const auto getY = [](const Point& p) {
        return p.y;
    };
    const CDT::DuplicatesInfo duplicates = CDT::FindDuplicates(points, getX, getY);
    CDT::RemoveDuplicates(points, duplicates.duplicates);
    CDT::RemapEdges(edges, duplicates.mapping);
    CDT::Triangulation<double> triangulation;
    Outcome outcome;
    try {
        triangulation.insertVertices(points, getX, getY);
        triangulation.insertEdges(edges);
        triangulation.eraseOuterTrianglesAndHoles();
    } catch (const std::exception&) {
        return outcome;
    }
    outcome.triangles = triangulation.triangles.size();
    const auto& v = triangulation.vertices;
    for (const CDT::Triangle& triangle : triangulation.triangles) {
        const Point& a = v[triangle.vertices[0]];
        const Point& b = v[triangle.vertices[1]];
        const Point& c = v[triangle.vertices[2]];
        outcome.area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    }
    outcome.sound = CDT::verifyTopology(triangulation) && triangulation.vertices.size() == points.size() &&
                    std::abs(outcome.area - faceArea(face)) <= 1e-9 * std::max(1.0, faceArea(face));
    return outcome;
}

// The faces of the SketchUp import tests, in their planes.
std::vector<Face> importTestFaces() {
    const Loop square{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    return {
        {{{0, 0}, {1, 0}, {0, 1}}, {}},
        {square, {{{1, 1}, {1, 3}, {3, 3}, {3, 1}}}},
        {square, {{{0.5, 0.5}, {0.5, 1.5}, {1.5, 1.5}, {1.5, 0.5}}, {{2, 2}, {2, 3.5}, {3.5, 3.5}, {3.5, 2}}}},
        {{{20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}, {20, 0}}, {}},
        {{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, {}},
        {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {}},
        {{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}, {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}}},
        {{{1, 1}, {0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}}, {}},
        {{{0, 0}, {2, 0}, {2, 2.8284271}, {0, 2.8284271}}, {{{0.5, 0.7071068}, {0.5, 2.1213203}, {1.5, 2.1213203}, {1.5, 0.7071068}}}},
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}},
        {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{{10, 10}, {10, 30}, {30, 30}, {30, 10}}, {{60, 50}, {60, 90}, {80, 90}, {80, 50}}}},
        {{{200, 0}, {300, 0}, {300, 0}, {300, 100}, {200, 100}}, {{{220, 20}, {220, 40}, {240, 40}, {240, 20}}}},
        {{{420, 10}, {410, 10}, {410, 20}, {400, 20}, {400, 0}, {420, 0}}, {}},
        {{{0, 0}, {10, 0}, {0, 10}}, {}},
        {{{0, 0}, {40, 0}, {40, 30}, {0, 30}}, {}},
    };
}

// A disc of 20,000 vertices holding a 20 x 20 grid of round holes of 200 vertices each.
Face largePolygon() {
    constexpr int kOuter = 20000;
    constexpr int kGrid = 20;
    constexpr int kHole = 200;
    constexpr double kRadius = 1000.0;
    Face face;
    for (int i = 0; i < kOuter; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / kOuter;
        face.outer.push_back({kRadius * std::cos(angle), kRadius * std::sin(angle)});
    }
    // The grid spans a square inside the disc; holes are a third of a cell across.
    const double cell = 2.0 * kRadius / std::numbers::sqrt2 / kGrid;
    for (int gx = 0; gx < kGrid; ++gx) {
        for (int gy = 0; gy < kGrid; ++gy) {
            const double cx = (gx + 0.5) * cell - kRadius / std::numbers::sqrt2;
            const double cy = (gy + 0.5) * cell - kRadius / std::numbers::sqrt2;
            Loop hole;
            for (int i = 0; i < kHole; ++i) {
                const double angle = -2.0 * std::numbers::pi * i / kHole;
                hole.push_back({cx + cell / 3.0 * std::cos(angle), cy + cell / 3.0 * std::sin(angle)});
            }
            face.holes.push_back(std::move(hole));
        }
    }
    return face;
}

void BM_ImportTestFaces(benchmark::State& state) {
    const std::vector<Face> faces = importTestFaces();
    std::size_t triangles = 0;
    std::size_t sound = 0;
    for (auto _ : state) {
        triangles = 0;
        sound = 0;
        for (const Face& face : faces) {
            const Outcome outcome = triangulate(face);
            triangles += outcome.triangles;
            sound += outcome.sound ? 1 : 0;
        }
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["faces"] = static_cast<double>(faces.size());
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["sound"] = static_cast<double>(sound);
}
BENCHMARK(BM_ImportTestFaces)->Unit(benchmark::kMicrosecond);

void BM_LargePolygonWithHoles(benchmark::State& state) {
    const Face face = largePolygon();
    Outcome outcome;
    for (auto _ : state) {
        outcome = triangulate(face);
        benchmark::DoNotOptimize(outcome.triangles);
    }
    state.counters["triangles"] = static_cast<double>(outcome.triangles);
    state.counters["sound"] = outcome.sound ? 1.0 : 0.0;
    state.counters["areaError"] = std::abs(outcome.area - faceArea(face)) / faceArea(face);
}
BENCHMARK(BM_LargePolygonWithHoles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
