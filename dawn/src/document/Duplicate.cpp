/*
 * Copies a document entity by creating a new entity of the same kind and then writing the source's
 * properties into it, one undoable edit at a time. Each function that creates a copy opens a batch
 * first, so the creation and the edits after it undo together, and it returns entt::null when
 * creation fails. Scene items recurse: an instance function calls duplicateSceneGraphItemContents,
 * which calls the instance functions again for the children, with the new copy as their parent.
 * canDuplicateChildren walks the same tree without changing it, so a caller can refuse a subtree
 * that could not be copied whole.
 */
#include "document/Duplicate.h"

#include "api/Archetype.h"
#include "document/ArchetypeType.h"
#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/CreateCommand.h"
#include "document/CreateDestroy.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/FallbackCommand.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/Render.h"
#include "document/SceneGraph.h"
#include "document/Script.h"
#include "document/SelectCommand.h"
#include "document/SelectionContext.h"
#include "document/TextureSettings.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "foundation/command/CommandBatch.h"
#include "foundation/command/CommandStack.h"

#include <memory>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// Converted once here because pushFallbackCommand takes selection contexts as plain 64-bit
// integers, and the same value is passed for two of its arguments.
constexpr auto kDuplicateConfigurations = static_cast<std::uint64_t>(SelectionContext::VisibilityConfig);
constexpr std::uint8_t kDuplicateOnUndo = 2;

// True for the levels whose changes go on the command stack. The answer has to agree with
// applyEdit, which writes system-level entities directly; with a different rule here a batch could
// be recorded around edits that never reach the stack.
bool isRecordedLevel(ArchetypeLevel level) {
    return level != ArchetypeLevel::System;
}

// Every duplication is one history entry outside the system level.
class DuplicationBatch {
public:
    // The batch opens here and ends with this object's lifetime, on early returns too. It must be
    // a named local: a temporary would be destroyed at the end of its own statement, before the
    // creation and edits it has to hold together.
    DuplicationBatch(Document& document, ArchetypeLevel level)
        : m_batch(document.commandStack(), isRecordedLevel(level)) {}

private:
    foundation::CommandBatch m_batch;
};

} // namespace

// The suffix is appended to whatever the source is called: "Lamp" gives "Lamp-copy", and
// duplicating that one gives "Lamp-copy-copy". No search for a free name happens here.
void copyName(Document& document, entt::entity source, entt::entity target) {
    const std::string name = archetypeName(document, source) + "-copy";
    static_cast<void>(editName(document, target, name));
}

void copyNameUriAndThumbnail(Document& document, entt::entity source, entt::entity target) {
    copyName(document, source, target);
    // The Uri and the thumbnail are held in locals of their own, so the edits do not depend on
    // anything in the source's storage staying in place while the target is written.
    const Uri uri = archetypeUri(document, source);
    static_cast<void>(editArchetypeUri(document, target, uri));
    const ThumbnailImpl thumbnail(archetypeThumbnail(document, source));
    static_cast<void>(editThumbnail(document, target, thumbnail));
}

// The batch is opened before addCamera, so that creation and edits share one history entry. The
// copy is at `level`, and it is the copy's level that makes the edits below record themselves or
// write directly; the source's level plays no part.
entt::entity duplicateCamera(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addCamera(document, level);
    // With no entity to fill, the function stops before any edit, and the caller has to test the
    // result for entt::null.
    if (copy == entt::null) {
        return copy;
    }
    // Results of the edits are dropped from here on: a refused edit does not abort the
    // duplication, it leaves that property as the creation set it.
    copyNameUriAndThumbnail(document, source, copy);
    const TargetedTransform transform = targetedTransformOf(document, source);
    static_cast<void>(editTargetedTransform(document, copy, transform));
    static_cast<void>(editFov(document, copy, fov(document, source)));
    static_cast<void>(editExposureCorrection(document, copy, exposureCorrection(document, source)));
    static_cast<void>(editCameraFlag(document, copy, cameraFlag(document, source)));
    static_cast<void>(editCameraRatio(document, copy, cameraRatio(document, source)));
    // Last: a locked camera takes no further edit.
    static_cast<void>(editLocked(document, copy, isLocked(document, source)));
    return copy;
}

