#pragma once

// Light definitions: whether the light shines, its colour, intensity, cone angle and fall-off.
// Light instances show a definition through their definition link. The light's type is not
// stored: a cone angle above 350 degrees makes a point light.
//
// The getters expect a light definition; the entity handles make sure of that. Each setter
// returns true when it changed the definition and then marks it
// Changed<LightDefinitionDataComponent>; it returns false, leaving everything untouched, when
// the entity is not valid, lacks the light's data, is soft-deleted or locked, or the value is
// unchanged (numbers compare exactly).

#include "document/ArchetypeLevel.h"
#include "document/LightType.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

namespace quorin::dawn {

class Document;

// A new enabled white spot light of intensity 5 and a 50 degree cone, named
// "StandardLightDefinition-" and three random characters, announced to the observers.
entt::entity createLightDefinition(Document& document, ArchetypeLevel level);

[[nodiscard]] bool lightDefinitionEnabled(const Document& document, entt::entity entity);
[[nodiscard]] const glm::vec3& lightDefinitionColor(const Document& document, entt::entity entity);
[[nodiscard]] float lightDefinitionIntensity(const Document& document, entt::entity entity);
// The cone angle in degrees.
[[nodiscard]] float lightDefinitionAngle(const Document& document, entt::entity entity);
[[nodiscard]] float lightDefinitionFalloff(const Document& document, entt::entity entity);
// Point when the cone angle is above 350 degrees, Spot otherwise.
[[nodiscard]] LightType lightDefinitionType(const Document& document, entt::entity entity);

bool setLightDefinitionEnabled(Document& document, entt::entity entity, bool enabled);
bool setLightDefinitionColor(Document& document, entt::entity entity, const glm::vec3& color);
bool setLightDefinitionIntensity(Document& document, entt::entity entity, float intensity);
bool setLightDefinitionAngle(Document& document, entt::entity entity, float degrees);
bool setLightDefinitionFalloff(Document& document, entt::entity entity, float falloff);
// Tells the LightDefinitionObservers `lightTypeChanged` first, whatever follows, then sets the
// cone angle the type stands for: 360 degrees for Point, 50 for any other value. The result is
// the angle setter's.
bool setLightDefinitionType(Document& document, entt::entity entity, LightType type);

} // namespace quorin::dawn
