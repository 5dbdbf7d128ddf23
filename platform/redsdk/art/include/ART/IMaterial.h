#pragma once

#include "ART/Types.h"
#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

namespace ART {

// The world module's material of one slot of a geometry: the values that draw the slot in the
// real-time world. Changes show after IGeometry::RefreshMaterial (or IPlanet::RefreshGeometry).
// Textures are kit 2D images that stay their owner's; a deleted texture is simply not used.
class IMaterial : public virtual RED::Object {
public:
    virtual RED_RC SetKind(MATERIAL_KIND kind) = 0;
    [[nodiscard]] virtual MATERIAL_KIND GetKind() const = 0;

    // The matrix applied to the texture coordinates of every channel.
    virtual RED_RC SetTextureMatrix(const RED::Matrix& matrix) = 0;
    [[nodiscard]] virtual const RED::Matrix& GetTextureMatrix() const = 0;

    // The base colour (linear): diffuse, colour or albedo depending on the kind.
    virtual RED_RC SetColor(const RED::Color& color) = 0;
    [[nodiscard]] virtual const RED::Color& GetColor() const = 0;

    // Scalar value of a channel (see MATERIAL_CHANNEL); RED_BAD_PARAM for a channel without one.
    virtual RED_RC SetValue(MATERIAL_CHANNEL channel, double value) = 0;
    [[nodiscard]] virtual double GetValue(MATERIAL_CHANNEL channel) const = 0;

    // Texture of a channel (null removes it) and whether it repeats along u and v (else it is
    // clamped to its edges).
    virtual RED_RC SetTexture(MATERIAL_CHANNEL channel, RED::ObjectRef image) = 0;
    [[nodiscard]] virtual RED::Object* GetTexture(MATERIAL_CHANNEL channel) const = 0;
    virtual RED_RC SetTextureWrap(MATERIAL_CHANNEL channel, bool repeatU, bool repeatV) = 0;
    virtual RED_RC GetTextureWrap(MATERIAL_CHANNEL channel, bool& repeatU, bool& repeatV) const = 0;
};

} // namespace ART
