#pragma once

// Baked indirect light on a grid of probes in world space, as the real-time renderer reads it:
// per probe, the irradiance a surface facing each of the six axis directions (+X, -X, +Y, -Y,
// +Z, -Z) receives from the sky (occluded by the scene) and from light bounced between surfaces
// (the sky's, the sun's and the lights'), but not the direct light of the sun and of the lights
// the renderer draws itself. A surface of normal n takes sum over the axes of n_axis^2 x the
// value of the direction n leans to.

#include "RED/Vector.h"

#include <vector>

namespace RED::detail {

struct IrradianceVolume {
    Vector3 origin;         // the centre of probe (0, 0, 0)
    double spacing = 1.0;   // between neighbouring probes, on every axis
    int nx = 0, ny = 0, nz = 0;
    // RGB per direction, z, y, x: values[((((d * nz + z) * ny + y) * nx + x) * 3) + channel].
    std::vector<float> values;

    [[nodiscard]] bool empty() const { return nx <= 0 || ny <= 0 || nz <= 0; }
};

} // namespace RED::detail
