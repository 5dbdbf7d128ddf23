#pragma once

#include "ART/GICaches.h"
#include "ART/IAtlas.h"
#include "ART/Types.h"
#include "RED/Color.h"
#include "RED/LayerSet.h"
#include "RED/Object.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace ART {

// Makes and deletes the world's assets (atlases, geometries and their instances) and bakes the
// global-illumination caches.
class IAssetManager : public virtual RED::Object {
public:
    // Reads an atlas file (see IAtlas). cameras receives the file's cameras; progress (may be
    // null) hears of the reading on this thread. context is not used (null is fine).
    virtual RED_RC LoadAtlas(RED::Object*& atlas, std::vector<AtlasCamera>& cameras, void* context,
                             const wchar_t* path, PROGRESS_CALLBACK progress, void* userData) = 0;
    // A flat ground of one colour (linear).
    virtual RED_RC CreateAtlas(RED::Object*& atlas, const RED::Color& groundColor) = 0;
    // Deletes an atlas; the earth drops it when it holds it.
    virtual RED_RC DeleteAtlas(RED::ObjectRef atlas) = 0;

    // A geometry made from the subtree of root: shapes whose layers meet layers, except those
    // whose kit id (RED::Object::SetID) is one of excludedNames. idToNames renames material
    // slots: a kit material whose id is a key gets the mapped name as its slot's id. With
    // mergeMeshes, meshes sharing a material are merged into one (not supported: answers
    // RED_NOT_IMPLEMENTED).
    virtual RED_RC CreateGeometry(RED::Object*& geometry, RED::ObjectRef root, const RED::LayerSet& layers,
                                  const std::vector<std::string>& excludedNames,
                                  const std::unordered_map<std::string, std::string>& idToNames,
                                  bool mergeMeshes) = 0;
    // A placement of the geometry (identity matrix), to add to the earth.
    virtual RED_RC CreateGeometryInstance(RED::Object*& instance, RED::ObjectRef geometry) = 0;
    // Deletes a geometry or an instance (the earth drops it). A geometry's instances stay alive
    // but show nothing any more.
    virtual RED_RC DeleteGeometry(RED::ObjectRef geometry) = 0;

    // Positions on a regular grid of the given spacing over the extent of root's meshes, at
    // 1.5 above the ground altitude (outdoors) or at mid-height of the extent (indoor); outdoor
    // grids also cover a disc of 10 spacings around reference. The meshes below a backdrop (the
    // ground the scene stands on, kilometres wide) are left out of the extent. RED_BAD_PARAM
    // without a root, with a spacing that is not positive, and, with the extent told, when the
    // grid would hold more than GIFilteringPositions::maximumCount positions;
    // RED_NOTHING_CHANGED when root has no mesh.
    virtual RED_RC GenerateGIFilteringPositions(GIFilteringPositions& positions,
                                                const RED::Vector3& reference, bool indoor,
                                                RED::ObjectRef root, double spacing,
                                                double groundAltitude) = 0;

    // Bakes the light arriving at root's meshes (planet space: root's own matrix applies):
    // the sky (the earth's environment, else a uniform white sky) seen through hemiRate
    // occlusion rays per point, the sun along sunDirection (towards the sun) when
    // directLighting, the point, spot and directional lights of the subtree (lightsRate
    // shadow rays each; those in bakedLightsFull, bakedLightsIndirect and bakedLightsShared
    // also count apart in giCachesBakedLights), and one bounce from the ground (when
    // hasGround: a plane at groundAltitude of groundColor). Blocking; reports progress in
    // [0, 1] on the calling thread, finishing with 1. The other counts and the filtering
    // positions, portals and splitters are accepted for the caller's settings and do not change
    // the result. Answers RED_NOTHING_CHANGED, with the caches emptied, when stopped.
    virtual RED_RC GenerateGeometryGICache(
        GICacheList& giCaches, GICacheList& giCachesBakedLights, AOCacheList& aoCaches,
        std::vector<float>& groundAo, std::vector<RED::Color>& groundBc, RED::ObjectRef root,
        const RED::LayerSet& layers, const GIFilteringPositions& filterPositionsIndoor,
        const GIFilteringPositions& filterPositionsOutdoor, const std::vector<RED::Object*>& portals,
        const std::vector<RED::Object*>& splitters, const std::vector<RED::Object*>& bakedLightsFull,
        const std::vector<RED::Object*>& bakedLightsIndirect,
        const std::vector<RED::Object*>& bakedLightsShared, bool hasGround, const RED::Color& groundColor,
        double groundAltitude, int samplesCount, int lightsRate, int hemiRate, int interpolationSamples,
        int estimatorRate, int estimatorInterpolationSamples, double mergeBorderShrink, bool directLighting,
        const RED::Vector3& sunDirection, GI_PROGRESS_CALLBACK progress, void* userData) = 0;
    // Makes a running bake (on another thread) return at once; safe from any thread. Without a
    // running bake it changes nothing (RED_NOTHING_CHANGED).
    virtual RED_RC StopGenerateGeometryGICache() = 0;
};

} // namespace ART
