/*
 * Adds, soft-deletes, restores and erases entities kind by kind, with macros generating most of
 * the functions. Outside the system level an addition pushes a CreateCommand and a destruction a
 * DestroyCommand, both given the kind's disable, restore and erase functions as pointers. At the
 * system level the same functions run at once and leave no history. A destruction first checks
 * that the soft deletion would be accepted, then deselects, unlinks and clears the Uri, and only
 * then deletes. One batch surrounds these steps, so that a single undo takes them all back.
 */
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
#include "document/FallbackCommand.h"
#include "document/Group.h"
#include "document/KindLists.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/SceneGraph.h"
#include "document/SelectCommand.h"
#include "document/SelectionContext.h"
#include "document/Texture.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"
#include "foundation/system/FileNames.h"
#include "foundation/system/KnownFolders.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <vector>

namespace quorin::dawn {
namespace {

using Create = entt::entity (*)(Document&, ArchetypeLevel);
using Change = bool (*)(Document&, entt::entity);
using Contexts = std::initializer_list<SelectionContext>;

// Deselection when done and when undone.
constexpr std::uint8_t kBothWays = 3;
// The two bits that make up kBothWays: 1 | 2 = 3.
constexpr std::uint8_t kOnRedo = 1;
constexpr std::uint8_t kOnUndo = 2;
constexpr auto kConfigurations = static_cast<std::uint64_t>(SelectionContext::VisibilityConfig);

bool hasKind(const Registry& registry, entt::entity entity, Archetype::Type kind) {
    // Validity is tested first, since a destroyed entity has no type to read. The type is a set of
    // flags, so carrying the bit is enough, whatever other bits are set.
    return registry.valid(entity) && foundation::hasAnyFlag(archetypeType(registry, entity), kind);
}

// What the kind's disable function would accept: a destroy that it would refuse is refused before
// anything is recorded.
bool canSoftDelete(const Document& document, entt::entity entity, Archetype::Type kind, bool refuseUsed) {
    const Registry& registry = registryOf(document);
    // A soft-deleted entity is still valid in the registry, so UndeadComponent needs its own test;
    // without it a second destroy would be recorded for the same entity.
    if (!hasKind(registry, entity, kind) || registry.all_of<UndeadComponent>(entity)) {
        return false;
    }
    // An entity without a Counter counts as unused. With a count of 2 the answer is false when
    // refuseUsed is set and true when it is not.
    const auto* counter = registry.try_get<Counter>(entity);
    return !refuseUsed || counter == nullptr || counter->count == 0;
}

bool eraseOfKind(Registry& registry, entt::entity entity, Archetype::Type kind) {
    // UndeadComponent is not tested here, because erasing normally follows a soft deletion: the
    // one in softDestroy, or the undo of a creation that the history then throws away.
    if (!hasKind(registry, entity, kind)) {
        return false;
    }
    // Asked before destroy, after which the components that could answer are gone.
    if (registry.isSaved(entity, false)) {
        registry.setModified(true);
    }
    registry.destroy(entity);
    return true;
}

bool isRecorded(ArchetypeLevel level) {
    return level != ArchetypeLevel::System;
}

void deselect(Document& document, entt::entity entity, Contexts contexts) {
    for (const SelectionContext context : contexts) {
        // The result is dropped, so a context with nothing to deselect does not keep the next one
        // from being handled.
        static_cast<void>(select(document, entity, static_cast<std::uint64_t>(context), kBothWays));
    }
}

entt::entity create(Document& document, ArchetypeLevel level, Create make, Change disable, Change restore,
                    Change erase) {
    // Made directly: with no command there is nothing to undo, and `disable`, `restore` and
    // `erase` stay unused.
    if (!isRecorded(level)) {
        return make(document, level);
    }
    auto command = std::make_unique<CreateCommand>(document, make, disable, restore, erase, level);
    // Taken before the move, which leaves `command` empty and hands ownership to the stack.
    CreateCommand& pushed = *command;
    // The push runs the first redo, and that is where the entity is made. When `make` returns null
    // the redo returns false, the command is not kept, and `pushed` must not be read any more.
    if (!document.commandStack().push(std::move(command))) {
        return entt::null;
    }
    // A kept command stays alive in the history (or the open batch) after the push.
    return pushed.entity();
}

entt::entity add(Document& document, ArchetypeLevel level, Create make, Change disable, Change restore,
                 Change erase, Contexts contexts) {
    // Opened before the creation, so that the creation and the deselections after it form one undo
    // step.
    const foundation::CommandBatch batch(document.commandStack(), isRecorded(level));
    const entt::entity entity = create(document, level, make, disable, restore, erase);
    if (entity != entt::null) {
        deselect(document, entity, contexts);
    }
    return entity;
}

bool softDestroy(Document& document, entt::entity entity, Change disable, Change restore, Change erase) {
    // At the system level the erasure follows at once, but only when `disable` accepted the
    // entity. After a true result the handle no longer names a living entity.
    if (!isRecorded(archetypeLevel(document, entity))) {
        return disable(document, entity) && erase(document, entity);
    }
    return document.commandStack().push(
        std::make_unique<DestroyCommand>(document, entity, disable, restore, erase));
}

// Clears the Uri when there is one; an empty Uri has nothing to clear and is no failure.
bool clearUriIfSet(Document& document, entt::entity entity) {
    return archetypeUri(document, entity).toString().empty() || clearArchetypeUri(document, entity);
}

// A recorded destruction leaves a system-level child alone, since erasing it at once could not
// be undone with the rest; the destruction of a system-level item takes all its children.
bool destroyChild(Document& document, entt::entity parent, entt::entity child) {
    // The list of children mixes objects, lights and groups, so the kind is looked up for each
    // child. The caller has already made sure that the child is valid and not soft-deleted.
    const Archetype::Type type = archetypeType(registryOf(document), child);
    // Of the four pairings of levels only a system-level child under a recorded parent is refused.
    // The false passes through detachSceneGraphItem into the parent's result, but the parent is
    // still soft-deleted.
    if (!isRecorded(archetypeLevel(document, child)) && isRecorded(archetypeLevel(document, parent))) {
        return false;
    }
    if (foundation::hasAnyFlag(type, Archetype::Type::ObjectInstance)) {
        return destroyObjectInstance(document, child);
    }
    if (foundation::hasAnyFlag(type, Archetype::Type::LightInstance)) {
        return destroyLightInstance(document, child);
    }
    // destroyGroupInstance calls detachSceneGraphItem, which comes back here for the group's own
    // children, so nested groups are handled to any depth.
    if (foundation::hasAnyFlag(type, Archetype::Type::GroupInstance)) {
        return destroyGroupInstance(document, child);
    }
    return false;
}

bool clearMaterialTextures(Document& document, entt::entity entity) {
    const MaterialModel model = materialModel(document, entity);
    bool result = true;
    for (const std::uint32_t channel : materialTextureChannels(model)) {
        // An empty channel needs no edit and does not count as a failure.
        if (materialChannelTexture(document, entity, model, channel) != entt::null) {
            // The edit stands left of && so that it runs even after an earlier one failed. With
            // three textures of which the second is refused, the third is still cleared and the
            // result is false.
            result = editMaterialChannelTexture(document, entity, model, channel, entt::null) && result;
        }
    }
    return result;
}

// The mesh that a destroyed definition used goes too when nothing else uses it. A system-level
// mesh is left alone under a recorded destruction: erasing it at once could not be undone with
// the rest.
void destroyFormerMesh(Document& document, entt::entity definition, entt::entity mesh) {
    const Registry& registry = registryOf(document);
    // The caller has already cleared the definition's link, so a count above 0 means another user.
    // A mesh shared by two definitions is down to 1 here and stays; one that only this definition
    // used is at 0 and goes on.
    if (mesh == entt::null || !canSoftDelete(document, mesh, Archetype::Type::Mesh, true) ||
        !registry.all_of<MeshComponent>(mesh)) {
        return;
    }
    if (isRecorded(archetypeLevel(document, definition)) && !isRecorded(archetypeLevel(document, mesh))) {
        return;
    }
    const foundation::CommandBatch batch(document.commandStack(), isRecorded(archetypeLevel(document, mesh)));
    // The result is dropped: whether the mesh goes does not decide whether the definition's
    // destruction succeeded.
    static_cast<void>(destroyMesh(document, mesh));
}

// The camera's name is the user's text: it becomes one safe file name inside the desktop folder.
std::filesystem::path defaultRenderPath(const Document& document, entt::entity camera) {
    // Without a camera the file is Render.png; a camera named Kitchen gives Kitchen.png.
    const std::string name = camera == entt::null ? std::string("Render") : archetypeName(document, camera);
    return std::filesystem::path(foundation::desktopPath()) / (foundation::safeFileName(name, "Render") + ".png");
}

} // namespace

bool clearArchetypeUri(Document& document, entt::entity entity) {
    return editArchetypeUri(document, entity, Uri());
}

bool detachSceneGraphItem(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    // The item leaves its parent first. One that has no parent counts as detached already, without
    // an edit that could return false.
    bool result = parentOf(document, entity) == entt::null || editParent(document, entity, entt::null);
    // A copy and not a reference: each destroyed child runs this same function and leaves its
    // parent, which would change the list under the loop.
    const std::vector<entt::entity> children = registry.get<RelationshipComponent>(entity).children;
    for (const entt::entity child : children) {
        // Children that are gone or soft-deleted are skipped, since their destroy function would
        // refuse them and turn the result false.
        if (registry.valid(child) && !registry.all_of<UndeadComponent>(child)) {
            // The walk is depth first: when group A holds group B and B holds an instance, the
            // instance is soft-deleted first, then B, then A.
            result = destroyChild(document, entity, child) && result;
        }
    }
    // Visibility configurations list hidden entities by handle, so the item is taken out of each
    // living one; otherwise a list would go on naming a deleted entity. The edits fall into the
    // batch of the calling destroy function and are undone with it.
    for (const entt::entity configuration :
         aliveEntitiesOfKinds(document, Archetype::Type::VisibilityConfig)) {
        std::vector<entt::entity> hidden = visibilityConfigHiddenList(document, configuration);
        const auto found = std::find(hidden.begin(), hidden.end(), entity);
        if (found != hidden.end()) {
            hidden.erase(found);
            // A configuration that refuses the edit does not lower the result.
            static_cast<void>(editVisibilityConfigHiddenEntities(document, configuration, hidden));
        }
    }
    return result;
}

// Defines the disable function of a kind and two overloads of its erase function. The commands
// need the overload that takes a Document; the pointer type Change selects it wherever
// &erase##Kind is passed. `refuseUsed` has to agree with what the kind's destroy function gives
// canSoftDelete: were disable the stricter one, the links and the Uri would be cleared before the
// deletion was refused.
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

// Adds the restore function for kinds that restoreArchetype alone brings back. Instances get
// theirs from the next macro, where restoring runs the kind's own `activate` function.
#define QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Kind, kindBit, refuseUsed)                                        \
    QUORIN_DAWN_DEFINE_ENTITY_LIFECYCLE(Kind, kindBit, refuseUsed)                                           \
    bool restore##Kind(Document& document, entt::entity entity) {                                            \
        return restoreArchetype(document, entity, Archetype::Type::kindBit);                                 \
    }