// Every baking setting is carried over by its own getter and edit pair. A setting missing from
// this list would silently keep the value addBaking gave it, so a new setting needs a line here as
// well.
entt::entity duplicateBaking(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addBaking(document, level);
    if (copy == entt::null) {
        return copy;
    }
    copyNameUriAndThumbnail(document, source, copy);
    // The getter reads the source and the edit writes the copy; swapping the two entities would
    // still compile and would change the source instead.
    static_cast<void>(editBakingFilteringPositionsSpacing(document, copy,
                                                          bakingFilteringPositionsSpacing(document, source)));
    static_cast<void>(editBakingCacheSamplesCount(document, copy, bakingCacheSamplesCount(document, source)));
    static_cast<void>(
        editBakingCacheLightsSamplingRate(document, copy, bakingCacheLightsSamplingRate(document, source)));
    static_cast<void>(
        editBakingCacheHemiSamplingRate(document, copy, bakingCacheHemiSamplingRate(document, source)));
    static_cast<void>(
        editBakingCacheInterpSamplesCount(document, copy, bakingCacheInterpSamplesCount(document, source)));
    static_cast<void>(
        editBakingEstimatorSamplingRate(document, copy, bakingEstimatorSamplingRate(document, source)));
    static_cast<void>(editBakingEstimatorInterpSamplesCount(
        document, copy, bakingEstimatorInterpSamplesCount(document, source)));
    static_cast<void>(
        editBakingCacheMergeBorderShrink(document, copy, bakingCacheMergeBorderShrink(document, source)));
    return copy;
}

// Beyond the common properties an environment has its heliodon and its script.
entt::entity duplicateEnvironment(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addEnvironment(document, level);
    if (copy == entt::null) {
        return copy;
    }
    copyNameUriAndThumbnail(document, source, copy);
    // Reads mode, date, time and sun position from the source and pushes one edit for each of
    // them. They join the batch opened above, which is what turns them into a single undo step.
    editHeliodon(document, source, copy);
    static_cast<void>(copyScript(document, source, copy));
    return copy;
}

// The light type is not copied by editLightDefinitionType, because choosing a type sets that
// type's own cone angle. Copying the angle keeps a custom value: a light opened to 37 degrees gets
// a copy at 37 degrees, whatever the default of its type is.
entt::entity duplicateLightDefinition(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addLightDefinition(document, level);
    if (copy == entt::null) {
        return copy;
    }
    copyNameUriAndThumbnail(document, source, copy);
    static_cast<void>(editLightDefinitionEnabled(document, copy, lightDefinitionEnabled(document, source)));
    const glm::vec3 color = lightDefinitionColor(document, source);
    static_cast<void>(editLightDefinitionColor(document, copy, color));
    static_cast<void>(
        editLightDefinitionIntensity(document, copy, lightDefinitionIntensity(document, source)));
    // The type follows from the cone angle.
    static_cast<void>(editLightDefinitionAngle(document, copy, lightDefinitionAngle(document, source)));
    static_cast<void>(editLightDefinitionFalloff(document, copy, lightDefinitionFalloff(document, source)));
    return copy;
}

