/*
 * Builds triangle sections for simple shapes, and transforms or joins existing ones. The round
 * shapes run through sweep, which calls back once per angular step; each step notes the next free
 * index, appends its own vertices and normals in matching order, then adds triangles relative to
 * that index. Steps share no vertices, which lets neighbouring faces carry different normals.
 * Angles are in degrees, and only the square fills in texture coordinates.
 */
#include "asset/asset/MeshSection.h"

#include "heliodon/SunPosition.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <array>
#include <cmath>

namespace quorin::dawn {
namespace {

// The horizontal directions of the builders, from the sun direction at elevation 0: the ring
// sector turns one way, the cone and the cylinder the other.
glm::vec3 ringDirection(double angle) { return sunDirection(0.0, -angle); }
glm::vec3 coneDirection(double angle) { return sunDirection(0.0, angle); }
glm::vec3 cylinderDirection(double angle) { return -sunDirection(0.0, angle); }

// The angles of the steps of a sweep from `first` to `last` in `segments` equal steps: the end
// angle of each step. Counting the steps instead of adding the step angle up keeps the last step
// whatever rounding the additions would gather.
template <typename Step> void sweep(std::uint32_t segments, double first, double last, Step&& step) {
    // Written as a negated comparison so that a NaN angle also ends here. An empty or backward
    // range makes no call, and the builder returns an empty section.
    if (segments == 0 || !(last > first)) {
        return;
    }
    const double angle = (last - first) / segments;
    for (std::uint32_t k = 1; k <= segments; ++k) {
        // The callback receives the end angle and the step, and finds its start as the difference.
        // From 0 to 90 in 3 segments the calls are (30, 30), (60, 30) and (90, 30).
        step(first + k * angle, angle);
    }
}

// Index of the next vertex to be added; it has to be read before a face's vertices are appended,
// or its triangles would point past them.
std::uint32_t nextIndex(const SubMesh& mesh) { return static_cast<std::uint32_t>(mesh.vertices.size()); }

} // namespace

SubMesh SubMesh::square(float side, const glm::vec3& centre) {
    const float h = side / 2.0f;
    SubMesh mesh;
    mesh.vertices = {{centre.x - h, centre.y, centre.z - h},
                     {centre.x + h, centre.y, centre.z - h},
                     {centre.x + h, centre.y, centre.z + h},
                     {centre.x - h, centre.y, centre.z + h}};
    // Agrees with the winding of both triangles, whose face normal also points down.
    mesh.normals.assign(4, glm::vec3{0.0f, -1.0f, 0.0f});
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    // Texture coordinates are offsets from the centre in the mesh's units: a side of 2 runs from
    // -1 to 1, wherever the centre lies.
    mesh.uvs = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    return mesh;
}

SubMesh SubMesh::ringSector(float radius1, float radius2, std::uint32_t segments, double firstAngle,
                            double lastAngle, const glm::vec3& centre) {
    SubMesh mesh;
    sweep(segments, firstAngle, lastAngle, [&](double a, double step) {
        const std::uint32_t i = nextIndex(mesh);
        const glm::vec3 previous = ringDirection(a - step);
        const glm::vec3 current = ringDirection(a);
        // Corner order of the quad: radius2 at the start and end angle, then radius1 at the end
        // and start angle. The triangles below rely on it. Three segments give 12 vertices and 6
        // triangles.
        mesh.vertices.push_back(centre + radius2 * previous);
        mesh.vertices.push_back(centre + radius2 * current);
        mesh.vertices.push_back(centre + radius1 * current);
        mesh.vertices.push_back(centre + radius1 * previous);
        mesh.normals.insert(mesh.normals.end(), 4, glm::vec3{0.0f, 1.0f, 0.0f});
        mesh.triangles.push_back({i, i + 3, i + 2});
        mesh.triangles.push_back({i, i + 2, i + 1});
    });
    return mesh;
}

SubMesh SubMesh::cone(std::uint32_t segments, float radius, float height, const glm::vec3& base) {
    // The side's normals lean up from the horizontal by the same amount all round.
    const float lean = static_cast<float>(std::sin(std::atan(static_cast<double>(radius))));
    const auto sideNormal = [lean](const glm::vec3& direction) {
        return glm::normalize(glm::normalize(direction) + glm::vec3{0.0f, lean, 0.0f});
    };
    const glm::vec3 tip = base + glm::vec3{0.0f, height, 0.0f};
    const glm::vec3 up{0.0f, 1.0f, 0.0f};

    SubMesh mesh;
    sweep(segments, 0.0, 360.0, [&](double a, double step) {
        const std::uint32_t i = nextIndex(mesh);
        const glm::vec3 previous = coneDirection(a - step);
        const glm::vec3 current = coneDirection(a);
        const glm::vec3 p = base + radius * previous;
        const glm::vec3 q = base + radius * current;
        // The first three vertices form the base triangle, the last three the side triangle. The
        // rim points appear twice because base and side need different normals there.
        mesh.vertices.insert(mesh.vertices.end(), {base, q, p, tip, q, p});
        const glm::vec3 previousNormal = sideNormal(previous);
        const glm::vec3 currentNormal = sideNormal(current);
        // The tip is repeated in every step, each copy taking the mean of its two side normals,
        // since a single shared tip could not suit all directions.
        mesh.normals.insert(mesh.normals.end(),
                            {up, up, up, glm::normalize(previousNormal + currentNormal), currentNormal,
                             previousNormal});
        mesh.triangles.push_back({i + 3, i + 4, i + 5});
        mesh.triangles.push_back({i, i + 1, i + 2});
    });
    return mesh;
}

SubMesh SubMesh::cylinder(std::uint32_t segments, float radius, float height, const glm::vec3& base) {
    const glm::vec3 u{0.0f, height, 0.0f};
    const glm::vec3 down{0.0f, -1.0f, 0.0f};
    const glm::vec3 up{0.0f, 1.0f, 0.0f};

    SubMesh mesh;
    sweep(segments, 0.0, 360.0, [&](double a, double step) {
        const std::uint32_t i = nextIndex(mesh);
        const glm::vec3 previous = cylinderDirection(a - step);
        const glm::vec3 current = cylinderDirection(a);
        const glm::vec3 p = base + radius * previous;
        const glm::vec3 q = base + radius * current;
        // Ten vertices per step: 0 to 2 for the cap at the top, 3 to 5 for the cap at the base, 6
        // to 9 for the side quad. The normals below follow the same order, and the four triangles
        // address these groups by offset. Eight segments give 80 vertices and 32 triangles.
        mesh.vertices.insert(mesh.vertices.end(), {base + u, p + u, q + u, base, q, p, p, q, q + u, p + u});
        mesh.normals.insert(mesh.normals.end(),
                            {down, down, down, up, up, up, previous, current, current, previous});
        mesh.triangles.push_back({i + 6, i + 9, i + 8});
        mesh.triangles.push_back({i + 6, i + 8, i + 7});
        mesh.triangles.push_back({i, i + 1, i + 2});
        mesh.triangles.push_back({i + 3, i + 4, i + 5});
    });
    return mesh;
}

SubMesh SubMesh::sphere(std::uint32_t segments, float radius, const glm::vec3& centre) {
    SubMesh mesh;
    // Rows are as tall as the columns are wide, so half as many cover 180 degrees. With 8 segments
    // the step is 45 and there are 4 rows, the last from 45 to 90. The segment count must be even,
    // and at least 4, for a closed surface.
    const std::uint32_t rows = segments / 2;
    sweep(segments, 0.0, 360.0, [&](double a, double step) {
        for (std::uint32_t row = 1; row <= rows; ++row) {
            // Each row runs from the elevation `lower` up to `e`; the rows start at the south
            // pole and, for an even number of segments, end at the north pole exactly.
            const bool northPole = 2 * row == segments;
            const double lower = -90.0 + (row - 1) * step;
            // The last row takes 90 itself, since adding up row * step could miss the pole by
            // rounding.
            const double e = northPole ? 90.0 : -90.0 + row * step;
            const std::uint32_t i = nextIndex(mesh);
            const std::array<glm::vec3, 4> directions{sunDirection(lower, a - step), sunDirection(e, a - step),
                                                      sunDirection(e, a), sunDirection(lower, a)};
            // Normals and positions both use the negated direction, so for a positive radius each
            // normal points from the centre towards its vertex.
            for (const glm::vec3& d : directions) {
                mesh.normals.push_back(-d);
            }
            for (const glm::vec3& d : directions) {
                mesh.vertices.push_back(centre - radius * d);
            }
            // At a pole two corners of the quad are the same point: the triangle between them has
            // no area, draws nothing and has no normal, so it is left out.
            if (row != 1) {
                // In the first row corners 0 and 3 meet at the pole, in the last row corners 1 and
                // 2 do. With 8 segments each column therefore has 6 triangles instead of 8, 48 in
                // all.
                mesh.triangles.push_back({i, i + 3, i + 2});
            }
            if (!northPole) {
                mesh.triangles.push_back({i, i + 2, i + 1});
            }
        }
    });
    return mesh;
}

SubMesh SubMesh::box(float side, const glm::vec3& centre) {
    const float h = side / 2.0f;
    // Per axis pair: the first face's corners, and the normal both faces of the pair carry.
    struct Face {
        // Four corners in order around the face; addFace splits them along the diagonal from the
        // first to the third.
        std::array<glm::vec3, 4> corners;
        glm::vec3 shift;
        glm::vec3 normal;
    };
    const glm::vec3& c = centre;
    const std::array<Face, 3> pairs{{
        {{{{c.x - h, c.y + h, c.z - h}, {c.x + h, c.y + h, c.z - h}, {c.x + h, c.y + h, c.z + h},
           {c.x - h, c.y + h, c.z + h}}},
         {0.0f, -side, 0.0f},
         {0.0f, 1.0f, 0.0f}},
        {{{{c.x + h, c.y - h, c.z - h}, {c.x + h, c.y + h, c.z - h}, {c.x + h, c.y + h, c.z + h},
           {c.x + h, c.y - h, c.z + h}}},
         {-side, 0.0f, 0.0f},
         {-1.0f, 0.0f, 0.0f}},
        {{{{c.x - h, c.y - h, c.z + h}, {c.x + h, c.y - h, c.z + h}, {c.x + h, c.y + h, c.z + h},
           {c.x - h, c.y + h, c.z + h}}},
         {0.0f, 0.0f, -side},
         {0.0f, 0.0f, -1.0f}},
    }};

    SubMesh mesh;
    const auto addFace = [&mesh](const std::array<glm::vec3, 4>& corners, const glm::vec3& shift,
                                 const glm::vec3& normal) {
        const std::uint32_t f = nextIndex(mesh);
        for (const glm::vec3& corner : corners) {
            mesh.vertices.push_back(corner + shift);
        }
        mesh.normals.insert(mesh.normals.end(), 4, normal);
        mesh.triangles.push_back({f, f + 1, f + 2});
        mesh.triangles.push_back({f, f + 2, f + 3});
    };
    // Each pair yields its stored face and then the opposite one, moved by the full side. With
    // side 2 about the origin the first face lies at y = 1 and its partner at y = -1. The six
    // faces make 24 vertices and 12 triangles.
    for (const Face& pair : pairs) {
        addFace(pair.corners, glm::vec3{0.0f}, pair.normal);
        addFace(pair.corners, pair.shift, pair.normal);
    }
    return mesh;
}

void SubMesh::transform(const glm::mat4& matrix) {
    // Normals need the inverse transpose to stay perpendicular under uneven scaling, so the matrix
    // must be invertible. Stretching x by 2 halves the x part of a normal. The results are not
    // brought back to unit length.
    const glm::mat4 normalMatrix = glm::transpose(glm::inverse(matrix));
    for (glm::vec3& vertex : vertices) {
        vertex = glm::vec3(matrix * glm::vec4(vertex, 1.0f));
    }
    for (glm::vec3& normal : normals) {
        // For an affine matrix the inverse transpose has no translation column, so the fourth
        // component of 1 adds nothing.
        normal = glm::vec3(normalMatrix * glm::vec4(normal, 1.0f));
    }
}

void SubMesh::append(const SubMesh& other) {
    // Taken before the vertices are joined, so it is the old vertex count: with 4 vertices here,
    // the other section's triangle (0, 1, 2) becomes (4, 5, 6).
    const std::uint32_t offset = nextIndex(*this);
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (const glm::uvec3& triangle : other.triangles) {
        triangles.push_back(triangle + glm::uvec3{offset});
    }
}

} // namespace quorin::dawn