// Instances take a parent when they are added. The batch covers creation, parenting and
// deselection, so one undo takes back all three. A null parent leaves the instance where `make`
// put it, and so does a parent that editParent refuses: the new entity is returned in either case.
// They pass false for `refuseUsed`, so a count never blocks their deletion.
#define QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(Kind, make, activate)                                          \
    QUORIN_DAWN_DEFINE_ENTITY_LIFECYCLE(Kind, Kind, false)                                                   \
    bool restore##Kind(Document& document, entt::entity entity) {                                            \
        return activate(document, entity);                                                                   \
    }                                                                                                        \
    entt::entity add##Kind(Document& document, ArchetypeLevel level, entt::entity parent) {                  \
        const foundation::CommandBatch batch(document.commandStack(), isRecorded(level));                    \
        const entt::entity entity =                                                                          \
            create(document, level, &make, &disable##Kind, &restore##Kind, &erase##Kind);                    \
        if (entity == entt::null) {                                                                          \
            return entity;                                                                                   \
        }                                                                                                    \
        if (parent != entt::null) {                                                                          \
            static_cast<void>(editParent(document, entity, parent));                                         \
        }                                                                                                    \
        deselect(document, entity, {SelectionContext::SceneGraph});                                          \
        return entity;                                                                                       \
    }

