#pragma once

#include <cstdint>

namespace quorin::dawn {

// The channels of each material model, numbered as the material editor and the material
// observers address them. A channel holds a value, a texture, or both (see the model's
// component).

enum class RealisticMaterialChannel : std::uint32_t {
    Diffuse = 0,
    Transmission = 1,
    Reflectance = 2,
    Ior = 3,
    Glossiness = 4,
    Bump = 5,
};

enum class PbrMetallicMaterialChannel : std::uint32_t {
    // The albedo.
    Diffuse = 0,
    Roughness = 1,
    Metalness = 2,
    AmbientOcclusion = 3,
    Bump = 4,
};

enum class EmissiveMaterialChannel : std::uint32_t {
    Color = 0,
    Intensity = 1,
};

enum class WaterMaterialChannel : std::uint32_t {
    Color = 0,
    Transmittance = 1,
    Ior = 2,
    Bump = 3,
};

enum class OverlayMaterialChannel : std::uint32_t {
    Color = 0,
    Transparency = 1,
};

} // namespace quorin::dawn
