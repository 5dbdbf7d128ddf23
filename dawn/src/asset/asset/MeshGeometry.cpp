/*
 * Computes face normals and texture coordinates from the triangles of a section, without changing
 * the section. The planar generator builds on triangleNormal and leaves out triangles that have
 * none; the spherical one needs only positions. Both skip triangles with an index outside the
 * vertex list and return one entry per vertex, so the result can stand beside the vertices.
 */
#include "asset/asset/MeshGeometry.h"

#include "asset/asset/MeshSection.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace quorin::dawn {
namespace {

// Points are scaled up before the coincidence test so that its tolerance reads in the caller's
// units as 0.00001.
constexpr float kScale = 100.0f;
// Shared by several tests: distances of scaled points, cosines, the tilt of a normal, texture
// extents and the sphere radius. Changing it moves all of them.
constexpr float kTolerance = 0.001f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
// Start value of the bounds, with the minimum at +1e7 and the maximum at -1e7, so that the first
// point replaces both. Coordinates are expected to lie within that range.
constexpr float kEmptyBound = 10000000.0f;

bool coincide(const glm::vec3& a, const glm::vec3& b) {
    return std::fabs(a.x - b.x) < kTolerance && std::fabs(a.y - b.y) < kTolerance &&
           std::fabs(a.z - b.z) < kTolerance;
}

// Whether the corner at `apex` between the edges to `p` and `q` is flat: its edges are parallel
// (or one has no length, which makes the cosine NaN).
bool isFlatCorner(const glm::vec3& apex, const glm::vec3& p, const glm::vec3& q) {
    const float cosine = std::fabs(glm::dot(glm::normalize(p - apex), glm::normalize(q - apex)));
    return std::isnan(cosine) || std::fabs(cosine - 1.0f) < kTolerance;
}

// Whether all three indices of a triangle address a vertex of the section.
bool isInRange(const glm::uvec3& triangle, std::size_t vertexCount) {
    return triangle.x < vertexCount && triangle.y < vertexCount && triangle.z < vertexCount;
}

} // namespace

std::optional<glm::vec3> triangleNormal(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 pa = a * kScale;
    const glm::vec3 pb = b * kScale;
    const glm::vec3 pc = c * kScale;
    if (coincide(pa, pb) || coincide(pa, pc)) {
        return std::nullopt;
    }
    // All three corners must be flat, so a thin triangle survives: a 2 degree corner has cosine
    // 0.9994 and counts as flat, but a right angle elsewhere does not. If b equals c exactly, the
    // corner at a has cosine 1 and the other two give NaN, so the triangle is rejected here.
    if (isFlatCorner(pa, pb, pc) && isFlatCorner(pb, pa, pc) && isFlatCorner(pc, pa, pb)) {
        return std::nullopt;
    }
    const glm::vec3 e1 = glm::normalize(pb - pa);
    const glm::vec3 e2 = glm::normalize(pc - pa);
    return glm::normalize(glm::cross(e1, e2));
}

bool hasUsableUvs(const SubMesh& section) {
    glm::vec2 min{kEmptyBound};
    glm::vec2 max{-kEmptyBound};
    for (const glm::vec2& uv : section.uvs) {
        min = glm::min(min, uv);
        max = glm::max(max, uv);
    }
    // Without coordinates the bounds keep their start values and the extent is -2e7 on both axes,
    // whose absolute value is far above the tolerance; hence the result is true.
    const glm::vec2 extent = max - min;
    return !(std::fabs(extent.x) < kTolerance && std::fabs(extent.y) < kTolerance);
}

std::vector<glm::vec2> computeOrthogonalUv(const SubMesh& section) {
    const std::vector<glm::vec3>& vertices = section.vertices;
    std::vector<glm::vec2> result(vertices.size(), glm::vec2(0.0f));
    for (const glm::uvec3& triangle : section.triangles) {
        if (!isInRange(triangle, vertices.size())) {
            continue;
        }
        const glm::vec3 corners[3] = {vertices[triangle.x], vertices[triangle.y], vertices[triangle.z]};
        const std::optional<glm::vec3> normal = triangleNormal(corners[0], corners[1], corners[2]);
        if (!normal) {
            continue;
        }
        const glm::vec3 n = *normal;
        // The point of the triangle's plane nearest the world origin. Triangles in the same plane
        // with the same normal share it, so their projections join up instead of starting afresh
        // at each triangle.
        const glm::vec3 origin = n * glm::dot(n, corners[0]);
        // For a normal along the vertical axis the cross product with (0, 1, 0) would vanish and
        // could not be normalised, so the x axis takes its place.
        const bool horizontal = std::fabs(std::fabs(n.y) - 1.0f) < kTolerance;
        const glm::vec3 reference = horizontal ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
        const glm::vec3 u = glm::normalize(glm::cross(reference, n));
        const glm::vec3 v = glm::normalize(glm::cross(n, u));
        const unsigned indices[3] = {triangle.x, triangle.y, triangle.z};
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 offset = corners[k] - origin;
            // Coordinates are lengths in the mesh's units, not fractions. With normal (0, 0, 1), u
            // is the x axis and v the y axis, so the corner (3, 4, 5) gets (3, 4).
            result[indices[k]] = glm::vec2(glm::dot(offset, u), glm::dot(offset, v));
        }
    }
    return result;
}

std::vector<glm::vec2> computeSphericalUv(const SubMesh& section) {
    const std::vector<glm::vec3>& vertices = section.vertices;
    glm::vec3 min{kEmptyBound};
    glm::vec3 max{-kEmptyBound};
    for (const glm::uvec3& triangle : section.triangles) {
        if (!isInRange(triangle, vertices.size())) {
            continue;
        }
        for (const unsigned index : {triangle.x, triangle.y, triangle.z}) {
            min = glm::min(min, vertices[index]);
            max = glm::max(max, vertices[index]);
        }
    }
    // Only vertices used by a valid triangle shape the centre; stray ones do not shift it.
    const glm::vec3 centre = (min + max) * 0.5f;

    std::vector<glm::vec2> result(vertices.size(), glm::vec2(0.0f));
    for (const glm::uvec3& triangle : section.triangles) {
        if (!isInRange(triangle, vertices.size())) {
            continue;
        }
        for (const unsigned index : {triangle.x, triangle.y, triangle.z}) {
            const glm::vec3 d = vertices[index] - centre;
            const float radius = glm::length(d);
            // Rounding may carry the cosine just past 1, where acos has no value.
            const float cosine = std::clamp(d.y / radius, -1.0f, 1.0f);
            // At the centre itself the division above gives NaN, so the angle is set to 0 there
            // instead.
            const float theta = std::fabs(radius) < kTolerance ? 0.0f : std::acos(cosine);
            const float phi = std::atan2(d.z, d.x);
            // A vertex towards +x has phi 0 and theta pi/2 and gets (1, 0.5); one towards +z gets
            // (1.5, 0.5). The value depends on position alone, so triangles sharing a vertex agree
            // on it.
            result[index] = glm::vec2(2.0f * (phi / kTwoPi + 0.5f), theta / kPi);
        }
    }
    return result;
}

} // namespace quorin::dawn