// Copies a material in layers: the model, then the visibility fields, then the channels the model
// has, then the texture placement and the script.
entt::entity duplicateMaterial(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addMaterial(document, level);
    if (copy == entt::null) {
        return copy;
    }
    copyNameUriAndThumbnail(document, source, copy);
    // The model first: switching models resets the channels, the texture settings and the script.
    const MaterialModel model = materialModel(document, source);
    static_cast<void>(editMaterialModel(document, copy, model));
    // Fields are addressed by index, from 0 up to but not including kMaterialVisibilityFields.
    for (int field = 0; field < kMaterialVisibilityFields; ++field) {
        static_cast<void>(
            editMaterialVisibility(document, copy, field, materialVisibility(document, source, field)));
    }
    // The channel list comes from the source's model, which the copy has by now too, so one
    // channel number is used both to read the source and to write the copy. The three loops below
    // work the same way for colors, values and textures; a channel may be in several lists, and
    // each kind is copied by its own loop.
    for (const std::uint32_t channel : materialVisibilityChannels(model)) {
        static_cast<void>(editMaterialChannelVisibility(
            document, copy, model, channel, materialChannelVisibility(document, source, model, channel)));
    }
    for (const std::uint32_t channel : materialColorChannels(model)) {
        static_cast<void>(editMaterialChannelColor(document, copy, model, channel,
                                                   materialChannelColor(document, source, model, channel)));
    }
    for (const std::uint32_t channel : materialValueChannels(model)) {
        static_cast<void>(editMaterialChannelValue(document, copy, model, channel,
                                                   materialChannelValue(document, source, model, channel)));
    }
    for (const std::uint32_t channel : materialTextureChannels(model)) {
        static_cast<void>(editMaterialChannelTexture(
            document, copy, model, channel, materialChannelTexture(document, source, model, channel)));
    }
    // All four texture settings are read before the first of them is written.
    const glm::vec2 offset = textureOffset(document, source);
    const glm::vec3 rotation = textureRotation(document, source);
    const glm::vec2 scale = textureScale(document, source);
    const glm::bvec2 wrap = textureWrap(document, source);
    static_cast<void>(editTextureOffset(document, copy, offset));
    static_cast<void>(editTextureRotation(document, copy, rotation));
    static_cast<void>(editTextureScale(document, copy, scale));
    static_cast<void>(editTextureWrap(document, copy, wrap));
    static_cast<void>(copyScript(document, source, copy));
    return copy;
}

// The mesh and the materials are copied as entity ids. The new definition therefore shares them
// with the source, and editing a shared material shows on both; a separate material has to be
// duplicated on its own and assigned afterwards.
entt::entity duplicateObjectDefinition(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addObjectDefinition(document, level);
    if (copy == entt::null) {
        return copy;
    }
    copyNameUriAndThumbnail(document, source, copy);
    static_cast<void>(editObjectDefinitionMesh(document, copy, objectDefinitionMesh(document, source)));
    static_cast<void>(
        editObjectDefinitionMaterials(document, copy, objectDefinitionMaterials(document, source)));
    // The slot names are a list of strings and are copied by value, unlike the mesh and materials,
    // which stay shared.
    const std::vector<std::string> slots = objectDefinitionMaterialSlots(document, source);
    static_cast<void>(editObjectDefinitionMaterialSlots(document, copy, slots));
    return copy;
}

// The copy is made and deselected as a new render is, without the links and settings that
// addRender gives a new render: the source's are copied instead, all but the output file, which
// gets a numbered name of its own.
entt::entity duplicateRender(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    entt::entity copy = entt::null;
    // Outside the system level the creation itself has to be a command, so that undoing the batch
    // also takes the render away.
    if (isRecordedLevel(level)) {
        const CreateCommand::Change erase = &eraseRender;
        auto command = std::make_unique<CreateCommand>(document, &createRender, &disableRender,
                                                       &restoreRender, erase, level);
        // The reference is taken before the unique_ptr is moved from, since `command` is null
        // afterwards while the object itself stays where it is.
        CreateCommand& pushed = *command;
        // After a refused push the command may already be gone with its owner, so `pushed` must
        // not be touched on this path.
        if (!document.commandStack().push(std::move(command))) {
            return entt::null;
        }
        // Read only after the push, because it is the push that runs the creation and gives the
        // command its entity.
        copy = pushed.entity();
    } else {
        // A system-level render is created directly and leaves nothing on the stack.
        copy = createRender(document, level);
    }
    static_cast<void>(select(document, copy, static_cast<std::uint64_t>(SelectionContext::View), 3));
    copyNameUriAndThumbnail(document, source, copy);
    // Visibility configuration, camera and environment are references by entity id: the copy
    // renders with the same ones as the source, and a later change to that camera affects both
    // renders.
    static_cast<void>(editRenderVisibilityConfig(document, copy, renderVisibilityConfig(document, source)));
    static_cast<void>(editRenderCamera(document, copy, renderCamera(document, source)));
    static_cast<void>(editRenderEnvironment(document, copy, renderEnvironment(document, source)));
    static_cast<void>(editRenderQuality(document, copy, renderQuality(document, source)));
    static_cast<void>(editRenderType(document, copy, renderType(document, source)));
    static_cast<void>(editRenderQivon(document, copy, isQivonRender(document, source)));
    static_cast<void>(editRenderRaytraced(document, copy, isRaytracedRender(document, source)));
    static_cast<void>(editRenderSize(document, copy, renderSize(document, source)));
    // The copy's image goes into a file of its own: with the source's path one batch would write
    // both renders into one file.
    const std::filesystem::path path =
        freeRenderOutputPath(document, renderOutputPath(document, source), copy);
    // Set through an edit like the other properties, so the path belongs to the same history entry
    // as the render it was chosen for.
    static_cast<void>(editRenderPath(document, copy, path));
    return copy;
}

