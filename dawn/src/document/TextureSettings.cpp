/*
 * Reads and writes the offset, rotation, scale and wrap of an entity's texture settings. A direct
 * setter passes its value to setDirect, which calls the matching Registry setter; that one picks
 * the field and the observer method, and writeField runs them through the registry's guarded
 * write. The change marker is added in setDirect alone, so a caller that uses a Registry setter
 * itself has to see to the marker. The getters bypass this path and return references into the
 * component.
 */
#include "document/TextureSettings.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

// The guarded write of one field of TextureSettingsComponent, told to the TextureSettingsObservers
// through `operation`.
template <typename Value, typename Operation>
bool writeField(Registry& registry, entt::entity entity, Value TextureSettingsComponent::*field,
                Operation operation, const Value& compare, const Value& store, const Value& announce,
                bool force, bool silent) {
    // The three values have separate roles: `compare` decides whether the field counts as
    // unchanged, `store` is what the field receives, and `announce` is what the observers hear.
    // The lambdas capture the parameters by reference, so they must not be kept beyond this call.
    return registry.guardedWrite<TextureSettingsComponent>(
        entity, force, silent,
        [&](const TextureSettingsComponent& current) { return current.*field == compare; },
        [&](TextureSettingsComponent& current) { current.*field = store; },
        [&] { registry.document().notify<TextureSettingsObserver>(operation, entity, announce); });
}

// The document-level setter: the registry's setter, then the render engine's marker.
template <typename Value>
bool setDirect(Document& document, entt::entity entity, const Value& value,
               bool (Registry::*setter)(entt::entity, const Value&, const Value&, const Value&, bool, bool)) {
    Registry& registry = registryOf(document);
    // One value fills all three roles here. Writing offset (0.5, 0) over a stored (0.5, 0) is
    // refused as unchanged, so the function returns before the marker is set.
    if (!(registry.*setter)(entity, value, value, value, false, false)) {
        return false;
    }
    // The marker may still be there from an earlier write, and a plain emplace must not be used on
    // an entity that already has the component.
    registry.emplace_or_replace<Changed<TextureSettingsComponent>>(entity);
    return true;
}

// The entity must be live and have the component, as entt's get requires. The reference shows
// later writes to the component and must not be used after its removal.
const TextureSettingsComponent& settingsOf(const Document& document, entt::entity entity) {
    return registryOf(document).get<TextureSettingsComponent>(entity);
}

} // namespace

bool Registry::setTextureOffset(entt::entity entity, const glm::vec2& compare, const glm::vec2& store,
                                const glm::vec2& announce, bool force, bool silent) {
    return writeField(*this, entity, &TextureSettingsComponent::offset,
                      &BaseTextureSettingsObserver::textureOffsetChanged, compare, store, announce, force,
                      silent);
}

// The vector is compared as a whole: (0, 0, 90) over (0, 0, 45) differs in one component, which is
// enough to write all three.
bool Registry::setTextureRotation(entt::entity entity, const glm::vec3& compare, const glm::vec3& store,
                                  const glm::vec3& announce, bool force, bool silent) {
    return writeField(*this, entity, &TextureSettingsComponent::rotation,
                      &BaseTextureSettingsObserver::textureRotationChanged, compare, store, announce, force,
                      silent);
}

bool Registry::setTextureScale(entt::entity entity, const glm::vec2& compare, const glm::vec2& store,
                               const glm::vec2& announce, bool force, bool silent) {
    return writeField(*this, entity, &TextureSettingsComponent::scale,
                      &BaseTextureSettingsObserver::textureScaleChanged, compare, store, announce, force,
                      silent);
}

// Both flags travel together. To turn off only the first of (true, true), the caller passes
// (false, true).
bool Registry::setTextureWrap(entt::entity entity, const glm::bvec2& compare, const glm::bvec2& store,
                              const glm::bvec2& announce, bool force, bool silent) {
    return writeField(*this, entity, &TextureSettingsComponent::wrap,
                      &BaseTextureSettingsObserver::textureWrapChanged, compare, store, announce, force,
                      silent);
}

const glm::vec2& textureOffset(const Document& document, entt::entity entity) {
    return settingsOf(document, entity).offset;
}

const glm::vec3& textureRotation(const Document& document, entt::entity entity) {
    return settingsOf(document, entity).rotation;
}

const glm::vec2& textureScale(const Document& document, entt::entity entity) {
    return settingsOf(document, entity).scale;
}

const glm::bvec2& textureWrap(const Document& document, entt::entity entity) {
    return settingsOf(document, entity).wrap;
}

bool setTextureOffsetDirect(Document& document, entt::entity entity, const glm::vec2& offset) {
    return setDirect(document, entity, offset, &Registry::setTextureOffset);
}

bool setTextureRotationDirect(Document& document, entt::entity entity, const glm::vec3& rotation) {
    return setDirect(document, entity, rotation, &Registry::setTextureRotation);
}

bool setTextureScaleDirect(Document& document, entt::entity entity, const glm::vec2& scale) {
    return setDirect(document, entity, scale, &Registry::setTextureScale);
}

bool setTextureWrapDirect(Document& document, entt::entity entity, const glm::bvec2& wrap) {
    return setDirect(document, entity, wrap, &Registry::setTextureWrap);
}

} // namespace quorin::dawn
