/*
 * Fills new kit materials from live material entities, or from the fallback set-up for the null
 * entity, and re-sets cached ones through `refresh`; the derived class decides what is written.
 */
#include "render/manager/BaseRenderMaterialManager.h"

#include "document/components/KindMarkers.h"
#include "render/manager/LiveEntity.h"

#include "foundation/diagnostics/Log.h"

namespace quorin::dawn {

void BaseRenderMaterialManager::remove(entt::entity entity) {
    QUORIN_LOG("Prune unused material");
    BaseRenderManager::remove(entity);
}

BaseRenderMaterialManager::Pointer BaseRenderMaterialManager::create(entt::entity entity) {
    const bool fallback = entity == entt::null;
    if (!fallback && !isLiveEntity<MaterialComponent>(document(), entity)) {
        return {};
    }
    zavovi::MaterialPtr made = zavovi::createMaterial();
    if (!made) {
        return {};
    }
    Pointer material(std::move(made));
    if (fallback) {
        setupDefault(*material);
    } else {
        setup(*material, entity);
    }
    return material;
}

bool BaseRenderMaterialManager::modify(Pointer& object, entt::entity entity) {
    // The null entity fails the live test, so `update` on the fallback answers false and leaves it
    // as `setupDefault` made it.
    if (!object || !isLiveEntity<MaterialComponent>(document(), entity)) {
        return false;
    }
    return refresh(*object, entity);
}

} // namespace quorin::dawn
