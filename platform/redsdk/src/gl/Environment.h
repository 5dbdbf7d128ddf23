#pragma once

// The environment as the real-time renderer lights with it: a spherical radiance map filtered
// for reflections (one level per roughness) and the irradiance it gives a surface of any
// orientation (nine spherical-harmonic coefficients). No OpenGL here: the renderer uploads.

#include "RED/Color.h"

#include <array>
#include <vector>

namespace RED::detail {
class Image2DImpl;
struct SkyModel;
} // namespace RED::detail

namespace RED::detail::ray {
class EnvironmentMap;
}

namespace RED::detail::gl {

// Levels of the reflection map: level L is blurred by a lobe cos^(2^(11 - 2L)), so the shader
// picks (11 - log2 n) / 2 for a highlight exponent n; level 0 is the sharp map.
inline constexpr int environmentLevels = 6;
inline constexpr int environmentWidth = 128;

struct FilteredEnvironment {
    // Per level, (environmentWidth >> L) x (environmentWidth / 2 >> L) RGB floats, bottom row
    // first: row j looks at the zenith angle pi (1 - (j + 0.5) / height), column i at the azimuth
    // 2 pi (i + 0.5) / width from +X towards +Y (the kit's spherical maps).
    std::array<std::vector<float>, environmentLevels> levels;
    // Irradiance in the kit's units (a white diffuse surface shows it):
    // E(n) = sum of coefficient[k] x basis_k(n), the real spherical harmonics up to order 2
    // (1, y, z, x, xy, yz, 3z^2 - 1, xz, x^2 - y^2 with their usual constants).
    std::array<Color, 9> irradiance{};
    // The share of that irradiance that comes from the upper half of the environment (the sky
    // above the horizon), in the same form: what the scene's overhangs can hide from a surface,
    // while the rest (the ground's half) reaches it unhindered.
    std::array<Color, 9> skyIrradiance{};
};

// Filters the map's radiance, scaled.
[[nodiscard]] FilteredEnvironment filterEnvironment(const ray::EnvironmentMap& map, double scale);

} // namespace RED::detail::gl
