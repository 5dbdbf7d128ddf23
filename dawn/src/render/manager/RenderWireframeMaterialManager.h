#pragma once

#include "render/manager/BaseRenderMaterialManager.h"

namespace quorin::dawn {

// Builds the flat materials of the wireframe views: one colour (the material's main colour, as
// stored) and one transparency, without textures or lighting terms.
class RenderWireframeMaterialManager : public BaseRenderMaterialManager {
public:
    explicit RenderWireframeMaterialManager(Document& document) : BaseRenderMaterialManager(document) {}
    ~RenderWireframeMaterialManager() override = default;

    // Black, opaque.
    void setupDefault(RED::IMaterial& material) override;
    // A new flat set-up; false, changing nothing, for a model without a main colour.
    bool setup(RED::IMaterial& material, entt::entity entity) override;
    // Changes only the colour and opacity of the existing set-up.
    bool refresh(RED::IMaterial& material, entt::entity entity) override;
};

} // namespace quorin::dawn
