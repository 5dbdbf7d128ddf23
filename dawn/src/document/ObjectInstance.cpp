/*
 * Makes object instances, links them to the definition they show, works out their boxes and
 * activates them. A link change runs through the registry's guarded write, which swaps the target
 * and tells the observers; the free setter then marks the link component changed. Activation ends
 * with the same marker.
 */
#include "document/ObjectInstance.h"

#include "document/ArchetypeNames.h"
#include "document/Document.h"
#include "document/Instance.h"
#include "document/Links.h"
#include "document/ObjectDefinition.h"
#include "document/ReviveArchetype.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

using DefinitionLink = LinkComponent<ObjectDefinitionComponent>;

} // namespace

bool Registry::setObjectInstanceDefinition(entt::entity entity, entt::entity compare, entt::entity store,
                                           entt::entity announce, bool force, bool silent) {
    // Checked ahead of the write, so a refused target leaves the link and the use counts as they
    // were.
    if (!isLinkTarget(*this, store)) {
        return false;
    }
    entt::entity previous = entt::null;
    return guardedWrite<DefinitionLink>(
        entity, force, silent, [&](const DefinitionLink& current) { return current.target == compare; },
        [&](DefinitionLink& current) {
            // Kept before relink replaces the target: the observers are told the old definition
            // too, and by then the link no longer holds it.
            previous = current.target;
            relink(current.target, document(), store);
        },
        [&] {
            document().notify<ObjectInstanceObserver>(&ObjectInstanceObserver::definitionChanged, entity,
                                                      announce, previous);
        });
}

entt::entity createObjectInstance(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    // The link and the kind's marker go on before makeInstance completes the entity, because
    // activation finds the kind by its marker and then marks the link.
    registry.emplace<DefinitionLink>(entity);
    registry.emplace<ObjectInstanceComponent>(entity);
    makeInstance(document, entity, makeArchetypeName("ObjectInstance-"), level);
    return entity;
}

entt::entity objectInstanceDefinition(const Document& document, entt::entity entity) {
    return registryOf(document).get<DefinitionLink>(entity).target;
}

bool setObjectInstanceDefinition(Document& document, entt::entity entity, entt::entity definition) {
    Registry& registry = registryOf(document);
    if (!registry.setObjectInstanceDefinition(entity, definition, definition, definition, false, false)) {
        return false;
    }
    // An earlier change may have left its marker on the entity, where a plain emplace would not be
    // allowed.
    registry.emplace_or_replace<Changed<DefinitionLink>>(entity);
    return true;
}

// The matrix is the instance's local one: the box lands in its parent's coordinates.
BoundingBox3 objectInstanceBoundingBox(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    const entt::entity definition = objectInstanceDefinition(document, entity);
    if (definition == entt::null) {
        return {};
    }
    // Updates a copy, so the stored transform keeps its matrix. An unrotated, unscaled instance at
    // (2, 0, 0) moves a mesh box spanning 0 to 1 on x to 2 to 3.
    Transform local = registry.get<Transform>(entity);
    local.updateMatrix(nullptr);
    BoundingBox3 box;
    box.extend(objectDefinitionBoundingBox(document, definition), local.matrix());
    return box;
}

bool reviveObjectInstance(Registry& registry, entt::entity entity) {
    return reviveArchetype<ObjectInstanceComponent>(registry, entity);
}

bool onObjectInstanceConstructed(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    // A refused revival stops here, before anything is woken, re-attached or marked.
    if (!reviveObjectInstance(registry, entity)) {
        return false;
    }
    wakeInstance(registry, entity);
    refreshSceneGraphItem(registry, entity);
    registry.emplace_or_replace<Changed<LinkComponent<ObjectDefinitionComponent>>>(entity);
    return true;
}

} // namespace quorin::dawn
