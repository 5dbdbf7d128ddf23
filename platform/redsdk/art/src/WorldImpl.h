#pragma once

#include "ART/IOptions.h"
#include "ART/IWorld.h"
#include "RED/Color.h"
#include "KitAccess.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace RED::detail {
class ViewpointRenderListImpl;
class WindowImpl;
} // namespace RED::detail

namespace ART::detail {

class GeometryInstanceImpl;

// The real-time world (see IWorld). While started it owns the window's list number 1, two
// viewpoints in it (the scene, then the custom shapes over it) and the shapes of the earth's
// environment (sun, ambient light, ground); the placed geometry instances hang under its scene
// root while it draws them.
class WorldImpl final : public IWorld, public IOptions {
public:
    static WorldImpl& instance();

    [[nodiscard]] unsigned int GetClassID() const override { return CID_World; }

    RED_RC SetupEarthSystem() override;
    [[nodiscard]] RED::Object* GetPlanet(PLANET_ID planet) override;
    RED_RC SetRenderListNumber(int number) override;
    RED_RC Start(RED::ObjectRef window) override;
    [[nodiscard]] bool IsStarted() const override { return m_started; }
    // The sky radiance the real-time view lights the scene with when the earth has no
    // environment image (times the environment intensity), and that intensity.
    [[nodiscard]] RED::Color ambientSky() const;
    [[nodiscard]] double environmentIntensity() const { return m_environmentIntensity; }
    RED_RC Update(bool skipRender) override;
    RED_RC UpdateInBackground() override;
    [[nodiscard]] bool IsLandscapeUpdateDone() const override { return m_started; }
    RED_RC Shutdown() override;
    RED_RC GetWindowSize(int& width, int& height) const override;
    RED_RC ResizeWindow(int width, int height) override;
    RED_RC AddCustomShape(RED::ObjectRef root) override;
    RED_RC RemoveCustomShape(RED::ObjectRef root) override;
    RED_RC GetCustomShapes(std::vector<RED::Object*>& roots) const override;
    RED_RC PickGeometry(bool& hasPicked, RED::Vector3& point, RED::Vector3& normal, RED::Object*& geometry,
                        RED::ShapePath& path, int x, int y) override;
    RED_RC Pick(bool& hasPicked, RED::Vector3& point, int x, int y, bool ground, bool geometries,
                bool customShapes) override;
    RED_RC PickCustomShapes(bool& hasPicked, std::vector<RED::ShapePath>& shapes, int x, int y) override;

    RED_RC SetOptionValue(OPTIONS option, int value) override;
    RED_RC SetOptionValue(OPTIONS option, double value) override;
    RED_RC GetOptionValue(OPTIONS option, double& value) const override;

    // The viewpoint of the scene while started, else null.
    [[nodiscard]] RED::Object* sceneViewpoint() const;

private:
    WorldImpl() = default;

    struct GeometryHit {
        double distance = 0.0;
        RED::Object* instance = nullptr;
        RED::ShapePath path;
    };

    // Gives the viewpoints the observer's camera and brings the environment and the geometries
    // up to date. RED_INVALID_OBJECT (and the world shut down) when the window is gone.
    RED_RC sync();
    void rebuildEnvironment();
    void syncGeometries(const std::vector<GeometryInstanceImpl*>& instances);
    void deleteEnvironment();
    // Checks the pixel against the started world's picture.
    RED_RC checkPixel(const char* call, int x, int y) const;
    [[nodiscard]] std::optional<GeometryHit> pickNearestGeometry(int x, int y);
    [[nodiscard]] std::vector<RED::ShapePath> pickOverlay(int x, int y) const;

    bool m_earth = false;
    bool m_started = false;
    int m_listNumber = 1;
    Handle<RED::detail::WindowImpl> m_window;
    Handle<RED::detail::ViewpointRenderListImpl> m_list;
    Handle<RED::Object> m_scene;
    Handle<RED::Object> m_overlay;
    Handle<RED::Object> m_root;
    Handle<RED::Object> m_geometryRoot;
    Handle<RED::Object> m_environmentRoot;
    Handle<RED::Object> m_groundTransform;
    Handle<RED::Object> m_groundMaterial;
    std::vector<Handle<RED::Object>> m_customRoots;
    std::uint64_t m_environmentDrawn = 0;
    std::uint64_t m_geometryDrawn = 0;
    double m_environmentIntensity = 1.0;
    std::uint64_t m_volumeDrawn = 0;
    int m_shadows = 1;
    int m_quality = QUALITY_INTERACTIVE;
};

} // namespace ART::detail
