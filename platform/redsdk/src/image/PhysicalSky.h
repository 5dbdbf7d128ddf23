#pragma once

// The analytic daylight model of the sky lights: Preetham, Shirley and Smits' sky (luminance
// and chromaticity from the turbidity and the sun's height) and a sun whose colour reddens
// towards the horizon. Units: a sun of intensity 1 at the zenith gives an irradiance of 1.

#include "RED/Color.h"
#include "scene/LightShapeImpl.h"

#include <vector>

namespace RED::detail {

// Sky radiance (linear RGB) seen along a unit direction (kit space, z up).
[[nodiscard]] Color skyRadiance(const SkyModel& sky, const Vector3& direction);
// Irradiance of the sun on a surface facing it.
[[nodiscard]] Color sunRadiance(const SkyModel& sky);
// The sky as a spherical map, width x height float RGB pixels, bottom row first: row j looks at
// the zenith angle pi (1 - (j + 0.5) / height), column i at the azimuth 2 pi (i + 0.5) / width
// from +X towards +Y. withSunDisc puts the sun's energy into the pixel that holds it.
[[nodiscard]] std::vector<float> skyPixels(const SkyModel& sky, int width, int height, bool withSunDisc);
// The direction of a pixel of a spherical map as above.
[[nodiscard]] Vector3 sphericalDirection(double u, double v);

} // namespace RED::detail
