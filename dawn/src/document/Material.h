#pragma once

// Material entities: their making, their model (realistic, PBR metallic, emissive, water or
// overlay, one model component each), the textures their channels use, their thumbnail, and
// the clearing of their change markers by the render engine. The channels themselves are read
// and written through the entity API; the texture settings through "document/TextureSettings.h".

#include "document/ArchetypeLevel.h"
#include "document/EntityEnums.h"
#include "io/Thumbnail.h"

#include "entt/entt.hpp"

#include <vector>

namespace quorin::dawn {

class Document;

// A new realistic material with default channels, visibilities, texture settings and an empty
// script, named "Material-" and three random characters, announced to the observers. No change
// marker is added.
entt::entity createMaterial(Document& document, ArchetypeLevel level);

// The model of the first model component the entity carries, tested in the order Realistic,
// PbrMetallic, Emissive, Water, Overlay; None when it carries none or is not valid.
[[nodiscard]] MaterialModel materialModel(const Document& document, entt::entity entity);

// Switches the material to `model` with that model's default channels: strips every model and
// its visibilities (and the overlay's skip-save mark), resets the script and the texture
// settings, adds the new model, marks it changed and tells the MaterialObservers. The texture
// links of the removed channels are released first (each texture counts one use less), so that
// a texture only the old model used can be purged. The document is not marked modified here. False, changing nothing, when `model` is the
// current one or names no model, and when the entity is not a material.
bool setMaterialModel(Document& document, entt::entity entity, MaterialModel model);

// The texture entities that the material's channels use, channel by channel in the model's
// order, duplicates included.
[[nodiscard]] std::vector<entt::entity> materialTextures(const Document& document, entt::entity entity);

// Releases every texture link of the material's current model: the texture counts one use less
// and the link becomes null.
void releaseMaterialTextures(Document& document, entt::entity entity);

// Counts every texture link of the material's current model once more, for channels put back
// as they were (undoing a model switch); a link to an entity that no longer exists becomes null.
void claimMaterialTextures(Document& document, entt::entity entity);

// A picture of the material: its main texture's thumbnail when that channel has a texture,
// otherwise a swatch of its main colour, showing the model's transparency. Empty for overlay
// materials and entities without a model.
[[nodiscard]] ThumbnailImpl makeMaterialThumbnail(Document& document, entt::entity entity);

// Removes the change markers of the five model components and of the texture settings, once
// the render engine has applied them.
void clearMaterialChanged(Document& document, entt::entity entity);

} // namespace quorin::dawn
