#pragma once

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"
#include "RED/ShapePath.h"

#include <glm/vec3.hpp>

#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace RED {
class IWindow;
class IViewpointRenderList;
class ILightShape;
} // namespace RED

namespace ART {
struct GICaches;
struct GIFilteringPositions;
} // namespace ART

namespace quorin::dawn {
struct SunPosition;
struct ToneMapping;
} // namespace quorin::dawn

namespace quorin::dawn::zavovi {

// A pick in document space: the point, the normal and what was hit.
struct WorldPick {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    RED::Object* geometry = nullptr;
    RED::ShapePath path;
};

// The settings of a global-illumination bake besides its caches.
struct GIBakeSettings {
    std::vector<RED::Object*> portals;
    std::vector<RED::Object*> splitters;
    std::vector<RED::Object*> bakedLightsFull;
    std::vector<RED::Object*> bakedLightsIndirect;
    std::vector<RED::Object*> bakedLightsShared;
    bool hasGround = true;
    double groundAltitude = 0.0;
    int giCacheSamplesCount = 100000;
    int lightsSamplingRate = 8;
    int giCacheHemiSamplingRate = 22;
    int giCacheInterpSamplesCount = 20;
    int giEstimatorSamplingRate = 1000;
    int giEstimatorInterpSamplesCount = 10;
    double giCacheMergeBorderShrink = 0.4;
};

// The program's facade over the kit's real-time world: the earth with its atlas or environment,
// the observer, the custom shapes drawn over the scene, picking and global-illumination bakes.
// It keeps no state: every call asks the kit for the world's singletons.
//
// Document points reach the world through an origin matrix (document space to planet space);
// points coming back from the world go through its inverse.
class World {
public:
    // The ground colour of an empty atlas, as stored (gamma-encoded).
    static constexpr float kGroundColor[4] = {0.5f, 0.4f, 0.3f, 1.0f};

    static void setupEarthSystem();
    [[nodiscard]] static bool isStarted();
    // Starts the world on the kit window; false at once when it already runs.
    static bool start(RED::IWindow* window);
    // One step of the world; its picture is drawn unless skipRender (and the landscape is done).
    static bool update(bool skipRender);
    // Brings the world's picture up to date and starts drawing it on the kit's own thread; false
    // when no frame was started. The kit window tells when it has ended.
    static bool startUpdate();
    static void shutdown();
    static void resize(int width, int height);
    // The world's quality setting: 2096 for the real-time view, 4096 for final pictures.
    static void setOption(int value);
    static void setViewMatrix(const RED::Matrix& cameraTransformMatrix);
    // Horizontal field of view in degrees (the kit takes half of it, in radians).
    static void setFieldOfView(double degrees);
    static void setSun(const SunPosition& sun, const RED::Matrix& origin);
    static void addCustomShape(RED::ObjectRef root);
    static void removeCustomShape(RED::ObjectRef root);
    // Hands the tone mapping to the post-processing of the world's viewpoint (when started).
    static void setToneMapping(const ToneMapping& toneMapping);

    // The earth's local frame at a planet point, with y up and z towards the viewer (south).
    static RED::Matrix tangentAxisSystem(const RED::Vector3& point);
    // Where the scene stands: just above the earth's surface.
    static RED::Matrix worldOrigin();

    [[nodiscard]] static bool hasAtlas();
    static void clearAtlas();
    // Each returns the origin matrix the scene then takes (identity when nothing was loaded).
    static RED::Matrix loadAtlas(const std::filesystem::path& path);
    static RED::Matrix loadEmptyAtlas();
    static RED::Matrix setPhysicalSky(const glm::vec3& sunDirection, int width);
    static RED::Matrix setImageEnvironment(const std::filesystem::path& path, double intensity);

    static RED::Object* createGeometry(RED::ObjectRef root);
    static RED::Object* createInstanceGeometry(RED::ObjectRef geometry);
    // Makes a geometry instance the backdrop of the real-time view (the document's ground): the
    // scene's own surfaces win over it wherever they meet it.
    static void setBackdrop(RED::ObjectRef instance);
    static void removeGeometry(RED::ObjectRef geometry);
    static void refreshMaterial(RED::ObjectRef geometry, int index);
    // The slots of the geometry whose source kit material is `material`, in slot order.
    static std::vector<std::pair<int, RED::Object*>> materialsOf(RED::ObjectRef geometry,
                                                                 RED::ObjectRef material);

    // False when the kit refused the bake (its reason is logged).
    static bool generateGICache(ART::GICaches& caches, RED::ObjectRef root,
                                const ART::GIFilteringPositions& filterPositionsIndoor,
                                const ART::GIFilteringPositions& filterPositionsOutdoor,
                                const GIBakeSettings& settings, void (*callback)(float, void*),
                                void* userData);
    static bool generateFilteringPositions(ART::GIFilteringPositions& positions,
                                           const RED::Vector3& reference, bool indoor, RED::ObjectRef root,
                                           double spacing, double groundAltitude);
    static void stopGICache();

    // Picks at pixel (x, y) of the real-time view, in document space: a geometry, else the
    // ground; nothing when neither is hit.
    static std::optional<WorldPick> pick(const RED::Matrix& origin, int x, int y);
    // Picks in a render list of the window, restricted to one layer; in the space of the
    // list's scene.
    static std::optional<WorldPick> framePicking(RED::IWindow* window, RED::IViewpointRenderList* vrl, int x,
                                                 int y, unsigned int layer);
    // Picks the custom shapes (the overlays) at pixel (x, y), in document space.
    static std::optional<WorldPick> pickCustomShapes(const RED::Matrix& origin, int x, int y);
    // The ray through pixel (x, y) in document space: its origin and unit direction.
    static std::pair<glm::vec3, glm::vec3> primaryRay(const RED::Matrix& origin, int x, int y);
};

// Gamma-decodes an RGBA colour (red, green and blue to the power 2.2), opaque.
RED::Color gamma(const float (&rgba)[4]);

// Light settings of the world's lights (the lights of geometries).
// A spot cone of `coneDegrees` whose outer fraction `falloff` fades out.
void setSpotCone(RED::Object* light, double coneDegrees, double falloff);
void setLightColor(RED::Object* light, const RED::Color& colorIntensity);
void setLightActive(RED::Object* light, bool enabled);
// Baked (true) or drawn in real time (false).
void setLightBaked(RED::Object* light, bool baked);

} // namespace quorin::dawn::zavovi
