#include "document/CreateDestroy.h"

#include "api/Archetype.h"
#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CreateCommand.h"
#include "document/DestroyCommand.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/Environment.h"
#include "document/Group.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/SceneGraph.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "foundation/command/CommandStack.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace quorin::dawn {
namespace {

using Create = entt::entity (*)(Document&, ArchetypeLevel);
using Change = bool (*)(Document&, entt::entity);

bool isOfKind(const Registry& registry, entt::entity entity, Archetype::Type kind) {
    return registry.valid(entity) && foundation::hasAnyFlag(archetypeType(registry, entity), kind);
}

bool eraseOfKind(Registry& registry, entt::entity entity, Archetype::Type kind) {
    if (!isOfKind(registry, entity, kind)) {
        return false;
    }
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    registry.destroy(entity);
    return true;
}

entt::entity add(Document& document, ArchetypeLevel level, Create create, Change disable, Change restore,
                 Change erase) {
    if (level == ArchetypeLevel::System) {
        return create(document, level);
    }
    auto command = std::make_unique<CreateCommand>(document, create, disable, restore, erase, level);
    CreateCommand& pushed = *command;
    if (!document.commandStack().push(std::move(command))) {
        return entt::null;
    }
    // A kept command stays alive in the history (or the open batch) after the push.
    return pushed.entity();
}

bool softDestroy(Document& document, entt::entity entity, Change disable, Change restore, Change erase) {
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        return disable(document, entity) && erase(document, entity);
    }
    return document.commandStack().push(
        std::make_unique<DestroyCommand>(document, entity, disable, restore, erase));
}

// Clears the Uri when there is one; an empty Uri has nothing to clear and is no failure.
bool clearUriIfSet(Document& document, entt::entity entity) {
    return archetypeUri(document, entity).toString().empty() || clearArchetypeUri(document, entity);
}

bool destroyChild(Document& document, entt::entity child) {
    const Archetype::Type type = archetypeType(registryOf(document), child);
    if (foundation::hasAnyFlag(type, Archetype::Type::ObjectInstance)) {
        return destroyObjectInstance(document, child);
    }
    if (foundation::hasAnyFlag(type, Archetype::Type::LightInstance)) {
        return destroyLightInstance(document, child);
    }
    if (foundation::hasAnyFlag(type, Archetype::Type::GroupInstance)) {
        return destroyGroupInstance(document, child);
    }
    return false;
}

} // namespace

bool clearArchetypeUri(Document& document, entt::entity entity) {
    return editArchetypeUri(document, entity, Uri());
}

bool detachSceneGraphItem(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    bool result = parentOf(document, entity) == entt::null || editParent(document, entity, entt::null);
    const std::vector<entt::entity> children = registry.get<RelationshipComponent>(entity).children;
    for (const entt::entity child : children) {
        if (registry.valid(child) && !registry.all_of<UndeadComponent>(child)) {
            result = destroyChild(document, child) && result;
        }
    }
    std::vector<entt::entity> configurations;
    for (const entt::entity configuration :
         registry.view<VisibilityConfigComponent>(entt::exclude<UndeadComponent>)) {
        configurations.push_back(configuration);
    }
    for (const entt::entity configuration : configurations) {
        std::vector<entt::entity> hidden = visibilityConfigHiddenList(document, configuration);
        const auto found = std::find(hidden.begin(), hidden.end(), entity);
        if (found != hidden.end()) {
            hidden.erase(found);
            static_cast<void>(editVisibilityConfigHiddenEntities(document, configuration, hidden));
        }
    }
    return result;
}

#define QUORIN_DAWN_DEFINE_ENTITY_LIFECYCLE(Kind, kindBit, refuseUsed)                                       \
    bool disable##Kind(Document& document, entt::entity entity) {                                            \
        return disableArchetype(document, entity, Archetype::Type::kindBit, refuseUsed);                     \
    }                                                                                                        \
    bool erase##Kind(Registry& registry, entt::entity entity) {                                              \
        return eraseOfKind(registry, entity, Archetype::Type::kindBit);                                      \
    }                                                                                                        \
    bool erase##Kind(Document& document, entt::entity entity) {                                              \
        return erase##Kind(registryOf(document), entity);                                                    \
    }

#define QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Kind, kindBit, refuseUsed)                                        \
    QUORIN_DAWN_DEFINE_ENTITY_LIFECYCLE(Kind, kindBit, refuseUsed)                                           \
    bool restore##Kind(Document& document, entt::entity entity) {                                            \
        return restoreArchetype(document, entity, Archetype::Type::kindBit);                                 \
    }                                                                                                        \
    entt::entity add##Kind(Document& document, ArchetypeLevel level) {                                       \
        return add(document, level, &create##Kind, &disable##Kind, &restore##Kind, &erase##Kind);            \
    }

