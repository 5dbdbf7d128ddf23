#pragma once

// The sun's shadow maps that follow the view: the range of depths the camera sees of the scene is
// cut into cascades, each covered by an orthographic shadow map of its own. No OpenGL here: the
// renderer draws the maps, this only places them.

#include "RED/Matrix.h"
#include "scene/MeshShapeImpl.h"

#include <array>
#include <vector>

namespace RED::detail::gl {

inline constexpr int sunCascades = 4;
// Beyond this distance from the camera the sun casts no shadow map (a kilometre: far beyond what
// an architectural view shows in detail).
inline constexpr double sunShadowDistance = 1000.0;

// What the camera sees: camera-to-world matrix, the projection's kind and extent, near and far.
struct CameraVolume {
    Matrix cameraToWorld;
    bool perspective = true;
    double extentX = 1.0; // perspective: tangent of the half angle; parallel: half the width
    double extentY = 1.0;
    double nearDistance = 0.1;
    double farDistance = 1000.0;
};

// The part of the depth range [near, far] at which the camera sees anything of the box (world
// space); false when the box is outside the view.
bool visibleDepthRange(const CameraVolume& camera, const Bounds& worldBounds, double& lowest, double& highest);

struct Cascade {
    Matrix viewProjection; // world to the map's clip space
    Matrix lightView;      // world to light space (rotation only)
    double centerX = 0.0;  // centre and half size of the map in light space
    double centerY = 0.0;
    double radius = 1.0;
    double texelSize = 1.0; // world size of one texel of the map
};

// Places the cascades of a sun shining along `direction` over the depths [lowest, highest] the
// camera sees, each at `mapSize` texels. Every map covers the bounding sphere of its slice of the
// view, its radius rounded up to a step of 2^(1/8) and its centre snapped to whole texels, so that
// moving or turning the camera neither changes the texel grid in the world nor makes shadow
// edges crawl. The maps' depth spans the whole scene (`sceneBounds`): casters outside the view
// still shade what it sees.
std::vector<Cascade> placeSunCascades(const CameraVolume& camera, double lowest, double highest,
                                      const Vector3& direction, const Bounds& sceneBounds, int mapSize);

// One map over the slice [lowest, highest] of the view, placed as each sun cascade is.
[[nodiscard]] Cascade placeSlice(const CameraVolume& camera, double lowest, double highest, const Vector3& direction,
                                 const Bounds& sceneBounds, int mapSize);

// True when the box (world space) may cast into the cascade's map.
bool cascadeTouches(const Cascade& cascade, const Bounds& worldBounds);

} // namespace RED::detail::gl
