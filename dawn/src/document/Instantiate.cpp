/*
 * Turns a definition into a placed instance by chaining the document's add and edit calls: check
 * the definition, add an empty instance, link it, place it, name it. Object and light definitions
 * take separate branches, since only an object instance can go under a parent.
 */
#include "document/Instantiate.h"

#include "document/Archetypes.h"
#include "document/CreateDestroy.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/Registry.h"
#include "document/components/Components.h"

#include "foundation/command/CommandBatch.h"

namespace quorin::dawn {
namespace {

// The null and valid checks come first because EnTT allows component queries only on a valid
// entity. A soft-deleted entity can still be valid and carry its marker, hence the separate
// UndeadComponent test.
template <typename Marker> bool isAlive(const Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    return entity != entt::null && registry.valid(entity) && registry.all_of<Marker>(entity) &&
           !registry.all_of<UndeadComponent>(entity);
}

} // namespace

bool canInstantiate(const Document& document, entt::entity definition) {
    return isAlive<ObjectDefinitionComponent>(document, definition) ||
           isAlive<LightDefinitionComponent>(document, definition);
}

entt::entity instantiateDefinition(Document& document, entt::entity definition, ArchetypeLevel level,
                                   const glm::vec3& position, entt::entity parent) {
    if (!canInstantiate(document, definition)) {
        return entt::null;
    }
    // The outer batch stays open until the function returns, so the naming at the end still
    // belongs to the same undo step.
    const bool recorded = level != ArchetypeLevel::System;
    const foundation::CommandBatch outer(document.commandStack(), recorded);
    entt::entity instance = entt::null;
    if (isAlive<ObjectDefinitionComponent>(document, definition)) {
        {
            // This batch closes at the brace, before the link and placement edits run, while the
            // outer one stays open around them.
            const foundation::CommandBatch inner(document.commandStack(), recorded);
            instance = addObjectInstance(document, level, entt::null);
        }
        editObjectInstanceDefinition(document, instance, definition);
        // The ground is no parent: an instance placed on it goes to the root.
        const bool onGround = isAlive<GroundComponent>(document, parent);
        placeAtWorldPoint(document, instance, position, onGround ? entt::entity{entt::null} : parent);
    } else {
        {
            const foundation::CommandBatch inner(document.commandStack(), recorded);
            instance = addLightInstance(document, level, entt::null);
        }
        editLightInstanceDefinition(document, instance, definition);
        editPosition(document, instance, position);
    }
    editName(document, instance, archetypeName(document, definition));
    return instance;
}

void placeAtWorldPoint(Document& document, entt::entity item, const glm::vec3& position,
                       entt::entity parent) {
    // Placed at the root first, the item keeps its world placement when it moves under the
    // parent: the move converts it into the parent's frame.
    editPosition(document, item, position);
    // For a parent that is only shifted to (10, 0, 0), the world point (12, 0, 0) becomes the
    // local position (2, 0, 0).
    editParent(document, item, parent);
}

} // namespace quorin::dawn
