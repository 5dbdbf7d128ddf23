// The program's reading of a definition's mesh, straight from the mesh's data.
#include "QrSln/QrsMeshInterface.h"

#include "QrSln/QrvMesh.h"

namespace QrSln {

namespace {

TSlnPoint<float> point(const Qrv::Mesh::Point& p) {
    return {p.x, p.y, p.z};
}

// The triangles of all sections lie one after another. With section starts 0 and 12, triangle 3 of
// section 1 is number 15 in the mesh. Nothing checks the range, so callers must stay below the two
// counts.
uint32_t triangleIndex(const Qrv::Mesh& mesh, uint32_t section, uint32_t triangle) {
    return mesh.impl().sectionStarts[section] + triangle;
}

} // namespace

uint32_t QrsMeshInterface::GetSectionsCount(const Qrv::Mesh& mesh) {
    return mesh.sectionCount();
}

// Material ids are stored per triangle; the first triangle's id stands for the whole section,
// which therefore needs at least one triangle.
uint32_t QrsMeshInterface::GetSectionMaterialID(const Qrv::Mesh& mesh, uint32_t section) {
    return mesh.impl().materialIds[mesh.impl().sectionStarts[section]];
}

uint32_t QrsMeshInterface::GetSectionTrianglesCount(const Qrv::Mesh& mesh, uint32_t section) {
    const Qrv::Mesh::Impl& impl = mesh.impl();
    // The last section has no following start and ends with the mesh: starts 0 and 12 with 20
    // triangles give 12 and 8.
    const uint32_t end = section + 1 < impl.sectionStarts.size() ? impl.sectionStarts[section + 1] : impl.triangleCount();
    return end - impl.sectionStarts[section];
}

std::array<TSlnPoint<float>, 3> QrsMeshInterface::GetSectionTriangleCoords(const Qrv::Mesh& mesh, uint32_t section,
                                                                           uint32_t triangle) {
    const Qrv::Mesh::Impl& impl = mesh.impl();
    const Qrv::Mesh::Triangle& t = impl.triangles[triangleIndex(mesh, section, triangle)];
    // A triangle holds three indices into the shared positions.
    return {point(impl.positions[t[0]]), point(impl.positions[t[1]]), point(impl.positions[t[2]])};
}

// Normals are stored per triangle corner and not per position, so triangles that share a point can
// have different normals there.
std::array<TSlnPoint<float>, 3> QrsMeshInterface::GetSectionTriangleSmoothNormals(const Qrv::Mesh& mesh,
                                                                                  uint32_t section, uint32_t triangle) {
    const auto& n = mesh.impl().normals[triangleIndex(mesh, section, triangle)];
    return {point(n[0]), point(n[1]), point(n[2])};
}

std::array<std::pair<float, float>, 3> QrsMeshInterface::GetSectionTriangleUVCoords(const Qrv::Mesh& mesh,
                                                                                   uint32_t section, uint32_t triangle) {
    const Qrv::Mesh::Impl& impl = mesh.impl();
    // A mesh without texture coordinates gives zeros instead of reading an empty array.
    if (impl.uvs.empty())
        return {std::pair{0.0f, 0.0f}, std::pair{0.0f, 0.0f}, std::pair{0.0f, 0.0f}};
    const auto& uv = impl.uvs[triangleIndex(mesh, section, triangle)];
    return {std::pair{uv[0].u, uv[0].v}, std::pair{uv[1].u, uv[1].v}, std::pair{uv[2].u, uv[2].v}};
}

} // namespace QrSln
