#pragma once

// What the global-illumination bake produces and takes.

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"
#include "RED/Vector.h"

#include <vector>

namespace ART {

// One baked point: where, which way the surface faces, and the light arriving there
// (irradiance, linear RGB; a white diffuse surface there shows this colour).
struct GICachePoint {
    RED::Vector3 position; // planet space
    RED::Vector3 normal;   // unit
    RED::Color irradiance;
};

// The baked points of one mesh leaf: one per triangle, at its centroid, in triangle order.
struct GICache {
    RED::Object* shape = nullptr; // the leaf mesh (not owned)
    RED::Matrix matrix;           // leaf space to planet space
    std::vector<GICachePoint> points;
};
using GICacheList = std::vector<GICache>;

// Ambient occlusion of the same points as a GICache: 0 open sky, 1 fully occluded.
struct AOCache {
    RED::Object* shape = nullptr;
    std::vector<float> occlusion;
};
using AOCacheList = std::vector<AOCache>;

// Positions around which the global illumination is filtered.
struct GIFilteringPositions {
    // The most positions a grid may hold; a finer spacing over the scene is refused.
    static constexpr double maximumCount = 1e6;

    std::vector<RED::Vector3> positions; // planet space
    double spacing = 0.0;
    // The extent the grid covers (planet space), told also when the grid is refused.
    RED::Vector3 low;
    RED::Vector3 high;
};

// The caches of a bake, as a record the caller keeps. The ground grids are
// groundGridSize x groundGridSize samples over the baked scene's extent, row by row from the
// south-west corner.
struct GICaches {
    static constexpr int groundGridSize = 32;

    GICacheList giCaches;            // all the light (sky, sun, lights, one bounce)
    GICacheList giCachesBakedLights; // the part of it that comes from the baked lights
    AOCacheList aoCaches;
    std::vector<float> groundAo;
    std::vector<RED::Color> groundBc; // light the scene bounces onto the ground
    RED::Vector3 sunDirection{0.0, 0.0, 1.0};
};

} // namespace ART
