/*
 * Creates light definitions and reads and writes their data in two layers. The Registry setters
 * make a guarded write of one field and tell the observers, with separate values to compare, store
 * and announce. The document-level setters pass one value for all three and, when the write
 * succeeds, add the Changed marker. The light's type has no field: it is derived from the cone
 * angle, so setting a type means writing an angle.
 */
#include "document/LightDefinition.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

// Cone angles above this make a point light.
constexpr float kPointLightAngle = 350.0f;
// The cone angles that setting a type writes.
constexpr float kPointAngle = 360.0f;
// A definition switched to Point and back to Spot ends at this angle, whatever cone it had before.
constexpr float kSpotAngle = 50.0f;

// The guarded write of one field of LightDefinitionDataComponent, told to the
// LightDefinitionObservers through `operation`.
template <typename Value, typename Operation>
bool writeField(Registry& registry, entt::entity entity, Value LightDefinitionDataComponent::*field,
                Operation operation, const Value& compare, const Value& store, const Value& announce,
                bool force, bool silent) {
    // The three lambdas are the test for an unchanged value, the write and the notification. With
    // an intensity of 5 stored, a document-level call with 5 makes the first one true, and the
    // setter reports false. Keeping the three values apart lets a caller test against one value,
    // store another and announce a third.
    return registry.guardedWrite<LightDefinitionDataComponent>(
        entity, force, silent,
        [&](const LightDefinitionDataComponent& current) { return current.*field == compare; },
        [&](LightDefinitionDataComponent& current) { current.*field = store; },
        [&] { registry.document().notify<LightDefinitionObserver>(operation, entity, announce); });
}

// The document-level setter: the registry's setter, then the render engine's marker.
template <typename Value, typename Parameter>
bool setDirect(Document& document, entt::entity entity, const Value& value,
               bool (Registry::*setter)(entt::entity, Parameter, Parameter, Parameter, bool, bool)) {
    // Value and Parameter are separate template types because the registry setters take the colour
    // by const reference but bool and float by value.
    Registry& registry = registryOf(document);
    if (!(registry.*setter)(entity, value, value, value, false, false)) {
        return false;
    }
    // Reached only after a successful write, so a refused or unchanged value leaves no marker. The
    // marker may still be present from an earlier change, and EnTT does not allow a plain emplace
    // of a component the entity already has.
    registry.emplace_or_replace<Changed<LightDefinitionDataComponent>>(entity);
    return true;
}

// Does not check the entity: it must be valid and hold the light's data. The reference points into
// the component storage, so it should not be kept while light data is added or removed.
const LightDefinitionDataComponent& lightDataOf(const Document& document, entt::entity entity) {
    return registryOf(document).get<LightDefinitionDataComponent>(entity);
}

} // namespace

// Like the registry setters below, this tells the observers but adds no Changed marker. A caller
// that comes here directly and needs the marker must add it, as setDirect does.
bool Registry::setLightDefinitionEnabled(entt::entity entity, bool compare, bool store, bool announce,
                                         bool force, bool silent) {
    return writeField(*this, entity, &LightDefinitionDataComponent::enabled,
                      &LightDefinitionObserver::enabledChanged, compare, store, announce, force, silent);
}

// The comparison covers all three channels exactly, so a difference in one of them counts as a
// change.
bool Registry::setLightDefinitionColor(entt::entity entity, const glm::vec3& compare, const glm::vec3& store,
                                       const glm::vec3& announce, bool force, bool silent) {
    return writeField(*this, entity, &LightDefinitionDataComponent::color,
                      &LightDefinitionObserver::colorChanged, compare, store, announce, force, silent);
}

bool Registry::setLightDefinitionIntensity(entt::entity entity, float compare, float store, float announce,
                                           bool force, bool silent) {
    return writeField(*this, entity, &LightDefinitionDataComponent::intensity,
                      &LightDefinitionObserver::intensityChanged, compare, store, announce, force, silent);
}

