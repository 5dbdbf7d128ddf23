/*
 * The marker goes on first because makeSceneGraphItem completes the entity, and whatever reacts to
 * that must find it already marked.
 */
#include "document/Instance.h"

#include "document/Document.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/components/StateMarkers.h"

namespace quorin::dawn {

void makeInstance(Document& document, entt::entity entity, const std::string& name, ArchetypeLevel level) {
    registryOf(document).emplace<InstanceComponent>(entity);
    makeSceneGraphItem(document, entity, name, level);
}

} // namespace quorin::dawn
