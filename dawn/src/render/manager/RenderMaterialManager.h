#pragma once

#include "render/manager/BaseRenderMaterialManager.h"
#include "render/manager/LiveEntity.h"
#include "render/manager/RenderTextureManager.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

// The textures a material uses, by slot (see RenderMaterialManager); an empty pointer where the
// slot has no texture. Holding them keeps the texture manager's entries alive.
using TextureSlots = std::unordered_map<int, RenderTextureManager::Pointer>;

// Builds the kit materials of the main scene from the document's materials: a realistic set-up
// for the realistic, PBR metallic, emissive and water models, a flat generic one for overlays,
// colours gamma-decoded. It also brings the real-time world's copies of its materials up to
// date (`updateArtMaterials`).
//
// Texture slots by model: realistic 0 diffuse, 1 transmission, 2 reflectance, 3 ior,
// 4 glossiness, 5 bump; PBR 0 albedo, 1 roughness, 2 metalness, 3 ao, 4 bump; emissive 0
// colour; water 3 bump. Only the colour slots (diffuse, albedo, emissive colour) are
// gamma-decoded.
class RenderMaterialManager : public BaseRenderMaterialManager {
public:
    RenderMaterialManager(Document& document, RenderTextureManager& textures);
    ~RenderMaterialManager() override;

    void remove(entt::entity entity) override;
    void clear() override;
    // The magenta material of parts that have no material of their own.
    void setupDefault(RED::IMaterial& material) override;
    bool setup(RED::IMaterial& material, entt::entity entity) override;
    bool refresh(RED::IMaterial& material, entt::entity entity) override { return setup(material, entity); }

    // Gives every world material of `geometry` made from the entity's kit material the
    // document's values; the indices of the slots changed. Nothing for an entity without a
    // cached material, not a live material, or an overlay.
    std::vector<std::uint32_t> updateArtMaterials(entt::entity entity, RED::ObjectRef geometry);

    // The textures the entity's material holds; null when it has none recorded.
    [[nodiscard]] const TextureSlots* textureSlots(entt::entity entity) const;

private:
    TextureSlots& collectTextures(entt::entity entity);

    RenderTextureManager* m_textures;
    std::unordered_map<entt::entity, TextureSlots, EntityKeyHash> m_slots;
};

} // namespace quorin::dawn
