#pragma once

#include "document/AssetEnums.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorin::dawn {

// One part of a mesh asset: a set of triangles or of line segments over its own vertices.
class MeshSection {
public:
    virtual ~MeshSection() = default;
    [[nodiscard]] virtual SubSectionType topology() const noexcept = 0;
    // An independent copy of the section.
    [[nodiscard]] virtual std::shared_ptr<MeshSection> clone() const = 0;

protected:
    MeshSection() = default;
    MeshSection(const MeshSection&) = default;
    MeshSection& operator=(const MeshSection&) = default;
};

// Triangles: three vertex indices each, with a normal and a texture coordinate per vertex.
//
// The shape builders make the simple solids of the ground and of the viewport's gizmos. Their
// vertex order is fixed, since the gizmos' handles and the ground's texture placement follow it.
// Angles are in degrees, measured as sun azimuths (0 towards +z, 90 towards -x); a builder
// asked for 0 segments builds nothing.
class SubMesh final : public MeshSection {
public:
    [[nodiscard]] SubSectionType topology() const noexcept override { return SubSectionType::Mesh; }
    [[nodiscard]] std::shared_ptr<MeshSection> clone() const override {
        return std::make_shared<SubMesh>(*this);
    }

    // A horizontal square: corners (-,-), (+,-), (+,+), (-,+) in x and z about the centre, normals
    // (0, -1, 0), texture coordinates the corners' offsets from the centre.
    [[nodiscard]] static SubMesh square(float side, const glm::vec3& centre);
    // A flat ring sector in the horizontal plane through the centre, between the two radii, from
    // the first angle to the last in `segments` steps of one quad each; normals (0, 1, 0).
    [[nodiscard]] static SubMesh ringSector(float radius1, float radius2, std::uint32_t segments,
                                            double firstAngle, double lastAngle, const glm::vec3& centre);
    // A cone about the vertical axis: its base disc of `radius` at `base`, its tip `height` above.
    [[nodiscard]] static SubMesh cone(std::uint32_t segments, float radius, float height, const glm::vec3& base);
    // A closed cylinder about the vertical axis from `base` up to `height` above it.
    [[nodiscard]] static SubMesh cylinder(std::uint32_t segments, float radius, float height,
                                          const glm::vec3& base);
    // A sphere cut every 360 / segments degrees in longitude and latitude.
    [[nodiscard]] static SubMesh sphere(std::uint32_t segments, float radius, const glm::vec3& centre);
    // An axis-aligned cube, four vertices per face, faces across y, then x, then z.
    [[nodiscard]] static SubMesh box(float side, const glm::vec3& centre);

    // Moves every vertex by `matrix` and every normal by its inverse transpose (normals are not
    // normalised again).
    void transform(const glm::mat4& matrix);
    // Adds the other section's vertices, normals, texture coordinates and triangles, the
    // triangles' indices moved past this section's vertices.
    void append(const SubMesh& other);

    std::vector<glm::uvec3> triangles;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
};

// Line segments: two vertex indices each.
class SubLine final : public MeshSection {
public:
    [[nodiscard]] SubSectionType topology() const noexcept override { return SubSectionType::Line; }
    [[nodiscard]] std::shared_ptr<MeshSection> clone() const override {
        return std::make_shared<SubLine>(*this);
    }

    std::vector<glm::uvec2> segments;
    std::vector<glm::vec3> vertices;
};

} // namespace quorin::dawn
