#pragma once

#include "api/Asset.h"
#include "document/EntityEnums.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <vector>

namespace quorin::dawn {

// The handle of a material entity: its model and the switch to another one, the textures its
// channels use, how those textures are laid on surfaces, and the visibility of the material
// editor's sections. The channels themselves are read and edited through the handle of the
// material's model (RealisticMaterial and its siblings). Every setter is one undoable edit (a
// direct write for a system-level material) and returns true when the material changed; a
// value equal to the stored one, an entity that is gone or is not a material, or a locked
// material change nothing.
class Material : public Asset {
public:
    using Model = MaterialModel;
    using Visibility = MaterialVisibility;

    using Asset::Asset;

    // None when the entity carries no model.
    [[nodiscard]] Model model() const;
    // Undo switches back to the previous model with the channel values, textures, visibilities,
    // texture settings and script that the material had.
    bool setModel(Model model);

    // The textures of the model's channels that are set, in channel order; a texture used by
    // two channels is listed twice.
    [[nodiscard]] std::vector<entt::entity> textures() const;

    [[nodiscard]] glm::vec2 textureOffset() const;
    bool setTextureOffset(const glm::vec2& offset);
    [[nodiscard]] glm::vec3 textureRotation() const;
    bool setTextureRotation(const glm::vec3& rotation);
    [[nodiscard]] glm::vec2 textureScale() const;
    bool setTextureSize(const glm::vec2& scale);
    // Whether the textures repeat along each axis.
    [[nodiscard]] glm::bvec2 textureWrap() const;
    bool setTextureWrap(const glm::bvec2& wrap);

    // The editor sections: 0 the model, 1 the texture settings, 2 the third section. Any other
    // index reads Private.
    [[nodiscard]] Visibility visibility(int index) const;
    // Besides Public only sets with Private are taken; false for any other index.
    bool setVisibility(int index, Visibility flags);
};

} // namespace quorin::dawn
