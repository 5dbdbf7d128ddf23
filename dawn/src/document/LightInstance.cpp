/*
 * Creates light instances, links them to a light definition and stores their target distance, with
 * registry setters that notify observers beneath document-level setters. A change of definition
 * also leaves a Changed marker, while a change of distance is reported through the observers. When
 * an instance is constructed again, it is revived first, and only then woken, refreshed in the
 * scene graph and marked as having a changed link.
 */
#include "document/LightInstance.h"

#include "document/ArchetypeNames.h"
#include "document/Document.h"
#include "document/Instance.h"
#include "document/Links.h"
#include "document/ReviveArchetype.h"
#include "document/SceneGraph.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

using LightDefinitionLink = LinkComponent<LightDefinitionComponent>;

} // namespace

bool Registry::setLightInstanceDefinition(entt::entity entity, entt::entity compare, entt::entity store,
                                          entt::entity announce, bool force, bool silent) {
    // This check comes before the guarded write, so an entity that cannot be a link target is
    // refused even when force is set.
    if (!isLinkTarget(*this, store)) {
        return false;
    }
    // Carries the old target from the write lambda to the notification, which needs it after the
    // link has already been replaced.
    entt::entity previous = entt::null;
    return guardedWrite<LightDefinitionLink>(
        entity, force, silent, [&](const LightDefinitionLink& current) { return current.target == compare; },
        [&](LightDefinitionLink& current) {
            // Must be saved before relink runs, since relink receives the stored target and
            // replaces it.
            previous = current.target;
            relink(current.target, document(), store);
        },
        [&] {
            document().notify<LightInstanceObserver>(&LightInstanceObserver::definitionChanged, entity,
                                                     announce, previous);
        });
}

// Distances compare exactly, so the smallest difference counts as a change. Observers get only the
// announced distance, without the old one that a definition change passes along.
bool Registry::setLightInstanceTargetDistance(entt::entity entity, float compare, float store, float announce,
                                              bool force, bool silent) {
    return guardedWrite<LightInstanceDataComponent>(
        entity, force, silent,
        [&](const LightInstanceDataComponent& current) { return current.targetDistance == compare; },
        [&](LightInstanceDataComponent& current) { current.targetDistance = store; },
        [&] {
            document().notify<LightInstanceObserver>(&LightInstanceObserver::targetDistanceChanged, entity,
                                                     announce);
        });
}

entt::entity createLightInstance(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    // The light's own components go on before makeInstance, which completes and activates the
    // entity; anything added later would be missed by code that reacts to that. The link is given
    // no definition here, so the caller sets one with setLightInstanceDefinition.
    registry.emplace<LightDefinitionLink>(entity);
    registry.emplace<LightInstanceDataComponent>(entity);
    registry.emplace<LightInstanceComponent>(entity);
    makeInstance(document, entity, makeArchetypeName("LightInstance-"), level);
    return entity;
}

entt::entity lightInstanceDefinition(const Document& document, entt::entity entity) {
    // The entity must be valid and have the link component, as EnTT's get requires it.
    return registryOf(document).get<LightDefinitionLink>(entity).target;
}

float lightInstanceTargetDistance(const Document& document, entt::entity entity) {
    return registryOf(document).get<LightInstanceDataComponent>(entity).targetDistance;
}

bool setLightInstanceDefinition(Document& document, entt::entity entity, entt::entity definition) {
    Registry& registry = registryOf(document);
    // The same definition is compared, stored and announced, neither forced nor silent, so setting
    // the current definition again returns false and adds no marker.
    if (!registry.setLightInstanceDefinition(entity, definition, definition, definition, false, false)) {
        return false;
    }
    registry.emplace_or_replace<Changed<LightDefinitionLink>>(entity);
    return true;
}

bool setLightInstanceTargetDistance(Document& document, entt::entity entity, float distance) {
    // Passes on the registry setter's result and adds no Changed marker, so code that needs to
    // follow the distance has to observe it.
    return registryOf(document).setLightInstanceTargetDistance(entity, distance, distance, distance, false,
                                                               false);
}

bool reviveLightInstance(Registry& registry, entt::entity entity) {
    return reviveArchetype<LightInstanceComponent>(registry, entity);
}

bool onLightInstanceConstructed(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    // A failed revival ends here, before the instance is woken or marked.
    if (!reviveLightInstance(registry, entity)) {
        return false;
    }
    wakeInstance(registry, entity);
    refreshSceneGraphItem(registry, entity);
    // The link is marked as changed although its target stays the same, so that code working from
    // the marker takes up the revived instance again. The test keeps the marker off an entity that
    // has no link, and replacing copes with a marker left from before.
    if (registry.all_of<LinkComponent<LightDefinitionComponent>>(entity)) {
        registry.emplace_or_replace<Changed<LinkComponent<LightDefinitionComponent>>>(entity);
    }
    return true;
}

} // namespace quorin::dawn
