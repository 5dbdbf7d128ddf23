#pragma once

#include "document/AssetEnums.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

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
class SubMesh final : public MeshSection {
public:
    [[nodiscard]] SubSectionType topology() const noexcept override { return SubSectionType::Mesh; }
    [[nodiscard]] std::shared_ptr<MeshSection> clone() const override {
        return std::make_shared<SubMesh>(*this);
    }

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
