/*
 * Declares the single manager through which the kit's assets are made, deleted and baked. Its only
 * state belongs to the bake: a mutex, a running flag and a stop flag. GenerateGeometryGICache sets
 * the running flag for as long as it works, and StopGenerateGeometryGICache raises the stop flag
 * only while that is set.
 */
#pragma once

#include "ART/IAssetManager.h"

#include <atomic>
#include <mutex>

namespace ART::detail {

// Makes and deletes the world's assets and runs the global-illumination bake (see
// IAssetManager). The bake may run on any thread; stopping it is safe from any other.
class AssetManagerImpl final : public IAssetManager {
public:
    // Made on first use; the private constructor leaves this as the way to reach it.
    static AssetManagerImpl& instance();

    [[nodiscard]] unsigned int GetClassID() const override { return CID_AssetManager; }

    // The context is accepted for the interface's sake and not used.
    RED_RC LoadAtlas(RED::Object*& atlas, std::vector<AtlasCamera>& cameras, void* context,
                     const wchar_t* path, PROGRESS_CALLBACK progress, void* userData) override;
    RED_RC CreateAtlas(RED::Object*& atlas, const RED::Color& groundColor) override;
    RED_RC DeleteAtlas(RED::ObjectRef atlas) override;
    RED_RC CreateGeometry(RED::Object*& geometry, RED::ObjectRef root, const RED::LayerSet& layers,
                          const std::vector<std::string>& excludedNames,
                          const std::unordered_map<std::string, std::string>& idToNames,
                          bool mergeMeshes) override;
    RED_RC CreateGeometryInstance(RED::Object*& instance, RED::ObjectRef geometry) override;
    RED_RC DeleteGeometry(RED::ObjectRef geometry) override;
    RED_RC GenerateGIFilteringPositions(GIFilteringPositions& positions, const RED::Vector3& reference,
                                        bool indoor, RED::ObjectRef root, double spacing,
                                        double groundAltitude) override;
    // The filter positions, portals, splitters, sample count, interpolation and estimator settings
    // and the border shrink have no effect on the result. Rays are set by lightsRate and hemiRate.
    RED_RC GenerateGeometryGICache(
        GICacheList& giCaches, GICacheList& giCachesBakedLights, AOCacheList& aoCaches,
        std::vector<float>& groundAo, std::vector<RED::Color>& groundBc, RED::ObjectRef root,
        const RED::LayerSet& layers, const GIFilteringPositions& filterPositionsIndoor,
        const GIFilteringPositions& filterPositionsOutdoor, const std::vector<RED::Object*>& portals,
        const std::vector<RED::Object*>& splitters, const std::vector<RED::Object*>& bakedLightsFull,
        const std::vector<RED::Object*>& bakedLightsIndirect,
        const std::vector<RED::Object*>& bakedLightsShared, bool hasGround, const RED::Color& groundColor,
        double groundAltitude, int samplesCount, int lightsRate, int hemiRate, int interpolationSamples,
        int estimatorRate, int estimatorInterpolationSamples, double mergeBorderShrink, bool directLighting,
        const RED::Vector3& sunDirection, GI_PROGRESS_CALLBACK progress, void* userData) override;
    RED_RC StopGenerateGeometryGICache() override;

private:
    AssetManagerImpl() = default;

    std::mutex m_bakeMutex; // guards m_baking against a stop racing the bake's start and end
    // True from the accepted start of a bake until the baker returns, whatever its outcome; a
    // second bake is refused meanwhile.
    bool m_baking = false;
    // Atomic because the baker polls it between rays without taking the mutex.
    std::atomic<bool> m_stop{false};
};

} // namespace ART::detail