#define QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(Kind, create, activate)                                        \
    QUORIN_DAWN_DEFINE_ENTITY_LIFECYCLE(Kind, Kind, false)                                                   \
    bool restore##Kind(Document& document, entt::entity entity) {                                            \
        return activate(document, entity);                                                                   \
    }                                                                                                        \
    entt::entity add##Kind(Document& document, ArchetypeLevel level, entt::entity parent) {                  \
        const entt::entity entity =                                                                          \
            add(document, level, &create, &disable##Kind, &restore##Kind, &erase##Kind);                     \
        if (entity != entt::null && parent != entt::null) {                                                  \
            static_cast<void>(editParent(document, entity, parent));                                         \
        }                                                                                                    \
        return entity;                                                                                       \
    }

QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(ObjectDefinition, ObjectDefinition, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Environment, Environment, false)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(LightDefinition, LightDefinition, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Camera, Camera, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Material, Material, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Baking, Baking, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(OrthoCamera, OrthoCamera, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(VisibilityConfig, VisibilityConfig, false)
QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(ObjectInstance, createObjectInstance, onObjectInstanceConstructed)
QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(GroupInstance, createGroup, onGroupConstructed)
QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(LightInstance, createLightInstance, onLightInstanceConstructed)

#undef QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE
#undef QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE
#undef QUORIN_DAWN_DEFINE_ENTITY_LIFECYCLE

// Destruction of the kinds without links of their own: the Uri, then the soft deletion.
#define QUORIN_DAWN_DEFINE_PLAIN_DESTROY(Kind)                                                               \
    bool destroy##Kind(Document& document, entt::entity entity) {                                            \
        if (!registryOf(document).valid(entity)) {                                                           \
            return false;                                                                                    \
        }                                                                                                    \
        const bool cleared = clearUriIfSet(document, entity);                                                \
        return softDestroy(document, entity, &disable##Kind, &restore##Kind, &erase##Kind) && cleared;       \
    }

QUORIN_DAWN_DEFINE_PLAIN_DESTROY(Environment)
QUORIN_DAWN_DEFINE_PLAIN_DESTROY(LightDefinition)
QUORIN_DAWN_DEFINE_PLAIN_DESTROY(Camera)
QUORIN_DAWN_DEFINE_PLAIN_DESTROY(Material)
QUORIN_DAWN_DEFINE_PLAIN_DESTROY(Baking)
QUORIN_DAWN_DEFINE_PLAIN_DESTROY(OrthoCamera)
QUORIN_DAWN_DEFINE_PLAIN_DESTROY(VisibilityConfig)

#undef QUORIN_DAWN_DEFINE_PLAIN_DESTROY

bool destroyObjectDefinition(Document& document, entt::entity entity) {
    if (!registryOf(document).valid(entity)) {
        return false;
    }
    bool result = objectDefinitionMesh(document, entity) == entt::null ||
                  editObjectDefinitionMesh(document, entity, entt::null);
    result = (objectDefinitionMaterials(document, entity).empty() ||
              editObjectDefinitionMaterials(document, entity, {})) &&
             result;
    result = clearUriIfSet(document, entity) && result;
    return softDestroy(document, entity, &disableObjectDefinition, &restoreObjectDefinition,
                       &eraseObjectDefinition) &&
           result;
}

bool destroyObjectInstance(Document& document, entt::entity entity) {
    if (!registryOf(document).valid(entity)) {
        return false;
    }
    bool result = objectInstanceDefinition(document, entity) == entt::null ||
                  editObjectInstanceDefinition(document, entity, entt::null);
    result = detachSceneGraphItem(document, entity) && result;
    return softDestroy(document, entity, &disableObjectInstance, &restoreObjectInstance,
                       &eraseObjectInstance) &&
           result;
}

bool destroyLightInstance(Document& document, entt::entity entity) {
    if (!registryOf(document).valid(entity)) {
        return false;
    }
    bool result = lightInstanceDefinition(document, entity) == entt::null ||
                  editLightInstanceDefinition(document, entity, entt::null);
    result = detachSceneGraphItem(document, entity) && result;
    return softDestroy(document, entity, &disableLightInstance, &restoreLightInstance, &eraseLightInstance) &&
           result;
}

bool destroyGroupInstance(Document& document, entt::entity entity) {
    if (!registryOf(document).valid(entity)) {
        return false;
    }
    const bool result = detachSceneGraphItem(document, entity);
    return softDestroy(document, entity, &disableGroupInstance, &restoreGroupInstance, &eraseGroupInstance) &&
           result;
}

} // namespace quorin::dawn
