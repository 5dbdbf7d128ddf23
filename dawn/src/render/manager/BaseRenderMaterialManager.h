#pragma once

#include "render/manager/BaseRenderManager.h"

#include "RED/IMaterial.h"

namespace quorin::dawn {

// What the two material managers share: a kit material per material entity, made through the
// resource manager, and the fallback material cached under the null entity. How a material is
// set up from its entity is the concrete manager's.
class BaseRenderMaterialManager
    : public BaseRenderManager<RED::IMaterial, zavovi::ResourceManager::MaterialDeleter> {
public:
    explicit BaseRenderMaterialManager(Document& document) : BaseRenderManager(document) {}

    void remove(entt::entity entity) override;
    // A new material: the fallback for the null entity, the entity's set-up for a live material
    // (kept whatever the set-up answers), empty for anything else.
    Pointer create(entt::entity entity) override;
    // Sets the material up again from the entity; false when it is not a live material.
    bool modify(Pointer& object, entt::entity entity) override;

    virtual void setupDefault(RED::IMaterial& material) = 0;
    // False, leaving the material as it was, for a model the manager does not know.
    virtual bool setup(RED::IMaterial& material, entt::entity entity) = 0;
    virtual bool refresh(RED::IMaterial& material, entt::entity entity) = 0;

    // The fallback material: made once by `setupDefault`, cached under the null entity like any
    // other entry (and pruned like one).
    Pointer defaultMaterial() { return get(entt::null); }
};

} // namespace quorin::dawn
