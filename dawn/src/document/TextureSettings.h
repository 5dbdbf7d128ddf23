#pragma once

// How a material lays its textures on a surface: offset, rotation, scale and wrap of its
// TextureSettingsComponent. The getters read the component without testing the entity; the
// direct setters are the document-level setters that the undoable texture-settings edits and
// the materials' script tasks call.

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace quorin::dawn {

class Document;

[[nodiscard]] const glm::vec2& textureOffset(const Document& document, entt::entity entity);
[[nodiscard]] const glm::vec3& textureRotation(const Document& document, entt::entity entity);
[[nodiscard]] const glm::vec2& textureScale(const Document& document, entt::entity entity);
[[nodiscard]] const glm::bvec2& textureWrap(const Document& document, entt::entity entity);

// Write one field through the registry's guarded write (refusing locked and soft-deleted
// entities and unchanged values, which compare exactly), then mark
// Changed<TextureSettingsComponent> for the render engine. True when the field changed.
bool setTextureOffsetDirect(Document& document, entt::entity entity, const glm::vec2& offset);
bool setTextureRotationDirect(Document& document, entt::entity entity, const glm::vec3& rotation);
bool setTextureScaleDirect(Document& document, entt::entity entity, const glm::vec2& scale);
bool setTextureWrapDirect(Document& document, entt::entity entity, const glm::bvec2& wrap);

} // namespace quorin::dawn
