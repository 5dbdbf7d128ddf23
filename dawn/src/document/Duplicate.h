#pragma once

// Duplication: a new entity of the source's kind, at the given level, made by the kind's create
// machinery and given the source's properties through the undoable edits, so that one undo takes
// the copy away and one redo brings the same entity back with the copied values. Outside the
// system level every duplicate function records one history entry (a batch of its own, nested
// in the caller's when one is open). The copy's name is the source's followed by "-copy".
//
// Scene items (object, group and light instances) are duplicated with their whole subtree: every
// child instance gets a copy of its own under the item's copy.
//
// The functions expect a live source of their kind; the document's duplicate operation checks
// that before calling.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

entt::entity duplicateCamera(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateBaking(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateEnvironment(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateLightDefinition(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateMaterial(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateObjectDefinition(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateRender(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateOrthoCamera(Document& document, entt::entity source, ArchetypeLevel level);
entt::entity duplicateVisibilityConfig(Document& document, entt::entity source, ArchetypeLevel level);

// The copy is placed under `parent` (null for the top of the scene).
entt::entity duplicateObjectInstance(Document& document, entt::entity source, ArchetypeLevel level,
                                     entt::entity parent);
entt::entity duplicateGroupInstance(Document& document, entt::entity source, ArchetypeLevel level,
                                    entt::entity parent);
entt::entity duplicateLightInstance(Document& document, entt::entity source, ArchetypeLevel level,
                                    entt::entity parent);

// Names `target` after `source` with "-copy" appended.
void copyName(Document& document, entt::entity source, entt::entity target);
// copyName, then the source's Uri and thumbnail.
void copyNameUriAndThumbnail(Document& document, entt::entity source, entt::entity target);
// The name, local transform, script and child instances of a scene item.
void duplicateSceneGraphItemContents(Document& document, entt::entity source, ArchetypeLevel level,
                                     entt::entity copy);

// True when every child of the scene item can be duplicated: a child instance that is not at the
// system level and whose own children can be duplicated. True for an item without children.
[[nodiscard]] bool canDuplicateChildren(const Document& document, entt::entity entity);

} // namespace quorin::dawn
