#include "document/Group.h"

#include "document/Document.h"
#include "document/ReviveArchetype.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"

namespace quorin::dawn {

bool reviveGroup(Registry& registry, entt::entity entity) {
    return reviveArchetype<GroupInstanceComponent>(registry, entity);
}

bool onGroupConstructed(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    if (!reviveGroup(registry, entity)) {
        return false;
    }
    refreshSceneGraphItem(registry, entity);
    return true;
}

} // namespace quorin::dawn
