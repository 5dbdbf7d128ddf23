#include "document/ObjectInstance.h"

#include "document/Document.h"
#include "document/ReviveArchetype.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

namespace quorin::dawn {

bool reviveObjectInstance(Registry& registry, entt::entity entity) {
    return reviveArchetype<ObjectInstanceComponent>(registry, entity);
}

bool onObjectInstanceConstructed(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    if (!reviveObjectInstance(registry, entity)) {
        return false;
    }
    wakeInstance(registry, entity);
    refreshSceneGraphItem(registry, entity);
    registry.emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(entity);
    return true;
}

} // namespace quorin::dawn
