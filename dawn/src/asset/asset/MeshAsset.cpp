/*
 * Stores a mesh as an ordered list of triangle and line sections plus one bounding box, and moves
 * it between archive, memory and document entity. Saving and loading share one layout, so every
 * write helper has a read helper that must consume the same fields in the same order. Triangle
 * sections read from an archive pass through addSection, which tests the vertices and repairs
 * normals, while lines are appended directly. The box is stored data: adding a section does not
 * grow it, so whoever adds sections sets it separately.
 */
#include "asset/asset/MeshAsset.h"

#include "asset/AssetEncodings.h"
#include "asset/asset/MeshGeometry.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/Mesh.h"
#include "document/MeshUvCommand.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace quorin::dawn {
namespace {

// Three 4-byte floats; readCount receives it as the size of one element.
constexpr std::uint64_t kVec3Bytes = 12;

void writeVec3List(OutputArchive& out, const std::vector<glm::vec3>& values) {
    out.write(static_cast<std::uint64_t>(values.size()));
    for (const glm::vec3& value : values) {
        writeVec3(out, value);
    }
}

void readVec3List(InputArchive& in, std::vector<glm::vec3>& values) {
    values.resize(static_cast<std::size_t>(readCount(in, kVec3Bytes)));
    for (glm::vec3& value : values) {
        readVec3(in, value);
    }
}

// The record is the version word, then each list preceded by its own 64-bit count: triangles,
// vertices, normals, texture coordinates. The lists may differ in length, so no count can be
// inferred from another.
void writeRecord(OutputArchive& out, const SubMesh& mesh) {
    writeVersion(out);
    out.write(static_cast<std::uint64_t>(mesh.triangles.size()));
    for (const glm::uvec3& triangle : mesh.triangles) {
        out.write(triangle.x);
        out.write(triangle.y);
        out.write(triangle.z);
    }
    writeVec3List(out, mesh.vertices);
    writeVec3List(out, mesh.normals);
    out.write(static_cast<std::uint64_t>(mesh.uvs.size()));
    for (const glm::vec2& uv : mesh.uvs) {
        out.write(uv.x);
        out.write(uv.y);
    }
}

// Mirrors the field order of writeRecord. When readVersion returns false the section stays as it
// was passed in, which in load means empty.
void readRecord(InputArchive& in, SubMesh& mesh) {
    if (!readVersion(in)) {
        return;
    }
    mesh.triangles.resize(static_cast<std::size_t>(readCount(in, 12)));
    for (glm::uvec3& triangle : mesh.triangles) {
        in.read(triangle.x);
        in.read(triangle.y);
        in.read(triangle.z);
    }
    readVec3List(in, mesh.vertices);
    readVec3List(in, mesh.normals);
    mesh.uvs.resize(static_cast<std::size_t>(readCount(in, 8)));
    for (glm::vec2& uv : mesh.uvs) {
        in.read(uv.x);
        in.read(uv.y);
    }
}

void writeRecord(OutputArchive& out, const SubLine& line) {
    writeVersion(out);
    out.write(static_cast<std::uint64_t>(line.segments.size()));
    for (const glm::uvec2& segment : line.segments) {
        out.write(segment.x);
        out.write(segment.y);
    }
    writeVec3List(out, line.vertices);
}

void readRecord(InputArchive& in, SubLine& line) {
    if (!readVersion(in)) {
        return;
    }
    line.segments.resize(static_cast<std::size_t>(readCount(in, 8)));
    for (glm::uvec2& segment : line.segments) {
        in.read(segment.x);
        in.read(segment.y);
    }
    readVec3List(in, line.vertices);
}

bool isNaN(const glm::vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// Looks for NaN alone; infinite coordinates pass.
bool hasNaN(const std::vector<glm::vec3>& vertices) {
    return std::any_of(vertices.begin(), vertices.end(), isNaN);
}

// Gives each NaN corner normal the face normal of the first triangle, in list order, that reaches
// its vertex; once repaired it is no longer NaN, so later triangles leave it. Degenerate
// triangles have no face normal and repair nothing. Triangles whose indices leave the section
// (a damaged file) are skipped.
void repairNaNNormals(SubMesh& mesh) {
    if (mesh.normals.empty()) {
        return;
    }
    // An index has to be valid in both lists, because the loop reads vertices and writes normals
    // with it. With 10 vertices and 8 normals, a triangle using vertex 9 is skipped.
    const std::size_t count = std::min(mesh.vertices.size(), mesh.normals.size());
    for (const glm::uvec3& triangle : mesh.triangles) {
        if (triangle.x >= count || triangle.y >= count || triangle.z >= count) {
            continue;
        }
        // The outer optional says whether the face normal has been worked out for this triangle,
        // the inner one whether the triangle has one. The normal is thus computed at most once per
        // triangle, and not at all when its three corner normals are fine.
        std::optional<std::optional<glm::vec3>> face;
        for (int corner = 0; corner < 3; ++corner) {
            glm::vec3& normal = mesh.normals[triangle[corner]];
            if (!isNaN(normal)) {
                continue;
            }
            if (!face.has_value()) {
                face = triangleNormal(mesh.vertices[triangle.x], mesh.vertices[triangle.y], mesh.vertices[triangle.z]);
            }
            if (face->has_value()) {
                normal = **face;
            }
        }
    }
}

} // namespace

MeshAsset::MeshAsset(const AssetDescriptor& descriptor) : BaseAsset(descriptor) {}

MeshAsset::MeshAsset(const MeshAsset& other) : BaseAsset(other), m_boundingBox(other.m_boundingBox) {
    m_sections.reserve(other.m_sections.size());
    for (const auto& section : other.m_sections) {
        m_sections.push_back(section->clone());
    }
}

AssetInfo MeshAsset::info() const {
    std::size_t points = 0;
    std::size_t triangles = 0;
    for (const auto& section : m_sections) {
        // Lines add to the points but not to the triangles: a mesh of 4 vertices and 2 triangles
        // with a line of 3 vertices reports 2 sections, 7 points and 2 triangles.
        if (const auto* mesh = dynamic_cast<const SubMesh*>(section.get())) {
            points += mesh->vertices.size();
            triangles += mesh->triangles.size();
        } else if (const auto* line = dynamic_cast<const SubLine*>(section.get())) {
            points += line->vertices.size();
        }
    }
    return {{"sections_count", std::to_string(m_sections.size())},
            {"nb_points", std::to_string(points)},
            {"nb_triangles", std::to_string(triangles)}};
}

void MeshAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    out.write(static_cast<std::uint32_t>(m_sections.size()));
    for (const auto& section : m_sections) {
        // The type name precedes the record because load must know the type before it can choose
        // which record to read.
        writeEnumName(out, subSectionTypeToString(section->topology()));
        if (const auto* mesh = dynamic_cast<const SubMesh*>(section.get())) {
            writeRecord(out, *mesh);
        } else if (const auto* line = dynamic_cast<const SubLine*>(section.get())) {
            writeRecord(out, *line);
        }
    }
    writeBoundingBox(out, m_boundingBox);
}

void MeshAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    // Loading replaces the sections held so far. The version test comes first, so an unsupported
    // version leaves the asset untouched.
    m_sections.clear();
    const auto count = in.read<std::uint32_t>();
    // Each section takes at least its name's length word.
    in.requireRoom(count, 8);
    for (std::uint32_t i = 0; i < count; ++i) {
        const SubSectionType topology = subSectionTypeFromString(readEnumName(in));
        if (topology == SubSectionType::Mesh) {
            auto mesh = std::make_shared<SubMesh>();
            readRecord(in, *mesh);
            // A refused section leaves an empty one in its place: the sections after it keep
            // their indices, which the materials and texture-coordinate overrides follow.
            if (!addSection(mesh)) {
                m_sections.push_back(std::make_shared<SubMesh>());
            }
        } else if (topology == SubSectionType::Line) {
            auto line = std::make_shared<SubLine>();
            readRecord(in, *line);
            // Lines skip addSection, whose vertex test and normal repair concern triangle sections
            // only.
            m_sections.push_back(std::move(line));
        }
    }
    readBoundingBox(in, m_boundingBox);
}

bool MeshAsset::addSection(std::shared_ptr<MeshSection> section) {
    if (section == nullptr) {
        return false;
    }
    if (auto* mesh = dynamic_cast<SubMesh*>(section.get())) {
        // The vertices are tested before the repair, since the repair computes face normals from
        // them and a NaN vertex would only yield another NaN.
        if (hasNaN(mesh->vertices)) {
            return false;
        }
        repairNaNNormals(*mesh);
    }
    // Null was turned away above, which is what lets the loops over the sections dereference them
    // without a test.
    m_sections.push_back(std::move(section));
    return true;
}

entt::entity MeshAsset::createEntity(Document& document, ArchetypeLevel level) {
    const entt::entity entity = addMesh(document, level);
    // A null entity goes back to the caller as it is, without any edit being attempted on it.
    if (entity != entt::null) {
        populate(document, entity);
    }
    return entity;
}

void MeshAsset::populate(Document& document, entt::entity entity) {
    static_cast<void>(editMeshBoundingBox(document, entity, m_boundingBox));
    for (std::uint32_t part = 0; part < m_sections.size(); ++part) {
        // The check keeps sections without replaced coordinates from going through an edit that
        // has nothing to drop; the empty list passed to editMeshUv is what drops the others.
        if (hasMeshUv(document, entity, part)) {
            static_cast<void>(editMeshUv(document, entity, part, {}));
        }
    }
}

} // namespace quorin::dawn