// Placement is copied in the same way as for a perspective camera, by the whole targeted
// transform; the view volume then comes from the size and the clip range, in place of a field of
// view.
entt::entity duplicateOrthoCamera(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addOrthoCamera(document, level);
    if (copy == entt::null) {
        return copy;
    }
    copyNameUriAndThumbnail(document, source, copy);
    const TargetedTransform transform = targetedTransformOf(document, source);
    static_cast<void>(editTargetedTransform(document, copy, transform));
    static_cast<void>(editOrthoCameraSize(document, copy, orthoCameraSize(document, source)));
    static_cast<void>(editOrthoCameraClipRange(document, copy, orthoCameraClipRange(document, source)));
    return copy;
}

entt::entity duplicateVisibilityConfig(Document& document, entt::entity source, ArchetypeLevel level) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addVisibilityConfig(document, level);
    if (copy == entt::null) {
        return copy;
    }
    copyNameUriAndThumbnail(document, source, copy);
    // The list holds entity ids, so the copy hides the very same entities as the source. It is a
    // separate list: hiding one more item in the copy leaves the source's list alone.
    const std::vector<entt::entity> hidden = visibilityConfigHiddenList(document, source);
    static_cast<void>(editVisibilityConfigHiddenEntities(document, copy, hidden));
    // Names the source, not the copy, and is pushed while the batch is still open, so it belongs
    // to the same history entry as the new configuration.
    static_cast<void>(pushFallbackCommand(document, source, kDuplicateConfigurations,
                                          kDuplicateConfigurations, kDuplicateOnUndo));
    return copy;
}

// Fills a scene item's copy and then its subtree, depth first. For a group G holding an object A
// and a group H with a light L, the copies are made in the order G, A, H, L, each one created
// under its parent's copy. Every level passes through copyName, so "Leg" inside "Table" becomes
// "Leg-copy" inside "Table-copy".
void duplicateSceneGraphItemContents(Document& document, entt::entity source, ArchetypeLevel level,
                                     entt::entity copy) {
    copyName(document, source, copy);
    // These are the values relative to the parent. A child thus keeps its place within the copied
    // parent, while a top item duplicated under another parent takes the same offsets relative to
    // that one.
    const glm::vec3 position = transformPosition(document, source);
    const glm::vec3 rotation = transformRotation(document, source);
    const glm::vec3 scale = transformScale(document, source);
    static_cast<void>(editPosition(document, copy, position));
    static_cast<void>(editRotation(document, copy, rotation));
    static_cast<void>(editScale(document, copy, scale));
    static_cast<void>(copyScript(document, source, copy));

    // `source` must have a RelationshipComponent, since get, unlike try_get, does not allow for a
    // missing one.
    const Registry& registry = registryOf(document);
    // A copy: duplicating a child changes the storages the list lives in.
    const std::vector<entt::entity> children = registry.get<RelationshipComponent>(source).children;
    for (const entt::entity child : children) {
        // Validity is tested first because a component may be asked for only on a live entity.
        // Stale ids and children marked undead get no copy, and the loop goes on with their
        // siblings.
        if (!registry.valid(child) || registry.all_of<UndeadComponent>(child)) {
            continue;
        }
        // A child of any other type is passed over without notice. canDuplicateChildren answers
        // false for such a tree, so asking it first is what guards against a partial copy.
        const Archetype::Type type = archetypeType(registry, child);
        if (type == Archetype::Type::ObjectInstance) {
            static_cast<void>(duplicateObjectInstance(document, child, level, copy));
        } else if (type == Archetype::Type::GroupInstance) {
            static_cast<void>(duplicateGroupInstance(document, child, level, copy));
        } else if (type == Archetype::Type::LightInstance) {
            static_cast<void>(duplicateLightInstance(document, child, level, copy));
        }
    }
}

