#pragma once

// The global-illumination bake of the asset manager: traces the light arriving at every
// triangle of a shape subtree with Embree.

#include "ART/GICaches.h"
#include "ART/Types.h"
#include "RED/LayerSet.h"

#include "scene/IrradianceVolume.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ART::detail {

struct BakeSettings {
    RED::Color sky;              // uniform sky radiance
    bool directLighting = false; // the sun's direct light goes into the caches
    RED::Vector3 sunDirection{0.0, 0.0, 1.0};
    RED::Color sunColor = RED::Color::WHITE;
    bool hasGround = false;
    RED::Color groundColor;
    double groundAltitude = 0.0;
    int hemisphereRays = 16;
    int lightRays = 1;
    std::vector<const RED::Object*> bakedLights; // lights counted apart
    // The light of the probe grid the real-time renderer reads: the sky as the world shows it.
    RED::Color volumeSky{0.3};
    // Diffuse surfaces a path of light may bounce off before reaching a baked point.
    int bounces = 3;
    GI_PROGRESS_CALLBACK progress = nullptr;
    void* userData = nullptr;
};

struct BakeResult {
    GICacheList giCaches;
    GICacheList bakedLightCaches;
    AOCacheList aoCaches;
    std::vector<float> groundAo;
    std::vector<RED::Color> groundBc;
    std::shared_ptr<RED::detail::IrradianceVolume> volume; // null when the scene has no triangles
};

// Bakes root's meshes. RED_NOTHING_CHANGED when stop became true (result empty),
// RED_INIT_FAILED when the tracer cannot start.
RED_RC bakeGlobalIllumination(RED::Object* root, const RED::LayerSet& layers, const BakeSettings& settings,
                              const std::atomic<bool>& stop, BakeResult& result);

} // namespace ART::detail
