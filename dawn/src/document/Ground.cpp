/*
 * Makes an entity the document's ground and brings it back when it is activated. The marker goes
 * on before the instance base, because completing the base runs the activation, and reviveGround
 * refuses an entity that lacks the marker.
 */
#include "document/Ground.h"

#include "document/Document.h"
#include "document/Instance.h"
#include "document/ReviveArchetype.h"
#include "document/components/Components.h"

namespace quorin::dawn {

void makeGround(Document& document, entt::entity entity) {
    registryOf(document).emplace<GroundComponent>(entity);
    makeInstance(document, entity, "Ground", ArchetypeLevel::Public);
}

bool reviveGround(Registry& registry, entt::entity entity) {
    return reviveArchetype<GroundComponent>(registry, entity);
}

bool onGroundConstructed(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    if (!reviveGround(registry, entity)) {
        return false;
    }
    wakeInstance(registry, entity);
    // This tests that the component is present, not that the link points anywhere, so the null
    // link of a freshly made ground is marked as well.
    if (registry.all_of<LinkComponent<ObjectDefinitionComponent>>(entity)) {
        registry.emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(entity);
    }
    return true;
}

} // namespace quorin::dawn
