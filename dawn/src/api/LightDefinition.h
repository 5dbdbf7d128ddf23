#pragma once

#include "api/Asset.h"
#include "document/LightType.h"

#include <glm/vec3.hpp>

namespace quorin::dawn {

// The handle of a light definition: whether the light shines, its colour, intensity, cone
// angle and fall-off. The light's type is not stored: a cone angle above 350 degrees makes a
// point light, any other a spot light. Every setter is one undoable edit (a direct write for a
// system-level definition) and returns true when the definition changed; an equal value, a
// locked definition, or an entity that is gone or not a light definition change nothing. Such
// a handle reads a new definition's values.
class LightDefinition : public Asset {
public:
    using Asset::Asset;

    [[nodiscard]] bool isEnabled() const;
    bool setEnabled(bool enabled);

    [[nodiscard]] glm::vec3 color() const;
    bool setColor(const glm::vec3& color);

    [[nodiscard]] float intensity() const;
    bool setIntensity(float intensity);

    // The cone angle in degrees.
    [[nodiscard]] float angle() const;
    bool setAngle(float degrees);

    [[nodiscard]] float falloff() const;
    bool setFalloff(float falloff);

    // Point above a 350 degree cone, else spot.
    [[nodiscard]] LightType type() const;
    // Makes the light a point light (a 360 degree cone) or a spot light (a 50 degree cone).
    // Undoing applies the previous type the same way, so a spot light comes back with 50
    // degrees, not the angle it had.
    bool setType(LightType type);
};

} // namespace quorin::dawn