// Environment and VisibilityConfig pass false and can be soft-deleted while something uses them;
// the other asset kinds are refused until their count is 0.
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(ObjectDefinition, ObjectDefinition, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Environment, Environment, false)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(LightDefinition, LightDefinition, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Camera, Camera, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Material, Material, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Mesh, Mesh, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Texture, Texture, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Baking, Baking, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(Render, Render, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(OrthoCamera, OrthoCamera, true)
QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE(VisibilityConfig, VisibilityConfig, false)
QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(ObjectInstance, createObjectInstance, onObjectInstanceConstructed)
QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(GroupInstance, createGroup, onGroupConstructed)
QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE(LightInstance, createLightInstance, onLightInstanceConstructed)

#undef QUORIN_DAWN_DEFINE_INSTANCE_LIFECYCLE
#undef QUORIN_DAWN_DEFINE_ASSET_LIFECYCLE
#undef QUORIN_DAWN_DEFINE_ENTITY_LIFECYCLE

// The add functions of the asset kinds, with the selection contexts each deselects in.
#define QUORIN_DAWN_DEFINE_ADD(Kind, ...)                                                                    \
    entt::entity add##Kind(Document& document, ArchetypeLevel level) {                                       \
        return add(document, level, &create##Kind, &disable##Kind, &restore##Kind, &erase##Kind,             \
                   {__VA_ARGS__});                                                                           \
    }

QUORIN_DAWN_DEFINE_ADD(ObjectDefinition, SelectionContext::AssetManager)
QUORIN_DAWN_DEFINE_ADD(Environment, SelectionContext::Environment)
QUORIN_DAWN_DEFINE_ADD(LightDefinition, SelectionContext::AssetManager)
QUORIN_DAWN_DEFINE_ADD(Camera, SelectionContext::AssetManager, SelectionContext::Camera)
QUORIN_DAWN_DEFINE_ADD(Material, SelectionContext::AssetManager, SelectionContext::SceneGraph)
QUORIN_DAWN_DEFINE_ADD(Mesh, SelectionContext::AssetManager)
QUORIN_DAWN_DEFINE_ADD(Texture, SelectionContext::AssetManager)
QUORIN_DAWN_DEFINE_ADD(Baking, SelectionContext::AssetManager, SelectionContext::View)
QUORIN_DAWN_DEFINE_ADD(OrthoCamera, SelectionContext::AssetManager)

#undef QUORIN_DAWN_DEFINE_ADD

entt::entity addVisibilityConfig(Document& document, ArchetypeLevel level) {
    // The batch joins the creation with the fallback command that follows it, in place of the
    // deselection that the other add functions do.
    const foundation::CommandBatch batch(document.commandStack(), isRecorded(level));
    const entt::entity entity = create(document, level, &createVisibilityConfig, &disableVisibilityConfig,
                                       &restoreVisibilityConfig, &eraseVisibilityConfig);
    if (entity != entt::null) {
        // The fallback works on undo, because undoing the creation is what makes this
        // configuration go away. destroyVisibilityConfig pushes the same command with kOnRedo,
        // since there the configuration goes when the command is done.
        static_cast<void>(pushFallbackCommand(document, entity, kConfigurations, kConfigurations, kOnUndo));
    }
    return entity;
}

// Everything that may fail (the desktop folder may be missing) is worked out before the render
// is created, so that a failure leaves no half-built render in the history.
entt::entity addRender(Document& document, ArchetypeLevel level) {
    // Passing entt::null as the entity to leave out excludes none, so this is the first camera, or
    // null when the document has none.
    const entt::entity camera = firstOtherEntityOfKinds(document, Archetype::Type::Camera, entt::null);
    const std::filesystem::path output = defaultRenderPath(document, camera);
    // Encloses the batch that `add` opens as well as the edits below, so a single undo removes the
    // render with all its settings.
    const foundation::CommandBatch batch(document.commandStack(), isRecorded(level));
    const entt::entity entity = add(document, level, &createRender, &disableRender, &restoreRender,
                                    &eraseRender, {SelectionContext::View});
    if (entity == entt::null) {
        return entity;
    }
    // This and the configuration below may be null too, in a document that has none; the render
    // then stays without that link.
    const entt::entity environment =
        firstOtherEntityOfKinds(document, Archetype::Type::Environment, entt::null);
    const entt::entity configuration =
        firstOtherEntityOfKinds(document, Archetype::Type::VisibilityConfig, entt::null);
    // From here on the render exists and the results are dropped: an edit that returns false does
    // not stop the ones after it, and the caller still gets the entity.
    static_cast<void>(editRenderCamera(document, entity, camera));
    static_cast<void>(editRenderEnvironment(document, entity, environment));
    static_cast<void>(editRenderVisibilityConfig(document, entity, configuration));
    static_cast<void>(editRenderQivon(document, entity, false));
    static_cast<void>(editRenderType(document, entity, RenderType::Perspective));
    static_cast<void>(editRenderRaytraced(document, entity, false));
    static_cast<void>(editRenderHeight(document, entity, 1080));
    static_cast<void>(editRenderPath(document, entity, output));
    return entity;
}

// Destruction: the selection, the kind's own unlinking, the Uri, then the soft deletion; all in
// one batch outside the system level. `unlink` returns whether its unlinking succeeded.
#define QUORIN_DAWN_DEFINE_DESTROY(Kind, refuseUsed, deselection, unlink)                                    \
    bool destroy##Kind(Document& document, entt::entity entity) {                                            \
        if (!canSoftDelete(document, entity, Archetype::Type::Kind, refuseUsed)) {                           \
            return false;                                                                                    \
        }                                                                                                    \
        const foundation::CommandBatch batch(document.commandStack(),                                        \
                                             isRecorded(archetypeLevel(document, entity)));                  \
        deselection;                                                                                         \
        bool result = unlink;                                                                                \
        result = clearUriIfSet(document, entity) && result;                                                  \
        return softDestroy(document, entity, &disable##Kind, &restore##Kind, &erase##Kind) && result;        \
    }

// The third argument is run as a statement; its commas are protected by the parentheses of the
// call, which braces alone would not do for a macro. The last argument is true for kinds with no
// links of their own to clear. The second has the same value as in the lifecycle list above, so
// what passes the check here is not refused later by disable.
QUORIN_DAWN_DEFINE_DESTROY(Environment, false, deselect(document, entity, {SelectionContext::Environment}),
                           true)
QUORIN_DAWN_DEFINE_DESTROY(LightDefinition, true,
                           deselect(document, entity, {SelectionContext::AssetManager}), true)
QUORIN_DAWN_DEFINE_DESTROY(Camera, true,
                           deselect(document, entity,
                                    {SelectionContext::AssetManager, SelectionContext::Camera}),
                           true)
// A material is shown in the scene graph too: it leaves both selections.
QUORIN_DAWN_DEFINE_DESTROY(Material, true,
                           deselect(document, entity,
                                    {SelectionContext::AssetManager, SelectionContext::SceneGraph}),
                           clearMaterialTextures(document, entity))
QUORIN_DAWN_DEFINE_DESTROY(Mesh, true, deselect(document, entity, {SelectionContext::AssetManager}), true)
QUORIN_DAWN_DEFINE_DESTROY(Texture, true, deselect(document, entity, {SelectionContext::AssetManager}), true)
QUORIN_DAWN_DEFINE_DESTROY(
    Baking, true, deselect(document, entity, {SelectionContext::AssetManager, SelectionContext::View}), true)
QUORIN_DAWN_DEFINE_DESTROY(OrthoCamera, true, deselect(document, entity, {SelectionContext::AssetManager}),
                           true)
QUORIN_DAWN_DEFINE_DESTROY(VisibilityConfig, false,
                           static_cast<void>(pushFallbackCommand(document, entity, kConfigurations,
                                                                 kConfigurations, kOnRedo)),
                           true)

bool destroyObjectDefinition(Document& document, entt::entity entity) {
    // While something still uses the definition, this returns before the selection, the links or
    // the history are touched.
    if (!canSoftDelete(document, entity, Archetype::Type::ObjectDefinition, true)) {
        return false;
    }
    const foundation::CommandBatch batch(document.commandStack(),
                                         isRecorded(archetypeLevel(document, entity)));
    deselect(document, entity, {SelectionContext::AssetManager});
    // Noted before the link is cleared, because destroyFormerMesh needs the handle afterwards.
    const entt::entity mesh = objectDefinitionMesh(document, entity);
    bool result = mesh == entt::null || editObjectDefinitionMesh(document, entity, entt::null);
    // Has to follow the clearing of the link: until then the definition itself counts as a user,
    // and the mesh would be kept.
    destroyFormerMesh(document, entity, mesh);
    // The materials are only unlinked, not destroyed as the mesh may be; CleanProject::purgeEntity
    // is what follows them further. An empty list needs no edit and counts as success.
    result = (objectDefinitionMaterials(document, entity).empty() ||
              editObjectDefinitionMaterials(document, entity, {})) &&
             result;
    result = clearUriIfSet(document, entity) && result;
    // softDestroy stands left of && so that the definition goes even when an unlinking step
    // failed, while the caller still gets false. A system-level definition is erased by this call,
    // so nothing may use `entity` after it.
    return softDestroy(document, entity, &disableObjectDefinition, &restoreObjectDefinition,
                       &eraseObjectDefinition) &&
           result;
}

bool destroyRender(Document& document, entt::entity entity) {
    if (!canSoftDelete(document, entity, Archetype::Type::Render, true)) {
        return false;
    }
    const foundation::CommandBatch batch(document.commandStack(),
                                         isRecorded(archetypeLevel(document, entity)));
    deselect(document, entity, {SelectionContext::View});
    // A link that is not set counts as cleared. A render with a camera and a configuration but no
    // environment makes two edits, and the result is true when both succeed.
    bool result =
        renderCamera(document, entity) == entt::null || editRenderCamera(document, entity, entt::null);
    // The edit comes before && result here and below, so one refused link does not keep the others
    // from being cleared.
    result = (renderEnvironment(document, entity) == entt::null ||
              editRenderEnvironment(document, entity, entt::null)) &&
             result;
    result = (renderVisibilityConfig(document, entity) == entt::null ||
              editRenderVisibilityConfig(document, entity, entt::null)) &&
             result;
    result = clearUriIfSet(document, entity) && result;
    return softDestroy(document, entity, &disableRender, &restoreRender, &eraseRender) && result;
}

bool destroyObjectInstance(Document& document, entt::entity entity) {
    // Passes false, as the instance macro does for disable: an instance may be deleted whatever
    // its count.
    if (!canSoftDelete(document, entity, Archetype::Type::ObjectInstance, false)) {
        return false;
    }
    const foundation::CommandBatch batch(document.commandStack(),
                                         isRecorded(archetypeLevel(document, entity)));
    deselect(document, entity, {SelectionContext::SceneGraph});
    // Releases the definition, so that a deleted instance does not keep it in use. The definition
    // itself stays, even when this was its last instance.
    bool result = objectInstanceDefinition(document, entity) == entt::null ||
                  editObjectInstanceDefinition(document, entity, entt::null);
    // Destroys the children before the instance itself, and runs even if the definition could not
    // be released.
    result = detachSceneGraphItem(document, entity) && result;
    return softDestroy(document, entity, &disableObjectInstance, &restoreObjectInstance,
                       &eraseObjectInstance) &&
           result;
}

bool destroyLightInstance(Document& document, entt::entity entity) {
    if (!canSoftDelete(document, entity, Archetype::Type::LightInstance, false)) {
        return false;
    }
    const foundation::CommandBatch batch(document.commandStack(),
                                         isRecorded(archetypeLevel(document, entity)));
    deselect(document, entity, {SelectionContext::SceneGraph});
    // The light definition is released but not destroyed, so it remains available to other
    // instances.
    bool result = lightInstanceDefinition(document, entity) == entt::null ||
                  editLightInstanceDefinition(document, entity, entt::null);
    // Lights are scene graph items like objects: this takes them out of their parent and the
    // hidden lists, and destroys their children.
    result = detachSceneGraphItem(document, entity) && result;
    return softDestroy(document, entity, &disableLightInstance, &restoreLightInstance, &eraseLightInstance) &&
           result;
}

bool destroyGroupInstance(Document& document, entt::entity entity) {
    if (!canSoftDelete(document, entity, Archetype::Type::GroupInstance, false)) {
        return false;
    }
    const foundation::CommandBatch batch(document.commandStack(),
                                         isRecorded(archetypeLevel(document, entity)));
    deselect(document, entity, {SelectionContext::SceneGraph});
    // A group has no definition to release, so detaching is its whole unlinking. What it contains
    // goes with it, as far as destroyChild allows; an empty group just leaves its parent and the
    // hidden lists.
    const bool result = detachSceneGraphItem(document, entity);
    // Last, because detaching still reads the group's relationships, which a system-level group
    // loses when it is erased here.
    return softDestroy(document, entity, &disableGroupInstance, &restoreGroupInstance, &eraseGroupInstance) &&
           result;
}

} // namespace quorin::dawn
