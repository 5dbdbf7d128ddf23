/*
 * Keeps the state of every kind of light in one object: each setter checks its arguments, then
 * writes m_data or m_sky, and the last setter that names a kind decides what the light is. The sky
 * part owns two other objects, a directional sun light made on first use and a sky texture held by
 * handle. SetPhysicalModel fills the sky model and drives the sun from it;
 * CreatePhysicalSkyTexture needs that model first, and its image can then be given to
 * SetSkyTexture.
 */
#include "scene/LightShapeImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "image/Image2DImpl.h"
#include "image/PhysicalSky.h"

#include <cmath>

namespace RED::detail {

// The sun is only detached from this owner here, while the sky texture is destroyed through the
// registry, because SetSkyTexture made this light responsible for it.
LightShapeImpl::~LightShapeImpl() {
    if (m_sun) {
        m_sun->setOwner(nullptr);
    }
    if (Image2DImpl* texture = m_skyTexture.get()) {
        Registry::instance().destroy(texture);
    }
}

RED_RC LightShapeImpl::SetAmbientLight(const Color& color, const State&) {
    RED_KIT_ENTRY();
    m_data.kind = LightKind::Ambient;
    m_data.diffuse = color;
    // Resets the intensity, which an earlier SetPointLight may have set to its first attenuation
    // value.
    m_data.intensity = 1.0f;
    return RED_OK;
}

RED_RC LightShapeImpl::SetPointLight(int attenuation, const float* attenuationValues, const Vector3& position,
                                     const Color& diffuse, const Color& specular, const State&) {
    RED_KIT_ENTRY();
    // Checked before anything is stored, so a refused call leaves the light as it was.
    if (attenuation != ATN_NONE && attenuation != ATN_LINEAR && attenuation != ATN_QUADRATIC &&
        attenuation != ATN_PHYSICAL) {
        return fail(RED_BAD_PARAM,
                    "ILightShape::SetPointLight: unknown attenuation " + std::to_string(attenuation));
    }
    m_data.kind = LightKind::Point;
    m_data.attenuation = attenuation;
    // Whatever the attenuation mode, just the first value is read, as the intensity; a null
    // pointer means 1.
    m_data.intensity = attenuationValues ? attenuationValues[0] : 1.0f;
    m_data.position = position;
    m_data.diffuse = diffuse;
    m_data.specular = specular;
    return RED_OK;
}

// Colours and intensity are not arguments here, so they keep what an earlier call or the defaults
// gave them. The falloff exponent is ignored.
RED_RC LightShapeImpl::SetSpotLight(const Vector3& position, const Vector3& direction, const Vector3& up,
                                    double innerAngle, double falloffAngle, double, const State&) {
    RED_KIT_ENTRY();
    Vector3 axis = direction;
    // Normalize returns the length from before, so 0 means there is no direction. The two angles
    // are in radians and together may reach a quarter turn: 0.5 + 1.0 passes, 1.0 + 0.6 = 1.6 does
    // not. The 1e-9 lets a sum of exactly pi/2 through despite rounding.
    if (axis.Normalize() == 0.0 || innerAngle < 0.0 || falloffAngle < 0.0 ||
        innerAngle + falloffAngle > 3.14159265358979 / 2.0 + 1e-9) {
        return fail(RED_BAD_PARAM, "ILightShape::SetSpotLight: bad direction or angles");
    }
    m_data.kind = LightKind::Spot;
    m_data.position = position;
    m_data.direction = axis;
    m_data.up = up;
    m_data.innerAngle = innerAngle;
    m_data.falloffAngle = falloffAngle;
    return RED_OK;
}

RED_RC LightShapeImpl::SetDirectionalLight(const Vector3& direction, const Color& diffuse,
                                           const Color& specular, const State&) {
    RED_KIT_ENTRY();
    // A copy is normalized because the argument is const; readers of the data can rely on a unit
    // direction.
    Vector3 axis = direction;
    if (axis.Normalize() == 0.0) {
        return fail(RED_BAD_PARAM, "ILightShape::SetDirectionalLight: zero direction");
    }
    m_data.kind = LightKind::Directional;
    m_data.direction = axis;
    m_data.diffuse = diffuse;
    m_data.specular = specular;
    return RED_OK;
}

RED_RC LightShapeImpl::SetRenderMode(RENDER_MODE mode, int value, const State&) {
    RED_KIT_ENTRY();
    if (mode < 0 || mode >= RM_SIZE) {
        return fail(RED_BAD_PARAM, "ILightShape::SetRenderMode: unknown mode " + std::to_string(int(mode)));
    }
    m_data.renderModes[mode] = value;
    return RED_OK;
}

int LightShapeImpl::GetRenderMode(RENDER_MODE mode) const {
    RED_KIT_ENTRY();
    // An unknown mode reads as 0 instead of failing, and never indexes outside the array.
    return mode >= 0 && mode < RM_SIZE ? m_data.renderModes[mode] : 0;
}

RED_RC LightShapeImpl::SetShadowBias(double bias, const State&) {
    RED_KIT_ENTRY();
    if (bias < 0.0) {
        return fail(RED_BAD_PARAM, "ILightShape::SetShadowBias: negative bias");
    }
    m_data.shadowBias = bias;
    return RED_OK;
}

RED_RC LightShapeImpl::SetShadowMapping(bool on, const State&) {
    RED_KIT_ENTRY();
    // The same slot that SetRenderMode writes for RM_SHADOW_MAP, so the later of the two calls
    // wins.
    m_data.renderModes[RM_SHADOW_MAP] = on ? 1 : 0;
    return RED_OK;
}

// Uses the multiplier, turbidity, sky intensity, ground colour and the sun's disc size, direction
// and intensity; the unnamed parameters have no effect. A sky texture already set is not redrawn,
// so it has to be created and set again to follow a new model.
RED_RC LightShapeImpl::SetPhysicalModel(double multiplier, double turbidity, double skyIntensity, int,
                                        const Color& groundColor, double sunDiscSize, double,
                                        const Vector3& sunDirection, double sunIntensity, double,
                                        const Vector3&, double, double, double, double, const State& state) {
    RED_KIT_ENTRY();
    Vector3 towardsSun = sunDirection;
    if (towardsSun.Normalize() == 0.0 || turbidity < 1.0) {
        return fail(RED_BAD_PARAM,
                    "ISkyLightShape::SetPhysicalModel: zero sun direction or turbidity below 1");
    }
    m_data.kind = LightKind::Sky;
    m_sky.physical = true;
    m_sky.multiplier = multiplier;
    m_sky.turbidity = turbidity;
    m_sky.skyIntensity = skyIntensity;
    m_sky.groundColor = groundColor;
    m_sky.sunDiscSize = sunDiscSize;
    m_sky.sunDirection = towardsSun;
    m_sky.sunIntensity = sunIntensity;
    // The sun follows the model: a directional light travelling away from the sun.
    ILightShape* sun = GetSunLight();
    // sunRadiance reads m_sky, so the model must be stored before this line. The light travels
    // opposite to the direction towards the sun: a sun at (0, 0, 1) gives a light along (0, 0,
    // -1).
    const Color sunColor = sunRadiance(m_sky) * 1.0;
    return sun->SetDirectionalLight(-towardsSun, sunColor, sunColor, state);
}

RED_RC LightShapeImpl::CreatePhysicalSkyTexture(Object*& texture, bool withSunDisc, int width, bool, bool,
                                                bool, const State& state) {
    RED_KIT_ENTRY();
    // Cleared first, so the caller gets null on every failure path.
    texture = nullptr;
    if (!m_sky.physical || width < 4) {
        return fail(RED_WORKFLOW_ERROR,
                    "ISkyLightShape::CreatePhysicalSkyTexture: no physical model or width below 4");
    }
    auto* image = Registry::instance().make<Image2DImpl>();
    // The image is half as high as wide: a width of 1024 gives 512 rows.
    const std::vector<float> pixels = skyPixels(m_sky, width, width / 2, withSunDisc);
    const RED_RC rc = image->SetLocalPixels(pixels.data(), FMT_FLOAT_RGB, width, width / 2, state);
    if (rc != RED_OK) {
        // Nobody else has the pointer yet, so the half-made image must be destroyed here.
        Registry::instance().destroy(image);
        return rc;
    }
    // The sun's colour is attached to the image whether or not the disc was drawn into the pixels.
    image->setSunColor(sunRadiance(m_sky));
    texture = static_cast<IImage2D*>(image);
    return RED_OK;
}

// A null texture is accepted and removes the present one; the light still becomes a sky. The
// orientation arguments are ignored.
RED_RC LightShapeImpl::SetSkyTexture(ObjectRef texture, bool, const Vector3&, const Vector3&, const State&) {
    RED_KIT_ENTRY();
    auto* image = dynamic_cast<Image2DImpl*>(texture.get());
    if (texture && (!image || !Registry::instance().contains(texture.get()))) {
        return fail(RED_INVALID_OBJECT, "ISkyLightShape::SetSkyTexture: not a live 2D image");
    }
    // The replaced texture is destroyed, but setting the same image again must not destroy it,
    // hence the comparison.
    if (Image2DImpl* previous = m_skyTexture.get(); previous && previous != image) {
        Registry::instance().destroy(previous);
    }
    m_skyTexture = Handle<Image2DImpl>(image);
    m_data.kind = LightKind::Sky;
    return RED_OK;
}

RED_RC LightShapeImpl::SetEmissiveSky(bool emissive, const State&) {
    RED_KIT_ENTRY();
    m_sky.emissive = emissive;
    return RED_OK;
}

// Creates the sun on the first call and returns the same object afterwards. It starts along the
// current model's direction, which with the defaults is straight down; later changes reach it
// through SetPhysicalModel.
ILightShape* LightShapeImpl::GetSunLight() {
    RED_KIT_ENTRY();
    if (!m_sun) {
        m_sun = Registry::instance().make<LightShapeImpl>();
        m_sun->setOwner(this);
        m_sun->m_data.kind = LightKind::Directional;
        m_sun->m_data.direction = -m_sky.sunDirection;
    }
    return m_sun;
}

RED_RC LightShapeImpl::SetSamplesCount(int samples, const State&) {
    RED_KIT_ENTRY();
    if (samples < 1) {
        return fail(RED_BAD_PARAM, "ISunLightShape::SetSamplesCount: at least one sample");
    }
    m_data.samples = samples;
    return RED_OK;
}

} // namespace RED::detail
