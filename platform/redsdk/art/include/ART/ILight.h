#pragma once

#include "ART/Types.h"
#include "RED/Color.h"
#include "RED/Object.h"

namespace ART {

// The world module's light of a geometry, made from a kit light shape of the geometry's source.
// Its settings apply at once to the light drawn in the world.
class ILight : public virtual RED::Object {
public:
    virtual RED_RC SetActive(bool active) = 0;
    [[nodiscard]] virtual bool IsActive() const = 0;
    // Colour times intensity.
    virtual RED_RC SetDiffuse(const RED::Color& colorIntensity) = 0;
    [[nodiscard]] virtual const RED::Color& GetDiffuse() const = 0;
    // A spot's cone: the half angle of full intensity and the width of the fade beyond it
    // (radians). A light that is not a spot keeps the values for when it becomes one.
    virtual RED_RC SetSpotAngle(double angle) = 0;
    [[nodiscard]] virtual double GetSpotAngle() const = 0;
    virtual RED_RC SetSpotFalloff(double falloff) = 0;
    [[nodiscard]] virtual double GetSpotFalloff() const = 0;
    // Side of the light's shadow map in pixels (a power of two, 64 to 4096).
    virtual RED_RC SetShadowMapSize(int size) = 0;
    [[nodiscard]] virtual int GetShadowMapSize() const = 0;
    // Baked lights only light the global-illumination caches; dynamic ones (the default) are
    // drawn in real time.
    virtual RED_RC SetBakeMode(LIGHT_BAKE_MODE mode) = 0;
    [[nodiscard]] virtual LIGHT_BAKE_MODE GetBakeMode() const = 0;
};

} // namespace ART
