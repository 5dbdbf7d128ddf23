#pragma once

#include "ART/ILight.h"
#include "KitAccess.h"

namespace RED::detail {
class LightShapeImpl;
}

namespace ART::detail {

// The world module's light of a geometry: settings applied to the kit light shape that the
// geometry's snapshot draws.
class WorldLightImpl final : public ILight {
public:
    // light: the snapshot's copy (owned by the snapshot's graph).
    explicit WorldLightImpl(RED::detail::LightShapeImpl* light);

    [[nodiscard]] unsigned int GetClassID() const override { return CID_Light; }

    RED_RC SetActive(bool active) override;
    [[nodiscard]] bool IsActive() const override { return m_active; }
    RED_RC SetDiffuse(const RED::Color& colorIntensity) override;
    [[nodiscard]] const RED::Color& GetDiffuse() const override { return m_diffuse; }
    RED_RC SetSpotAngle(double angle) override;
    [[nodiscard]] double GetSpotAngle() const override { return m_spotAngle; }
    RED_RC SetSpotFalloff(double falloff) override;
    [[nodiscard]] double GetSpotFalloff() const override { return m_spotFalloff; }
    RED_RC SetShadowMapSize(int size) override;
    [[nodiscard]] int GetShadowMapSize() const override { return m_shadowMapSize; }
    RED_RC SetBakeMode(LIGHT_BAKE_MODE mode) override;
    [[nodiscard]] LIGHT_BAKE_MODE GetBakeMode() const override { return m_bakeMode; }

    // The kit light drawn, or null when the snapshot is gone.
    [[nodiscard]] RED::detail::LightShapeImpl* shape() const { return m_light.get(); }

private:
    // Gives the kit light the colour and cone; RED_INVALID_OBJECT when it is gone.
    RED_RC apply();

    Handle<RED::detail::LightShapeImpl> m_light;
    bool m_active = true;
    RED::Color m_diffuse;
    double m_spotAngle = 0.0;
    double m_spotFalloff = 0.0;
    int m_shadowMapSize = 1024;
    LIGHT_BAKE_MODE m_bakeMode = LBM_DYNAMIC;
};

} // namespace ART::detail
