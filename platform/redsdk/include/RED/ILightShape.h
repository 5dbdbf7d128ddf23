#pragma once

#include "RED/Color.h"
#include "RED/IShape.h"
#include "RED/Matrix.h"

namespace RED {

// A light. Positions and directions are in the light's local space (its parents place it).
// A new light is an activated point light of white colour without fall-off.
class ILightShape : public virtual IShape {
public:
    // A uniform light reaching every surface.
    virtual RED_RC SetAmbientLight(const Color& color, const State& state) = 0;
    // A point light: the colour diffuse times the intensity (attenuationValues[0], 1 when null),
    // divided by nothing, the distance or its square according to attenuation.
    virtual RED_RC SetPointLight(int attenuation, const float* attenuationValues, const Vector3& position,
                                 const Color& diffuse, const Color& specular, const State& state) = 0;
    // Turns the light into a spot along direction: full intensity within innerAngle (radians, from
    // the axis), fading smoothly to zero over the next falloffAngle. Keeps colour and fall-off law.
    virtual RED_RC SetSpotLight(const Vector3& position, const Vector3& direction, const Vector3& up,
                                double innerAngle, double falloffAngle, double falloffExponent,
                                const State& state) = 0;
    // A light from infinitely far along direction (the direction the light travels).
    virtual RED_RC SetDirectionalLight(const Vector3& direction, const Color& diffuse, const Color& specular,
                                       const State& state) = 0;

    // RM_ACTIVATED switches the light on or off, RM_SHADOW_CASTER lets it cast shadows,
    // RM_SHADOW_MAP gives the real-time renderer a shadow map for it (with RM_SHADOW_CASTER).
    virtual RED_RC SetRenderMode(RENDER_MODE mode, int value, const State& state) = 0;
    [[nodiscard]] virtual int GetRenderMode(RENDER_MODE mode) const = 0;
    // Scales the depth offset of the light's shadow map.
    virtual RED_RC SetShadowBias(double bias, const State& state) = 0;
    // Same as SetRenderMode(RM_SHADOW_MAP, on).
    virtual RED_RC SetShadowMapping(bool on, const State& state) = 0;
};

// A light shape seen as a sky: a physical daylight model with its sun, or a sky texture.
class ISkyLightShape : public virtual Object {
public:
    // Parameters in order: multiplier, turbidity, sky intensity, horizon blur (int), ground colour,
    // sun disc size, sun glow, sun direction (towards the sun), sun intensity, sun spread,
    // direction of the sun light (from the sun), sky scale, sun scale, night level, saturation.
    virtual RED_RC SetPhysicalModel(double multiplier, double turbidity, double skyIntensity, int horizonBlur,
                                    const Color& groundColor, double sunDiscSize, double sunGlow,
                                    const Vector3& sunDirection, double sunIntensity, double sunSpread,
                                    const Vector3& sunLightDirection, double skyScale, double sunScale,
                                    double nightLevel, double saturation, const State& state) = 0;
    // A new 2D image (owned by the caller, delete it through the resource manager) holding the
    // sky as a spherical (equirectangular) float RGB map, width x width/2 pixels.
    virtual RED_RC CreatePhysicalSkyTexture(Object*& texture, bool withSunDisc, int width, bool ground,
                                            bool highDynamicRange, bool asCube, const State& state) = 0;
    // The sky takes the texture (it deletes it with itself or when given another).
    virtual RED_RC SetSkyTexture(ObjectRef texture, bool spherical, const Vector3& right, const Vector3& up,
                                 const State& state) = 0;
    virtual RED_RC SetEmissiveSky(bool emissive, const State& state) = 0;
    // The sun of the sky: a directional light shape owned by the sky.
    [[nodiscard]] virtual class ILightShape* GetSunLight() = 0;
};

// A light shape seen as the sun: a directional light sampled as a disc by the ray tracer.
class ISunLightShape : public virtual Object {
public:
    virtual RED_RC SetSamplesCount(int samples, const State& state) = 0;
    [[nodiscard]] virtual int GetSamplesCount() const = 0;
};

} // namespace RED
