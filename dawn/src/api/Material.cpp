/*
 * Reads and edits a material through three separate components: the material itself, its texture
 * settings and its section visibilities. Each method tests for the one component it needs, so an
 * entity lacking one of them gives defaults for that group of calls alone. Texture settings are
 * read straight from their component. Model, textures and visibilities come from document
 * functions, called only once the component is known to be there.
 */
#include "api/Material.h"

#include "api/ArchetypeAccess.h"
#include "document/Edits.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// One shared default object, built on first use and kept until the program ends, so the reference
// handed out stays valid.
const TextureSettingsComponent& freshSettings() {
    static const TextureSettingsComponent settings;
    return settings;
}

} // namespace

Material::Model Material::model() const {
    if (!holds<MaterialComponent>()) {
        return Model::None;
    }
    return materialModel(*document(), entity());
}

bool Material::setModel(Model model) {
    if (!holds<MaterialComponent>() || this->model() == model) {
        return false;
    }
    return editMaterialModel(*document(), entity(), model);
}

std::vector<entt::entity> Material::textures() const {
    if (!holds<MaterialComponent>()) {
        return {};
    }
    return materialTextures(*document(), entity());
}

glm::vec2 Material::textureOffset() const {
    const auto* settings = component<TextureSettingsComponent>();
    return (settings != nullptr ? *settings : freshSettings()).offset;
}

bool Material::setTextureOffset(const glm::vec2& offset) {
    if (!holds<TextureSettingsComponent>() || textureOffset() == offset) {
        return false;
    }
    return editTextureOffset(*document(), entity(), offset);
}

glm::vec3 Material::textureRotation() const {
    const auto* settings = component<TextureSettingsComponent>();
    return (settings != nullptr ? *settings : freshSettings()).rotation;
}

bool Material::setTextureRotation(const glm::vec3& rotation) {
    if (!holds<TextureSettingsComponent>() || textureRotation() == rotation) {
        return false;
    }
    return editTextureRotation(*document(), entity(), rotation);
}

glm::vec2 Material::textureScale() const {
    const auto* settings = component<TextureSettingsComponent>();
    return (settings != nullptr ? *settings : freshSettings()).scale;
}

// Despite the different name, this compares with and edits the same scale that textureScale()
// reads.
bool Material::setTextureSize(const glm::vec2& scale) {
    if (!holds<TextureSettingsComponent>() || textureScale() == scale) {
        return false;
    }
    return editTextureScale(*document(), entity(), scale);
}

glm::bvec2 Material::textureWrap() const {
    const auto* settings = component<TextureSettingsComponent>();
    return (settings != nullptr ? *settings : freshSettings()).wrap;
}

// Both axes are compared and passed on together: going from (true, true) to (true, false) is one
// edit.
bool Material::setTextureWrap(const glm::bvec2& wrap) {
    if (!holds<TextureSettingsComponent>() || textureWrap() == wrap) {
        return false;
    }
    return editTextureWrap(*document(), entity(), wrap);
}

// The range test comes first, so materialVisibility is asked only for indexes from 0 to
// kMaterialVisibilityFields - 1.
Material::Visibility Material::visibility(int index) const {
    if (index < 0 || index >= kMaterialVisibilityFields || !holds<MaterialVisibilityComponent>()) {
        return Visibility::Private;
    }
    return materialVisibility(*document(), entity(), index);
}

// The stored flags are not compared here, so an equal value still reaches the edit function, which
// decides the result.
bool Material::setVisibility(int index, Visibility flags) {
    if (index < 0 || index >= kMaterialVisibilityFields || !holds<MaterialVisibilityComponent>()) {
        return false;
    }
    return editMaterialVisibility(*document(), entity(), index, flags);
}

} // namespace quorin::dawn
