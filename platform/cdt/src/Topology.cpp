// The parts of the stand-in that need no triangulation: duplicate points and the topology check.
#include "CDT.h"

#include <cmath>
#include <map>

namespace CDT::detail {

// Works on plain point and triangle lists, without a triangulation engine. Duplicates are found
// through a map from coordinates to the index among kept points, so points A, B, A, C give mapping
// 0, 1, 0, 2 and duplicates 2. The mesh check visits each side of each triangle once, counting its
// uses and testing the link to its neighbour, and stops at the first failure.
DuplicatesInfo findDuplicates(const std::vector<Point>& points) {
    DuplicatesInfo info;
    info.mapping.resize(points.size());
    // Ordered by value, so that 0 and -0 are one point; a point that is not finite equals nothing
    // (it would break the ordering) and is kept.
    std::map<Point, std::size_t> firstIndex;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& point = points[i];
        if (std::isfinite(point[0]) && std::isfinite(point[1])) {
            const auto [found, inserted] = firstIndex.try_emplace(point, kept);
            if (!inserted) {
                info.mapping[i] = found->second;
                info.duplicates.push_back(i);
                continue;
            }
        }
        info.mapping[i] = kept++;
    }
    return info;
}

bool verifyTopology(std::size_t vertexCount, const TriangleVec& triangles) {
    std::map<std::pair<VertInd, VertInd>, int> sideUses;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const Triangle& triangle = triangles[t];
        const auto& v = triangle.vertices;
        if (v[0] >= vertexCount || v[1] >= vertexCount || v[2] >= vertexCount || v[0] == v[1] ||
            v[1] == v[2] || v[0] == v[2]) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            const VertInd a = v[(i + 1) % 3];
            const VertInd b = v[(i + 2) % 3];
            // The key puts the smaller index first, so both triangles at a side count towards the
            // same entry whichever way they run along it.
            if (++sideUses[{std::min(a, b), std::max(a, b)}] > 2) {
                return false;
            }
            const TriInd n = triangle.neighbors[i];
            if (n == noNeighbor) {
                continue;
            }
            if (n >= triangles.size() || n == t) {
                return false;
            }
            const Triangle& other = triangles[n];
            const auto& w = other.vertices;
            bool pointsBack = false;
            for (int j = 0; j < 3; ++j) {
                const bool sameSide = (w[(j + 1) % 3] == a && w[(j + 2) % 3] == b) ||
                                      (w[(j + 1) % 3] == b && w[(j + 2) % 3] == a);
                // Both conditions must hold for the same j: the neighbour has to name t across the
                // very side they share, not across another one.
                pointsBack = pointsBack || (sameSide && other.neighbors[j] == t);
            }
            if (!pointsBack) {
                return false;
            }
        }
    }
    return true;
}

} // namespace CDT::detail
