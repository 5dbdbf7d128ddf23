#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <optional>
#include <vector>

namespace quorin::dawn {

class SubMesh;

// Stateless geometry helpers on triangle sections: the face normal with its degeneracy test,
// whether a section's texture coordinates say anything, and two texture-coordinate generators
// for sections whose own coordinates do not.

// The unit normal of the counter-clockwise triangle a, b, c; none when two corners coincide
// (closer than 0.00001 on every axis) or the three points lie on one line.
[[nodiscard]] std::optional<glm::vec3> triangleNormal(const glm::vec3& a, const glm::vec3& b,
                                                      const glm::vec3& c);

// False when every texture coordinate of the section lies within 0.001 of the others on both
// axes; true otherwise, and for a section without texture coordinates.
[[nodiscard]] bool hasUsableUvs(const SubMesh& section);

// Texture coordinates from projecting each triangle onto its own plane, one entry per vertex of
// the section (vertices of no usable triangle get (0, 0)). A shared vertex keeps the value of
// the last triangle that reaches it.
[[nodiscard]] std::vector<glm::vec2> computeOrthogonalUv(const SubMesh& section);

// Texture coordinates from a spherical projection about the centre of the triangles' bounds, one
// entry per vertex: u runs from 0 to 2 once around the vertical axis, v from 0 at the top to 1
// at the bottom.
[[nodiscard]] std::vector<glm::vec2> computeSphericalUv(const SubMesh& section);

} // namespace quorin::dawn
