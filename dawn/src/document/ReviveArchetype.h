#pragma once

#include "document/Registry.h"
#include "document/components/StateMarkers.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

// The revive step of the scene kinds: an entity that is valid and carries the kind's marker
// `Tag` loses its soft-deletion mark, is announced to the ArchetypeObservers and, unless it is
// skip-save, makes the document modified. False, changing nothing, for any other entity.
template <typename Tag> bool reviveArchetype(Registry& registry, entt::entity entity) {
    if (!registry.valid(entity) || !registry.all_of<Tag>(entity)) {
        return false;
    }
    registry.remove<UndeadComponent>(entity);
    registry.notifyArchetypeCreated(entity);
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    return true;
}

// Wakes an instance for the render engine, which builds its render objects; a saved instance's
// waking makes the document modified.
inline void wakeInstance(Registry& registry, entt::entity entity) {
    registry.emplace_or_replace<AwakeComponent>(entity);
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
}

} // namespace quorin::dawn
