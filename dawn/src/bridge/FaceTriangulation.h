#pragma once

#include <glm/vec3.hpp>

#include <vector>

namespace quorin::dawn {

// Why a face gave no triangles.
enum class FaceFault {
    None,
    // Fewer than three outer vertices, or a coordinate that is not a finite number.
    Odd,
    // Every outer vertex on one line: no plane.
    Linear,
    // The triangulation is not a sound mesh, or the loops cross each other.
    WrongTopology,
    // Nothing remained inside the outer loop.
    NoTriangle,
};

// The triangles of one planar face: indices into the face's vertices (the outer loop's, then
// each inner loop's, in order), wound counter-clockwise about `normal`, the unit normal that the
// outer loop's own winding gives.
struct FaceTriangles {
    FaceFault fault = FaceFault::None;
    glm::vec3 normal{0.0f};
    std::vector<glm::uvec3> triangles;
};

// Triangulates a face made of an outer loop and inner loops (holes and openings) lying in one
// plane: the loops are projected into the plane of the first three outer vertices that are not on
// one line and triangulated under their edges as constraints, keeping the inside of the outer loop
// minus the inside of every inner loop. Vertices that project onto one point are triangulated
// once; the triangles then name the first of them.
[[nodiscard]] FaceTriangles triangulateFace(const std::vector<glm::vec3>& outer,
                                            const std::vector<std::vector<glm::vec3>>& inner);

} // namespace quorin::dawn
