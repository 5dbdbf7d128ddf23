#pragma once

// Operations on what every entity of the document shares: its level, lock, skip-save mark,
// name, and for asset entities their address, thumbnail and use count; the making of a new
// entity's common components; and the soft deletion that edits use instead of destruction.
//
// The getters and setLocked, setSkipSave and advanceThumbnailTime expect a valid entity that
// carries the component concerned; the entity handles make sure of that before calling.

#include "api/Archetype.h"
#include "document/ArchetypeLevel.h"
#include "document/Uri.h"
#include "io/Thumbnail.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <string>

namespace quorin::dawn {

class Document;

// Private when the entity carries PrivateComponent, else System when it carries SystemComponent,
// else Public.
[[nodiscard]] ArchetypeLevel archetypeLevel(const Document& document, entt::entity entity);

[[nodiscard]] bool isLocked(const Document& document, entt::entity entity);
// Adds or removes the lock and tells the ArchetypeObservers; false when the state is already
// `locked`. Soft-deleted entities can be locked too.
bool setLocked(Document& document, entt::entity entity, bool locked);

// Adds or removes the skip-save mark; false when it is already so. Marking never makes the
// document modified; unmarking always does.
bool setSkipSave(Document& document, entt::entity entity, bool skip);

[[nodiscard]] const std::string& archetypeName(const Document& document, entt::entity entity);
// Renames the entity, even a locked one.
bool setArchetypeName(Document& document, entt::entity entity, const std::string& name);

// The number of links that point at an asset entity.
[[nodiscard]] std::uint32_t useCount(const Document& document, entt::entity entity);

[[nodiscard]] const Uri& archetypeUri(const Document& document, entt::entity entity);
// Changes the address of an asset entity; the asset library's use counts follow it.
bool setArchetypeUri(Document& document, entt::entity entity, const Uri& uri);

[[nodiscard]] const TimedThumbnailImpl& archetypeThumbnail(const Document& document, entt::entity entity);
// Replaces the thumbnail, even by an identical one; a thumbnail never makes the document
// modified.
bool setThumbnail(Document& document, entt::entity entity, const TimedThumbnailImpl& thumbnail);
// Ages the thumbnail; no signal, no observer.
void advanceThumbnailTime(Document& document, entt::entity entity, double seconds);

// Gives a new asset entity an empty address, an empty thumbnail, a use count of 0 and the asset
// marker, then finishes it. Every component of its kind must already be in place.
void emplaceArchetypeBase(Document& document, entt::entity entity, const std::string& name,
                          ArchetypeLevel level);

// Gives the entity its level marker and name, then completes it with ArchetypeComponent, whose
// construction announces or activates it.
void finishArchetype(Document& document, entt::entity entity, const std::string& name, ArchetypeLevel level);

// Soft deletion, the building block of the kinds' destroy and restore operations. Disabling
// refuses an entity that is not valid, not of `kind`, already soft-deleted, or (when
// `refuseUsed`) still used by a link; otherwise it tells the observers `removed` while the entity
// is still alive, then marks it soft-deleted. Components, links, counts and the entity's place in
// the hierarchy stay as they are.
bool disableArchetype(Document& document, entt::entity entity, Archetype::Type kind, bool refuseUsed);
// Takes the soft-deletion mark away and tells the observers `added`; refuses an entity that is
// not valid or not of `kind`.
bool restoreArchetype(Document& document, entt::entity entity, Archetype::Type kind);

} // namespace quorin::dawn
