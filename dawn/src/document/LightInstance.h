#pragma once

// Light instances: scene items that show a light definition through a counted link, aiming at a
// point their target distance ahead.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Registry;

// A new light instance at the root, without definition and with a target distance of 1, named
// "LightInstance-" and three random characters; it is completed, activated and announced before
// it is returned.
entt::entity createLightInstance(Document& document, ArchetypeLevel level);

// The definition the instance shows; null for none.
[[nodiscard]] entt::entity lightInstanceDefinition(const Document& document, entt::entity entity);
[[nodiscard]] float lightInstanceTargetDistance(const Document& document, entt::entity entity);

// Links the definition the instance shows, keeping the use counts, tells the
// LightInstanceObservers the new and the previous definition and marks
// Changed<LinkComponent<LightDefinitionComponent>>. False, changing nothing, when the entity is
// not valid, has no definition link, is soft-deleted or locked, when the definition is unchanged,
// and when it is neither null nor a valid entity.
bool setLightInstanceDefinition(Document& document, entt::entity entity, entt::entity definition);
// Writes the target distance (compared exactly) and tells the LightInstanceObservers; no change
// marker. False under the same refusals as above.
bool setLightInstanceTargetDistance(Document& document, entt::entity entity, float distance);

// Brings a light instance into the document: takes a soft-deletion mark away and tells the
// ArchetypeObservers `added`. False, changing nothing, when the entity is not valid or not a
// light instance.
bool reviveLightInstance(Registry& registry, entt::entity entity);

// The activation of a light instance, run when it is completed (made or loaded) and when it is
// restored: revives it, wakes it for the render engine, re-attaches it to its parent and
// refreshes its world transform, and marks its definition link changed.
bool onLightInstanceConstructed(Document& document, entt::entity entity);

} // namespace quorin::dawn
