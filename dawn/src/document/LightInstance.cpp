#include "document/LightInstance.h"

#include "document/Document.h"
#include "document/ReviveArchetype.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

namespace quorin::dawn {

bool reviveLightInstance(Registry& registry, entt::entity entity) {
    return reviveArchetype<LightInstanceComponent>(registry, entity);
}

bool onLightInstanceConstructed(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    if (!reviveLightInstance(registry, entity)) {
        return false;
    }
    wakeInstance(registry, entity);
    refreshSceneGraphItem(registry, entity);
    if (registry.all_of<LinkComponent<LightDefinitionComponent>>(entity)) {
        registry.emplace_or_replace<Changed<LinkComponent<LightDefinitionComponent>>>(entity);
    }
    return true;
}

} // namespace quorin::dawn
