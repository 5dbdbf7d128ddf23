#pragma once

// The read-only window through which the program reads a definition's mesh, section by section
// and triangle by triangle. No index is checked: a section must be below GetSectionsCount and a
// triangle (relative to its section) below that section's GetSectionTrianglesCount; a mesh without
// triangles has no section.
#include "QrSln/SlnExport.h"

#include <array>
#include <cstdint>
#include <utility>

namespace Qrv {
class Mesh;
}

namespace QrSln {

template <typename T> struct TSlnPoint {
    T x;
    T y;
    T z;
};

struct SLN_EXPORT QrsMeshInterface {
    QrsMeshInterface& operator=(const QrsMeshInterface&) { return *this; }
    QrsMeshInterface& operator=(QrsMeshInterface&&) noexcept { return *this; }

    static uint32_t GetSectionsCount(const Qrv::Mesh& mesh);
    static uint32_t GetSectionMaterialID(const Qrv::Mesh& mesh, uint32_t section);
    static uint32_t GetSectionTrianglesCount(const Qrv::Mesh& mesh, uint32_t section);
    static std::array<TSlnPoint<float>, 3> GetSectionTriangleCoords(const Qrv::Mesh& mesh, uint32_t section,
                                                                    uint32_t triangle);
    static std::array<TSlnPoint<float>, 3> GetSectionTriangleSmoothNormals(const Qrv::Mesh& mesh, uint32_t section,
                                                                           uint32_t triangle);
    static std::array<std::pair<float, float>, 3> GetSectionTriangleUVCoords(const Qrv::Mesh& mesh, uint32_t section,
                                                                            uint32_t triangle);
};

} // namespace QrSln
