/*
 * Reads and edits a light definition through its data component. Getters fetch the component anew
 * on each call and fall back on a default-constructed one when it is null. Setters test that the
 * component is there, compare with their own getter, and only then call the matching document
 * edit, whose result they return. The type has no field of its own and is worked out from the
 * angle.
 */
#include "api/LightDefinition.h"

#include "api/ArchetypeAccess.h"
#include "document/Edits.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// Above this cone angle, in degrees, a light shines all around.
constexpr float kPointLightAngle = 350.0f;

} // namespace

bool LightDefinition::isEnabled() const {
    const auto* data = component<LightDefinitionDataComponent>();
    return data != nullptr ? data->enabled : LightDefinitionDataComponent{}.enabled;
}

// The component test has to come first: without a component the getter answers the default, so
// comparing alone could let an edit through for an entity with nothing to edit.
bool LightDefinition::setEnabled(bool enabled) {
    if (!holds<LightDefinitionDataComponent>() || isEnabled() == enabled) {
        return false;
    }
    return editLightDefinitionEnabled(*document(), entity(), enabled);
}

glm::vec3 LightDefinition::color() const {
    const auto* data = component<LightDefinitionDataComponent>();
    return data != nullptr ? data->color : LightDefinitionDataComponent{}.color;
}

bool LightDefinition::setColor(const glm::vec3& color) {
    if (!holds<LightDefinitionDataComponent>() || this->color() == color) {
        return false;
    }
    return editLightDefinitionColor(*document(), entity(), color);
}

float LightDefinition::intensity() const {
    const auto* data = component<LightDefinitionDataComponent>();
    return data != nullptr ? data->intensity : LightDefinitionDataComponent{}.intensity;
}

bool LightDefinition::setIntensity(float intensity) {
    if (!holds<LightDefinitionDataComponent>() || this->intensity() == intensity) {
        return false;
    }
    return editLightDefinitionIntensity(*document(), entity(), intensity);
}

float LightDefinition::angle() const {
    const auto* data = component<LightDefinitionDataComponent>();
    return data != nullptr ? data->angle : LightDefinitionDataComponent{}.angle;
}

bool LightDefinition::setAngle(float degrees) {
    if (!holds<LightDefinitionDataComponent>() || angle() == degrees) {
        return false;
    }
    return editLightDefinitionAngle(*document(), entity(), degrees);
}

float LightDefinition::falloff() const {
    const auto* data = component<LightDefinitionDataComponent>();
    return data != nullptr ? data->falloff : LightDefinitionDataComponent{}.falloff;
}

bool LightDefinition::setFalloff(float falloff) {
    if (!holds<LightDefinitionDataComponent>() || this->falloff() == falloff) {
        return false;
    }
    return editLightDefinitionFalloff(*document(), entity(), falloff);
}

// The comparison is strict, so exactly 350 degrees is still a spot light and 350.5 is a point
// light.
LightType LightDefinition::type() const {
    return angle() > kPointLightAngle ? LightType::Point : LightType::Spot;
}

// Compares types, not angles: a 30 degree light asked to become a spot light keeps its 30 degrees,
// since no edit is made.
bool LightDefinition::setType(LightType type) {
    if (!holds<LightDefinitionDataComponent>() || this->type() == type) {
        return false;
    }
    return editLightDefinitionType(*document(), entity(), type);
}

} // namespace quorin::dawn
