/*
 * Keeps the settings of one world light and pushes them into the kit light shape it wraps.
 * Construction takes the starting colour, cone and on/off state from the shape. Setters for those
 * settings and for the bake mode store the new value and then call apply(), which sends the whole
 * set again, while the shadow map size is just stored. A rejected argument leaves the old value in
 * place, but a value that passed its check stays stored even when apply() fails.
 */
#include "WorldLightImpl.h"

#include "core/FrameGate.h"
#include "scene/LightShapeImpl.h"

#include <cmath>
#include <numbers>

namespace ART::detail {

using RED::detail::LightKind;
using RED::detail::LightShapeImpl;

WorldLightImpl::WorldLightImpl(LightShapeImpl* light) : m_light(light) {
    const RED::detail::LightData& data = light->data();
    const float intensity = data.intensity;
    // The intensity is folded into the colour here, so apply() passes a unit intensity: diffuse
    // 0.5 at intensity 2 is kept as 1.0, and sending the 2 again would double it.
    m_diffuse =
        RED::Color(data.diffuse.R * intensity, data.diffuse.G * intensity, data.diffuse.B * intensity);
    m_spotAngle = data.innerAngle;
    m_spotFalloff = data.falloffAngle;
    m_active = data.renderModes[RED::RM_ACTIVATED] != 0;
}

RED_RC WorldLightImpl::apply() {
    LightShapeImpl* light = m_light.get();
    if (!light) {
        return fail(RED_INVALID_OBJECT, "ART::ILight: the geometry of the light is gone");
    }
    // A copy, so the arguments below keep the values read here whatever the Set calls change in
    // the shape.
    const RED::detail::LightData data = light->data();
    const RED::State state = kitState();
    const float unit = 1.0f;
    RED_RC rc = RED_OK;
    switch (data.kind) {
    case LightKind::Point:
        rc = light->SetPointLight(data.attenuation, &unit, data.position, m_diffuse, data.specular, state);
        break;
    case LightKind::Spot:
        // The point set-up goes first because SetSpotLight takes no colour or attenuation and
        // keeps those already set.
        rc = light->SetPointLight(data.attenuation, &unit, data.position, m_diffuse, data.specular, state);
        if (rc == RED_OK) {
            rc = light->SetSpotLight(data.position, data.direction, data.up, m_spotAngle, m_spotFalloff, 0.0,
                                     state);
        }
        break;
    case LightKind::Directional:
        rc = light->SetDirectionalLight(data.direction, m_diffuse, data.specular, state);
        break;
    case LightKind::Ambient:
        rc = light->SetAmbientLight(m_diffuse, state);
        break;
    case LightKind::Sky:
        break;
    }
    if (rc != RED_OK) {
        return rc;
    }
    // A baked light is switched off in the kit even while IsActive() still answers true.
    const bool drawn = m_active && m_bakeMode == LBM_DYNAMIC;
    return light->SetRenderMode(RED::RM_ACTIVATED, drawn ? 1 : 0, state);
}

RED_RC WorldLightImpl::SetActive(bool active) {
    RED_KIT_ENTRY();
    m_active = active;
    return apply();
}

RED_RC WorldLightImpl::SetDiffuse(const RED::Color& colorIntensity) {
    RED_KIT_ENTRY();
    m_diffuse = colorIntensity;
    return apply();
}

RED_RC WorldLightImpl::SetSpotAngle(double angle) {
    RED_KIT_ENTRY();
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(angle >= 0.0 && angle <= std::numbers::pi)) {
        return fail(RED_BAD_PARAM, "ART::ILight::SetSpotAngle: the angle must lie in [0, pi]");
    }
    m_spotAngle = angle;
    return apply();
}

RED_RC WorldLightImpl::SetSpotFalloff(double falloff) {
    RED_KIT_ENTRY();
    if (!(falloff >= 0.0 && falloff <= std::numbers::pi)) {
        return fail(RED_BAD_PARAM, "ART::ILight::SetSpotFalloff: the angle must lie in [0, pi]");
    }
    m_spotFalloff = falloff;
    return apply();
}

RED_RC WorldLightImpl::SetShadowMapSize(int size) {
    RED_KIT_ENTRY();
    // A power of two shares no bit with its predecessor: 1024 & 1023 is 0, while 96 & 95 is 64.
    // Testing size > 0 first keeps size - 1 from overflowing.
    const bool powerOfTwo = size > 0 && (size & (size - 1)) == 0;
    if (!powerOfTwo || size < 64 || size > 4096) {
        return fail(RED_BAD_PARAM, "ART::ILight::SetShadowMapSize: a power of two from 64 to 4096");
    }
    m_shadowMapSize = size;
    return RED_OK;
}

RED_RC WorldLightImpl::SetBakeMode(LIGHT_BAKE_MODE mode) {
    RED_KIT_ENTRY();
    if (mode != LBM_BAKED && mode != LBM_DYNAMIC) {
        return fail(RED_BAD_PARAM, "ART::ILight::SetBakeMode: 1 (baked) or 2 (dynamic)");
    }
    m_bakeMode = mode;
    return apply();
}

} // namespace ART::detail
