/*
 * Reads and changes the components that the document's entities share, and soft-deletes and
 * restores entities. Level, lock, skip-save and soft deletion are each the presence of a marker
 * component, so a change is an emplace or a remove behind a test of the present state. These
 * changes set the document modified only when isSaved says yes for the entity, while name, address
 * and thumbnail go through the registry's own setters. A new asset entity passes through
 * emplaceArchetypeBase into finishArchetype, which completes it.
 */
#include "document/Archetypes.h"

#include "document/ArchetypeType.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

// Adds the level's marker unless the entity already carries it; a new marker on a saved entity
// makes the document modified.
template <typename Marker> void markLevel(Registry& registry, entt::entity entity) {
    if (registry.all_of<Marker>(entity)) {
        return;
    }
    registry.emplace<Marker>(entity);
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
}

bool isOfKind(const Registry& registry, entt::entity entity, Archetype::Type kind) {
    // One common flag is enough, so `kind` may combine several types. An invalid or unmarked
    // entity has type None, which shares no flag with any kind.
    return foundation::hasAnyFlag(archetypeType(registry, entity), kind);
}

} // namespace

ArchetypeLevel archetypeLevel(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    // Tested first, so it wins when both markers are present. finishArchetype adds a marker but
    // takes none away: an entity that already carries PrivateComponent and is finished as System
    // still reads as Private.
    if (registry.all_of<PrivateComponent>(entity)) {
        return ArchetypeLevel::Private;
    }
    if (registry.all_of<SystemComponent>(entity)) {
        return ArchetypeLevel::System;
    }
    return ArchetypeLevel::Public;
}

bool isLocked(const Document& document, entt::entity entity) {
    return registryOf(document).all_of<LockStateComponent>(entity);
}

bool setLocked(Document& document, entt::entity entity, bool locked) {
    // Besides sparing the observers a notice without a change, this keeps emplace from meeting an
    // entity that already has the component, which EnTT does not allow.
    if (isLocked(document, entity) == locked) {
        return false;
    }
    Registry& registry = registryOf(document);
    if (locked) {
        registry.emplace<LockStateComponent>(entity);
    } else {
        registry.remove<LockStateComponent>(entity);
    }
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    // Told last, so an observer that asks isLocked gets the new state.
    document.notify<ArchetypeObserver>(&ArchetypeObserver::lockChanged, entity, locked);
    return true;
}

bool setSkipSave(Document& document, entt::entity entity, bool skip) {
    Registry& registry = registryOf(document);
    if (registry.all_of<SkipSaveComponent>(entity) == skip) {
        return false;
    }
    if (skip) {
        registry.emplace<SkipSaveComponent>(entity);
    } else {
        registry.remove<SkipSaveComponent>(entity);
    }
    // Asked after the mark has changed, so the answer belongs to the new state. Unlike a lock
    // change, no observer is told here.
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    return true;
}

const std::string& archetypeName(const Document& document, entt::entity entity) {
    // The reference points into the registry's storage, so copy the name before renaming or
    // destroying the entity.
    return registryOf(document).get<NameComponent>(entity).name;
}

bool setArchetypeName(Document& document, entt::entity entity, const std::string& name) {
    return registryOf(document).setName(entity, name, name, name, true, false);
}

std::uint32_t useCount(const Document& document, entt::entity entity) {
    return registryOf(document).get<Counter>(entity).count;
}

const Uri& archetypeUri(const Document& document, entt::entity entity) {
    return registryOf(document).get<Uri>(entity);
}

bool setArchetypeUri(Document& document, entt::entity entity, const Uri& uri) {
    return registryOf(document).setUri(entity, uri, UriValue{uri, document}, uri, false, false);
}

const TimedThumbnailImpl& archetypeThumbnail(const Document& document, entt::entity entity) {
    return registryOf(document).get<TimedThumbnailImpl>(entity);
}

bool setThumbnail(Document& document, entt::entity entity, const TimedThumbnailImpl& thumbnail) {
    // The argument may be the reference that archetypeThumbnail returned, that is, the very
    // component about to be replaced. The copy keeps the value steady meanwhile.
    const TimedThumbnailImpl copy = thumbnail;
    return registryOf(document).setThumbnail(entity, copy, copy, copy, true, true);
}

void advanceThumbnailTime(Document& document, entt::entity entity, double seconds) {
    // Written in place, past the registry's setter: a time of 2.0 advanced by 0.5 becomes 2.5.
    TimedThumbnailImpl& thumbnail = registryOf(document).get<TimedThumbnailImpl>(entity);
    thumbnail.setTime(thumbnail.time() + seconds);
}

void emplaceArchetypeBase(Document& document, entt::entity entity, const std::string& name,
                          ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    registry.emplace<Uri>(entity);
    registry.emplace<TimedThumbnailImpl>(entity);
    registry.emplace<Counter>(entity);
    registry.emplace<AssetComponent>(entity);
    finishArchetype(document, entity, name, level);
}

void finishArchetype(Document& document, entt::entity entity, const std::string& name, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    if (level == ArchetypeLevel::Private) {
        markLevel<PrivateComponent>(registry, entity);
    } else if (level == ArchetypeLevel::System) {
        markLevel<SystemComponent>(registry, entity);
    }
    registry.emplace<NameComponent>(entity, name);
    // Must stay last, so that whoever hears of the entity through this component finds its level
    // and name in place.
    registry.emplace<ArchetypeComponent>(entity);
}

bool disableArchetype(Document& document, entt::entity entity, Archetype::Type kind, bool refuseUsed) {
    Registry& registry = registryOf(document);
    // The kind test comes first because it copes with an invalid entity, which all_of does not.
    if (!isOfKind(registry, entity, kind) || registry.all_of<UndeadComponent>(entity)) {
        return false;
    }
    // An entity without a Counter has no use count to check and is never refused as used.
    const auto* counter = registry.try_get<Counter>(entity);
    if (refuseUsed && counter != nullptr && counter->count != 0) {
        return false;
    }
    registry.remove<AwakeComponent>(entity);
    registry.notifyArchetypeDestroyed(entity);
    // Asked before UndeadComponent goes on, and in restoreArchetype after it has come off, so both
    // ask about an entity without the mark.
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    registry.emplace<UndeadComponent>(entity);
    return true;
}

// Only a soft-deleted entity is restored, so that the observers never hear `added` twice for an
// entity that stayed in the document.
bool restoreArchetype(Document& document, entt::entity entity, Archetype::Type kind) {
    Registry& registry = registryOf(document);
    if (!isOfKind(registry, entity, kind) || !registry.all_of<UndeadComponent>(entity)) {
        return false;
    }
    registry.remove<UndeadComponent>(entity);
    // The mark is already gone, so observers see a live entity, as they do for `removed` in
    // disableArchetype.
    registry.notifyArchetypeCreated(entity);
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    return true;
}

} // namespace quorin::dawn
