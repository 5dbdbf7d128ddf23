#include "bridge/FaceTriangulation.h"

#include <CDT.h>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <optional>

namespace quorin::dawn {
namespace {

constexpr float kCollinear = 1e-10f;

bool isFinitePoint(const glm::vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The cross product of the first two outer vertices with the first later one off their line.
std::optional<glm::vec3> planeCross(const std::vector<glm::vec3>& outer) {
    const glm::vec3 p0 = outer[0];
    const glm::vec3 edge = outer[1] - p0;
    for (std::size_t k = 2; k < outer.size(); ++k) {
        const glm::vec3 cross = glm::cross(edge, outer[k] - p0);
        if (std::abs(cross.x) > kCollinear || std::abs(cross.y) > kCollinear ||
            std::abs(cross.z) > kCollinear) {
            return cross;
        }
    }
    return std::nullopt;
}

// Twice the signed area of a closed loop of plane points.
double signedArea(const std::vector<glm::vec2>& points, std::size_t first, std::size_t count) {
    double area = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const glm::vec2 a = points[first + i];
        const glm::vec2 b = points[first + (i + 1) % count];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area;
}

} // namespace

FaceTriangles triangulateFace(const std::vector<glm::vec3>& outer,
                              const std::vector<std::vector<glm::vec3>>& inner) {
    FaceTriangles result;
    bool finite = outer.size() >= 3;
    for (const glm::vec3& p : outer) {
        finite = finite && isFinitePoint(p);
    }
    for (const auto& loop : inner) {
        for (const glm::vec3& p : loop) {
            finite = finite && isFinitePoint(p);
        }
    }
    if (!finite) {
        result.fault = FaceFault::Odd;
        return result;
    }
    const std::optional<glm::vec3> cross = planeCross(outer);
    if (!cross) {
        result.fault = FaceFault::Linear;
        return result;
    }

    // The plane's axes u and v = n × u make a right-handed frame with n, so that counter-clockwise
    // in the plane is counter-clockwise about n.
    const glm::vec3 p0 = outer[0];
    glm::vec3 n = glm::normalize(*cross);
    const glm::vec3 u = glm::normalize(outer[1] - p0);
    const glm::vec3 v = glm::cross(n, u);
    std::vector<glm::vec2> points;
    CDT::EdgeVec edges;
    const auto addLoop = [&](const std::vector<glm::vec3>& loop) {
        const auto first = static_cast<CDT::VertInd>(points.size());
        const auto count = static_cast<CDT::VertInd>(loop.size());
        for (const glm::vec3& p : loop) {
            points.emplace_back(glm::dot(u, p - p0), glm::dot(v, p - p0));
        }
        for (CDT::VertInd i = 0; i < count; ++i) {
            edges.emplace_back(first + i, first + (i + 1) % count);
        }
    };
    addLoop(outer);
    for (const auto& loop : inner) {
        addLoop(loop);
    }
    // The three points chosen may turn against the outer loop (at a concave corner): the loop's
    // own winding says which side the face shows.
    if (signedArea(points, 0, outer.size()) < 0.0) {
        n = -n;
        for (glm::vec2& point : points) {
            point.y = -point.y;
        }
    }
    result.normal = n;

    const auto getX = [](const glm::vec2& p) {
        return p.x;
    };
    const auto getY = [](const glm::vec2& p) {
        return p.y;
    };
    const CDT::DuplicatesInfo duplicates = CDT::FindDuplicates(points, getX, getY);
    // The received vertex that each kept point stands for.
    std::vector<std::uint32_t> received;
    received.reserve(points.size() - duplicates.duplicates.size());
    for (std::size_t i = 0, next = 0; i < points.size(); ++i) {
        if (next < duplicates.duplicates.size() && duplicates.duplicates[next] == i) {
            ++next;
        } else {
            received.push_back(static_cast<std::uint32_t>(i));
        }
    }
    CDT::RemoveDuplicates(points, duplicates.duplicates);

    CDT::Triangulation<float> triangulation;
    try {
        triangulation.insertVertices(points, getX, getY);
        CDT::RemapEdges(edges, duplicates.mapping);
        // Loops that cross make no sound face: the insertion stops at their first crossing.
        triangulation.insertEdges(edges, CDT::CrossingEdges::Refuse);
        triangulation.eraseOuterTrianglesAndHoles();
    } catch (const std::exception&) {
        result.fault = FaceFault::WrongTopology;
        return result;
    }
    // A vertex of the triangulation's own (where loops cross) has no received vertex to stand for.
    if (!CDT::verifyTopology(triangulation) || triangulation.vertices.size() != points.size()) {
        result.fault = FaceFault::WrongTopology;
        return result;
    }
    if (triangulation.triangles.empty()) {
        result.fault = FaceFault::NoTriangle;
        return result;
    }
    result.triangles.reserve(triangulation.triangles.size());
    for (const CDT::Triangle& triangle : triangulation.triangles) {
        const auto& corner = triangle.vertices;
        result.triangles.emplace_back(received[corner[0]], received[corner[1]], received[corner[2]]);
    }
    return result;
}

} // namespace quorin::dawn
