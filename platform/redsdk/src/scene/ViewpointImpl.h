#pragma once

#include "RED/IOptions.h"
#include "RED/IViewpoint.h"
#include "RED/LayerSet.h"
#include "RED/PostProcess.h"
#include "core/FrameGate.h"
#include "core/Registry.h"
#include "scene/IrradianceVolume.h"

#include <array>
#include <memory>
#include <vector>

namespace RED::detail {

class ShapeImpl;
class Image2DImpl;

// The projection of a viewpoint for a picture of a given size.
struct Projection {
    Matrix view;       // world to camera
    Matrix projection; // camera to clip space (OpenGL conventions)
    double nearDistance = 0.1;
    double farDistance = 1000.0;
};

class ViewpointImpl final : public IViewpoint, public IOptions {
public:
    ViewpointImpl();
    ~ViewpointImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Viewpoint; }

    RED_RC AddShape(ObjectRef shape, const State& state) override;
    RED_RC RemoveShape(ObjectRef shape, const State& state) override;
    RED_RC GetShapesCount(int& count) const override;
    RED_RC ApplyLayerSet(const LayerSet& layers, const State& state) override;
    [[nodiscard]] const LayerSet& GetLayerSet() const override { return m_layers; }
    RED_RC SetViewingMatrix(const Matrix& cameraToWorld, const State& state) override;
    [[nodiscard]] const Matrix& GetViewingMatrix() const override { return m_viewing; }
    RED_RC SetFrustumPerspective(double halfAngle, double ratio, const State& state) override;
    RED_RC SetFrustumParallel(double sizeX, double sizeY, const State& state) override;
    RED_RC SetNearFar(double nearDistance, double farDistance, const State& state) override;
    [[nodiscard]] bool IsPerspective() const override { return m_perspective; }
    // The caller changes the settings through the reference: not while a frame reads them.
    [[nodiscard]] PostProcess& GetPostProcessSettings() override {
        RED_KIT_ENTRY();
        return m_postProcess;
    }

    RED_RC SetOptionValue(OPTIONS option, bool value, const State& state) override;
    RED_RC SetOptionValue(OPTIONS option, int value, const State& state) override;
    RED_RC SetOptionValue(OPTIONS option, double value, const State& state) override;
    RED_RC GetOptionValue(OPTIONS option, bool& value) const override;
    RED_RC GetOptionValue(OPTIONS option, int& value) const override;
    RED_RC GetOptionValue(OPTIONS option, double& value) const override;

    [[nodiscard]] const std::vector<ShapeImpl*>& roots() const { return m_roots; }
    [[nodiscard]] const PostProcess& postProcess() const { return m_postProcess; }
    [[nodiscard]] double option(OPTIONS option) const { return m_options[option]; }
    // The projection for a picture of width x height pixels. sceneDistance gives the near and far
    // distances of the visible scene when none were set.
    [[nodiscard]] Projection projection(int width, int height, double sceneNear, double sceneFar) const;
    [[nodiscard]] bool hasNearFar() const { return m_hasNearFar; }
    [[nodiscard]] double halfAngle() const { return m_halfAngle; }
    [[nodiscard]] double ratio() const { return m_ratio; }
    [[nodiscard]] double sizeX() const { return m_sizeX; }
    [[nodiscard]] double sizeY() const { return m_sizeY; }

    void forgetShape(const ShapeImpl* shape);

    // An environment image that lights the viewpoint's scene when it holds no sky light (the
    // world module's earth), its radiance scaled; null for none. Not owned.
    void setEnvironment(Image2DImpl* image, double scale);
    [[nodiscard]] Image2DImpl* environmentImage() const;
    [[nodiscard]] double environmentScale() const { return m_environmentScale; }
    // Baked indirect light for the viewpoint's scene (the world module's bake); null for none.
    void setIrradianceVolume(std::shared_ptr<const IrradianceVolume> volume) { m_volume = std::move(volume); }
    [[nodiscard]] const std::shared_ptr<const IrradianceVolume>& irradianceVolume() const { return m_volume; }

private:
    RED_RC setOption(OPTIONS option, double value);

    std::vector<ShapeImpl*> m_roots;
    LayerSet m_layers = LayerSet::ALL_LAYERS;
    Matrix m_viewing;
    bool m_perspective = true;
    double m_halfAngle = 0.5235987755982988; // 30 degrees: a 60-degree horizontal angle
    double m_ratio = 0.0;                    // 0: the picture's own
    double m_sizeX = 5.0;
    double m_sizeY = 5.0;
    bool m_hasNearFar = false;
    double m_near = 0.1;
    double m_far = 10000.0;
    std::array<double, OPTIONS_SIZE> m_options{};
    PostProcess m_postProcess;
    Handle<Image2DImpl> m_environment;
    double m_environmentScale = 1.0;
    std::shared_ptr<const IrradianceVolume> m_volume;
};

} // namespace RED::detail
