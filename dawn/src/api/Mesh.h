#pragma once

#include "api/Asset.h"

#include <cstdint>

namespace quorin::dawn {

// The handle of a mesh entity, the geometry an object definition shows. Its operations give one
// part (a section of the mesh asset) texture coordinates of its own, or take them away so that
// the part shows its asset's own again; the asset itself is never changed. Each change is one
// undoable step (a direct write for a system-level mesh) and returns whether it was applied.
class Mesh : public Asset {
public:
    using Asset::Asset;

    // Coordinates from projecting each triangle of the part onto its own plane, one unit of
    // length per unit of texture. A part that is not a triangle section of the mesh's asset gets
    // none, which works as clearUv.
    bool generateOrthogonalUv(std::uint32_t part);
    // Coordinates from a spherical projection about the centre of the part's bounds.
    bool generateSphericalUv(std::uint32_t part);
    // "Restore UV": the part shows its asset's own coordinates again; false when it had none of
    // its own.
    bool clearUv(std::uint32_t part);
    // Whether the part has coordinates of its own.
    [[nodiscard]] bool hasGeneratedUv(std::uint32_t part) const;
};

} // namespace quorin::dawn