// A new angle can also change the derived type: going from 340 to 355 degrees turns a spot light
// into a point light. Only angleChanged is announced from here, so an observer interested in the
// type must watch the angle too.
bool Registry::setLightDefinitionAngle(entt::entity entity, float compare, float store, float announce,
                                       bool force, bool silent) {
    return writeField(*this, entity, &LightDefinitionDataComponent::angle,
                      &LightDefinitionObserver::angleChanged, compare, store, announce, force, silent);
}

bool Registry::setLightDefinitionFalloff(entt::entity entity, float compare, float store, float announce,
                                         bool force, bool silent) {
    return writeField(*this, entity, &LightDefinitionDataComponent::falloff,
                      &LightDefinitionObserver::falloffChanged, compare, store, announce, force, silent);
}

entt::entity createLightDefinition(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    // The data and the marker go on before the archetype base, the step that completes the entity,
    // so that whoever hears of the new definition can already read its light data.
    registry.emplace<LightDefinitionDataComponent>(entity);
    registry.emplace<LightDefinitionComponent>(entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName("StandardLightDefinition-"), level);
    return entity;
}

bool lightDefinitionEnabled(const Document& document, entt::entity entity) {
    return lightDataOf(document, entity).enabled;
}

// Returns a reference into the component, so copy the colour before a change if the old value is
// still needed afterwards.
const glm::vec3& lightDefinitionColor(const Document& document, entt::entity entity) {
    return lightDataOf(document, entity).color;
}

float lightDefinitionIntensity(const Document& document, entt::entity entity) {
    return lightDataOf(document, entity).intensity;
}

float lightDefinitionAngle(const Document& document, entt::entity entity) {
    return lightDataOf(document, entity).angle;
}

float lightDefinitionFalloff(const Document& document, entt::entity entity) {
    return lightDataOf(document, entity).falloff;
}

LightType lightDefinitionType(const Document& document, entt::entity entity) {
    // The comparison is strict: exactly 350 degrees is still a spot light, while 350.5 is a point
    // light.
    return lightDefinitionAngle(document, entity) > kPointLightAngle ? LightType::Point : LightType::Spot;
}

bool setLightDefinitionEnabled(Document& document, entt::entity entity, bool enabled) {
    return setDirect(document, entity, enabled, &Registry::setLightDefinitionEnabled);
}

bool setLightDefinitionColor(Document& document, entt::entity entity, const glm::vec3& color) {
    return setDirect(document, entity, color, &Registry::setLightDefinitionColor);
}

bool setLightDefinitionIntensity(Document& document, entt::entity entity, float intensity) {
    return setDirect(document, entity, intensity, &Registry::setLightDefinitionIntensity);
}

bool setLightDefinitionAngle(Document& document, entt::entity entity, float degrees) {
    return setDirect(document, entity, degrees, &Registry::setLightDefinitionAngle);
}

bool setLightDefinitionFalloff(Document& document, entt::entity entity, float falloff) {
    return setDirect(document, entity, falloff, &Registry::setLightDefinitionFalloff);
}

// The observers hear of the type before the angle is written, even when the angle setter then
// refuses.
bool setLightDefinitionType(Document& document, entt::entity entity, LightType type) {
    // An observer that calls lightDefinitionType during this notification still gets the type of
    // the old angle; the requested type is in the argument.
    document.notify<LightDefinitionObserver>(&LightDefinitionObserver::lightTypeChanged, entity, type);
    // The two angles lie on either side of the 350 degree limit, so after a successful write the
    // type reads back as it was set.
    const float angle = type == LightType::Point ? kPointAngle : kSpotAngle;
    // Setting Spot on a 30 degree cone widens it to 50. On a cone already at 50 the result is
    // false and no Changed marker is added, although the type was announced.
    return setLightDefinitionAngle(document, entity, angle);
}

} // namespace quorin::dawn
