/*
 * Creates visibility configurations, reads and replaces their lists of hidden entities, and
 * expands a list into the scene items it covers. The stored list stays as given; groups are
 * expanded anew on each read, so later changes to the hierarchy show up without a write. A write
 * passes through the registry's guarded write, which notifies the observers, and only when that
 * succeeds is the change marker set.
 */
#include "document/VisibilityConfig.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/observers/EntityObservers.h"

#include <cstddef>

namespace quorin::dawn {
namespace {

constexpr const char* kVisibilityConfigPrefix = "VisibilityConfig-";

// Appends the live descendants of `entity`, depth first, then `entity` itself. No path down a
// sound hierarchy is longer than the number of scene items, so the walk stops there: children
// lists that loop (a damaged project) cannot make it recurse without end.
void appendHidden(const Document& document, entt::entity entity, std::size_t depthLeft,
                  std::vector<entt::entity>& hidden) {
    if (!isLiveSceneGraphItem(document, entity)) {
        return;
    }
    if (depthLeft > 0) {
        // An item without a relationship component is treated as a leaf.
        if (const auto* relation = registryOf(document).try_get<RelationshipComponent>(entity)) {
            for (const entt::entity child : relation->children) {
                appendHidden(document, child, depthLeft - 1, hidden);
            }
        }
    }
    // Added after its children: a group G with children A and B gives A, B, G.
    hidden.push_back(entity);
}

} // namespace

entt::entity createVisibilityConfig(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<VisibilityConfigDataComponent>(entity);
    registry.emplace<VisibilityConfigComponent>(entity);
    // The data and the kind marker are already on the entity when the base is added.
    emplaceArchetypeBase(document, entity, makeArchetypeName(kVisibilityConfigPrefix), level);
    return entity;
}

const std::vector<entt::entity>& visibilityConfigHiddenList(const Document& document, entt::entity entity) {
    return registryOf(document).get<VisibilityConfigDataComponent>(entity).hiddenEntities;
}

std::vector<entt::entity> visibilityConfigHiddenEntities(const Document& document, entt::entity entity) {
    // With a limit of 3, an item three levels below a listed one is reached with 0 left: it is
    // still added, but its children are not visited.
    const std::size_t depthLimit = registryOf(document).storage<SceneGraphComponent>().size();
    std::vector<entt::entity> hidden;
    for (const entt::entity listed : visibilityConfigHiddenList(document, entity)) {
        appendHidden(document, listed, depthLimit, hidden);
    }
    return hidden;
}

// The list compared with the stored one, the list written and the list announced are separate
// arguments, so they may differ; the free function below passes one list for all three.
bool Registry::setVisibilityConfigHiddenEntities(entt::entity entity,
                                                 const std::vector<entt::entity>& compare,
                                                 const std::vector<entt::entity>& store,
                                                 const std::vector<entt::entity>& announce, bool force,
                                                 bool silent) {
    return guardedWrite<VisibilityConfigDataComponent>(
        entity, force, silent,
        [&](const VisibilityConfigDataComponent& current) { return current.hiddenEntities == compare; },
        [&](VisibilityConfigDataComponent& current) { current.hiddenEntities = store; },
        [&] {
            document().notify<VisibilityConfigObserver>(&VisibilityConfigObserver::hiddenEntitiesChanged,
                                                        entity, announce);
        });
}

bool setVisibilityConfigHiddenEntities(Document& document, entt::entity entity,
                                       const std::vector<entt::entity>& hidden) {
    Registry& registry = registryOf(document);
    if (!registry.setVisibilityConfigHiddenEntities(entity, hidden, hidden, hidden, false, false)) {
        return false;
    }
    // A marker from an earlier write may still be there, and a plain emplace must not be used on
    // an entity that already has the component.
    registry.emplace_or_replace<Changed<VisibilityConfigDataComponent>>(entity);
    return true;
}

bool markVisibilityConfigChanged(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    // Validity is tested first because all_of requires a valid entity.
    if (!registry.valid(entity) || !registry.all_of<VisibilityConfigDataComponent>(entity)) {
        return false;
    }
    registry.emplace_or_replace<Changed<VisibilityConfigDataComponent>>(entity);
    return true;
}

} // namespace quorin::dawn