// Runs once for the item the caller picked and once for each object found below it. In the
// recursion `parent` is the copy just made one level up, not the source's own parent.
entt::entity duplicateObjectInstance(Document& document, entt::entity source, ArchetypeLevel level,
                                     entt::entity parent) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addObjectInstance(document, level, parent);
    if (copy == entt::null) {
        return copy;
    }
    duplicateSceneGraphItemContents(document, source, level, copy);
    // Only the id of the definition is copied: both instances show the same object definition, and
    // changing that definition changes both.
    static_cast<void>(
        editObjectInstanceDefinition(document, copy, objectInstanceDefinition(document, source)));
    return copy;
}

// A group has no definition, so its name, transform, script and children are all there is to copy.
entt::entity duplicateGroupInstance(Document& document, entt::entity source, ArchetypeLevel level,
                                    entt::entity parent) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addGroupInstance(document, level, parent);
    if (copy == entt::null) {
        return copy;
    }
    duplicateSceneGraphItemContents(document, source, level, copy);
    return copy;
}

entt::entity duplicateLightInstance(Document& document, entt::entity source, ArchetypeLevel level,
                                    entt::entity parent) {
    const DuplicationBatch batch(document, level);
    const entt::entity copy = addLightInstance(document, level, parent);
    if (copy == entt::null) {
        return copy;
    }
    duplicateSceneGraphItemContents(document, source, level, copy);
    // The light definition is shared by id; the target distance belongs to the instance and is
    // copied as a value.
    static_cast<void>(editLightInstanceDefinition(document, copy, lightInstanceDefinition(document, source)));
    static_cast<void>(
        editLightInstanceTargetDistance(document, copy, lightInstanceTargetDistance(document, source)));
    return copy;
}

// Looks at the children only; the level and type of `entity` itself are for the caller to check. A
// single unsuitable descendant makes the whole answer false: a group holding a group that holds a
// camera fails at the inner group, and so at the outer one.
bool canDuplicateChildren(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    // `entity` has to be valid, but it may lack the component, in which case it has no children to
    // object to.
    const auto* relationship = registry.try_get<RelationshipComponent>(entity);
    if (relationship == nullptr) {
        return true;
    }
    for (const entt::entity child : relationship->children) {
        // The validity test comes first, so that the level is never read from a stale id. Such an
        // id gives false here, whereas the copying loop skips it.
        if (!registry.valid(child) || archetypeLevel(document, child) == ArchetypeLevel::System) {
            return false;
        }
        const Archetype::Type type = archetypeType(registry, child);
        const bool isInstance = type == Archetype::Type::ObjectInstance ||
                                type == Archetype::Type::GroupInstance ||
                                type == Archetype::Type::LightInstance;
        // The type test stops the recursion from entering anything but an instance.
        if (!isInstance || !canDuplicateChildren(document, child)) {
            return false;
        }
    }
    return true;
}

} // namespace quorin::dawn
