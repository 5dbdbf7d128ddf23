/*
 * Declares the one class behind the point, spot, directional, ambient, sky and sun light
 * interfaces, with the two plain structs it fills. LightData serves all kinds and its kind field
 * tells which settings count; SkyModel holds the extra daylight parameters. The setters write the
 * structs, and the rest of the kit reads them through the const accessors at the end of the class.
 */
#pragma once

#include "RED/ILightShape.h"
#include "core/Registry.h"
#include "scene/ShapeImpl.h"

#include <array>

namespace RED::detail {

class Image2DImpl;

// Point is what a new light is; the others come from the matching setters, and Sky from either
// SetPhysicalModel or SetSkyTexture.
enum class LightKind { Point, Spot, Directional, Ambient, Sky };

// The settings of a light, in its local space.
struct LightData {
    LightKind kind = LightKind::Point;
    Color diffuse = Color::WHITE;
    Color specular = Color::WHITE;
    // Written by SetAmbientLight and SetPointLight alone; a light changed to another kind keeps
    // the earlier value.
    float intensity = 1.0f;
    int attenuation = ATN_NONE;
    Vector3 position;
    // The way the light travels, not the way to its source. The setters store it at unit length.
    Vector3 direction{0.0, 0.0, -1.0};
    Vector3 up{0.0, 1.0, 0.0};
    // Radians. SetSpotLight keeps both angles non-negative and their sum within pi/2.
    double innerAngle = 0.5;
    double falloffAngle = 0.0;
    double shadowBias = 0.0;
    int samples = 1;
    // Indexed by RENDER_MODE, so an index must be checked against RM_SIZE first, as SetRenderMode
    // and GetRenderMode do.
    std::array<int, RM_SIZE> renderModes{0, 1, 1, 1, 0}; // caster 0, activated, volume, receiver, map 0
};

// Parameters of the physical daylight model.
struct SkyModel {
    // Becomes true in SetPhysicalModel and stays so; CreatePhysicalSkyTexture refuses to work
    // without it.
    bool physical = false;
    double multiplier = 1.0;
    // At least 1 once set through SetPhysicalModel.
    double turbidity = 2.0;
    double skyIntensity = 1.0;
    Color groundColor{0.5};
    // Unit length. The sun light's direction is the negation of this.
    Vector3 sunDirection{0.0, 0.0, 1.0}; // towards the sun, kit space (z up)
    double sunIntensity = 1.0;
    double sunDiscSize = 1.0;
    bool emissive = false;
};

class LightShapeImpl final : public ShapeImpl,
                             public ILightShape,
                             public ISkyLightShape,
                             public ISunLightShape {
public:
    ~LightShapeImpl() override;

    [[nodiscard]] unsigned int GetClassID() const override { return CID_LightShape; }
    [[nodiscard]] ShapeKind kind() const override { return ShapeKind::Light; }

    RED_RC SetAmbientLight(const Color& color, const State& state) override;
    RED_RC SetPointLight(int attenuation, const float* attenuationValues, const Vector3& position,
                         const Color& diffuse, const Color& specular, const State& state) override;
    RED_RC SetSpotLight(const Vector3& position, const Vector3& direction, const Vector3& up,
                        double innerAngle, double falloffAngle, double falloffExponent,
                        const State& state) override;
    RED_RC SetDirectionalLight(const Vector3& direction, const Color& diffuse, const Color& specular,
                               const State& state) override;
    RED_RC SetRenderMode(RENDER_MODE mode, int value, const State& state) override;
    [[nodiscard]] int GetRenderMode(RENDER_MODE mode) const override;
    RED_RC SetShadowBias(double bias, const State& state) override;
    RED_RC SetShadowMapping(bool on, const State& state) override;

    RED_RC SetPhysicalModel(double multiplier, double turbidity, double skyIntensity, int horizonBlur,
                            const Color& groundColor, double sunDiscSize, double sunGlow,
                            const Vector3& sunDirection, double sunIntensity, double sunSpread,
                            const Vector3& sunLightDirection, double skyScale, double sunScale,
                            double nightLevel, double saturation, const State& state) override;
    RED_RC CreatePhysicalSkyTexture(Object*& texture, bool withSunDisc, int width, bool ground,
                                    bool highDynamicRange, bool asCube, const State& state) override;
    RED_RC SetSkyTexture(ObjectRef texture, bool spherical, const Vector3& right, const Vector3& up,
                         const State& state) override;
    RED_RC SetEmissiveSky(bool emissive, const State& state) override;
    [[nodiscard]] ILightShape* GetSunLight() override;

    RED_RC SetSamplesCount(int samples, const State& state) override;
    [[nodiscard]] int GetSamplesCount() const override { return m_data.samples; }

    // A reference to the live data: later setter calls show through it.
    [[nodiscard]] const LightData& data() const { return m_data; }
    [[nodiscard]] const SkyModel& sky() const { return m_sky; }
    // Null until SetSkyTexture is given an image, and again after it is given null.
    [[nodiscard]] Image2DImpl* skyTexture() const { return m_skyTexture.get(); }

private:
    LightData m_data;
    SkyModel m_sky;
    // Owned by this light, which destroys the image when it is replaced or when the light itself
    // goes.
    Handle<Image2DImpl> m_skyTexture;
    // Null until GetSunLight makes it. It is a full LightShapeImpl whose owner is this light,
    // which detaches it on destruction.
    LightShapeImpl* m_sun = nullptr;
};

} // namespace RED::detail
