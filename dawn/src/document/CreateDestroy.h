#pragma once

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;
class Registry;

// The undoable creation and destruction of the document's entity kinds, one family per kind:
//   add     creates the entity (a CreateCommand outside the system level, directly at it), gives
//           an instance its parent, and keeps the new entity out of the selection of the kind's
//           selection contexts, when done and when undone (a visibility configuration instead
//           gets a FallbackCommand acting on undo);
//   disable soft-deletes it (refusing, for asset kinds, an entity that a link still uses);
//   restore undoes the soft deletion;
//   erase   removes it from the registry for good;
//   destroy deselects it, unlinks it through undoable edits and soft-deletes it with a
//           DestroyCommand, or at the system level disables and erases it at once.
// Outside the system level, add and destroy record one history entry: their commands collect in
// a batch of their own, nested in the caller's when one is open.
//
// A destroy returns whether the entity was destroyed; an unlinking that had nothing to unlink is
// not a failure. A destroy that the soft deletion would refuse (an entity of another kind, one
// already soft-deleted, or an asset still in use) records nothing and returns false.

#define QUORIN_DAWN_ENTITY_LIFECYCLE(Kind)                                                                   \
    bool disable##Kind(Document& document, entt::entity entity);                                             \
    bool restore##Kind(Document& document, entt::entity entity);                                             \
    bool erase##Kind(Registry& registry, entt::entity entity);                                               \
    bool erase##Kind(Document& document, entt::entity entity);                                               \
    bool destroy##Kind(Document& document, entt::entity entity);

#define QUORIN_DAWN_ASSET_LIFECYCLE(Kind)                                                                    \
    QUORIN_DAWN_ENTITY_LIFECYCLE(Kind)                                                                       \
    entt::entity add##Kind(Document& document, ArchetypeLevel level);

#define QUORIN_DAWN_INSTANCE_LIFECYCLE(Kind)                                                                 \
    QUORIN_DAWN_ENTITY_LIFECYCLE(Kind)                                                                       \
    entt::entity add##Kind(Document& document, ArchetypeLevel level, entt::entity parent);

QUORIN_DAWN_ASSET_LIFECYCLE(ObjectDefinition)
QUORIN_DAWN_ASSET_LIFECYCLE(Environment)
QUORIN_DAWN_ASSET_LIFECYCLE(LightDefinition)
QUORIN_DAWN_ASSET_LIFECYCLE(Camera)
QUORIN_DAWN_ASSET_LIFECYCLE(Material)
QUORIN_DAWN_ASSET_LIFECYCLE(Mesh)
QUORIN_DAWN_ASSET_LIFECYCLE(Texture)
QUORIN_DAWN_ASSET_LIFECYCLE(Render)
QUORIN_DAWN_ASSET_LIFECYCLE(Baking)
QUORIN_DAWN_ASSET_LIFECYCLE(OrthoCamera)
QUORIN_DAWN_ASSET_LIFECYCLE(VisibilityConfig)
QUORIN_DAWN_INSTANCE_LIFECYCLE(ObjectInstance)
QUORIN_DAWN_INSTANCE_LIFECYCLE(GroupInstance)
QUORIN_DAWN_INSTANCE_LIFECYCLE(LightInstance)

#undef QUORIN_DAWN_INSTANCE_LIFECYCLE
#undef QUORIN_DAWN_ASSET_LIFECYCLE
#undef QUORIN_DAWN_ENTITY_LIFECYCLE

// addRender also links the render to the most recent camera, environment and visibility
// configuration, makes it a perspective render 1080 pixels high, neither Qivon nor ray-traced,
// writing "<camera name>.png" in the user's desktop folder; each step an undoable edit.

// Empties the entity's Uri undoably; false when it is already empty.
bool clearArchetypeUri(Document& document, entt::entity entity);

// Takes a scene item out of the hierarchy undoably: it leaves its parent, its children are
// destroyed, and every visibility configuration stops hiding it. Returns whether leaving the
// parent succeeded (true for a root item).
bool detachSceneGraphItem(Document& document, entt::entity entity);

} // namespace quorin::dawn
