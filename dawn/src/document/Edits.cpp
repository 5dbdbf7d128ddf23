/*
 * Gives each editable property a function that changes it with undo. Most of them hand applyEdit a
 * getter and a setter, and applyEdit refuses dead entities, writes system-level ones directly and
 * otherwise pushes a command holding the old and new values. Light type, material model, parent
 * and the material of a single slot need more than one old value or an extra argument, so they
 * repeat those checks themselves and push a command class of their own. The returned flag tells
 * whether the change was applied.
 */
#include "document/Edits.h"

#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/EditCommand.h"
#include "document/Heliodon.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/MaterialModelEditCommand.h"
#include "document/Mesh.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/ParentEditCommand.h"
#include "document/Render.h"
#include "document/SceneGraph.h"
#include "document/TextureSettings.h"
#include "document/VisibilityConfig.h"
#include "document/components/Components.h"
#include "document/observers/EntityObservers.h"

#include <memory>

namespace quorin::dawn {
namespace {

// Choosing a light's type sets its cone angle to that type's; undoing the choice gives the light
// back the exact angle it had, not the default angle of its former type.
class LightTypeEditCommand final : public foundation::Command {
public:
    // Captures the light's present type and angle, so the command has to be built before the type
    // is changed. The light must be valid and have its definition data, which
    // editLightDefinitionType checks first.
    LightTypeEditCommand(Document& document, entt::entity entity, LightType type)
        : m_entity(entity), m_document(&document), m_newType(type),
          m_oldType(lightDefinitionType(document, entity)),
          m_oldAngle(lightDefinitionAngle(document, entity)) {}

    // The setter's result is passed on, so a refused type is reported to whoever runs the command.
    bool redo() override { return setLightDefinitionType(*m_document, m_entity, m_newType); }

    void undo() override {
        // Observers are told the old type explicitly here, since the line below restores the light
        // by its angle and not by its type.
        m_document->notify<LightDefinitionObserver>(&LightDefinitionObserver::lightTypeChanged, m_entity,
                                                    m_oldType);
        // Writing the angle is what brings the light back: a cone of 37 degrees returns as 37,
        // where setting the old type would give that type's own angle.
        static_cast<void>(setLightDefinitionAngle(*m_document, m_entity, m_oldAngle));
    }

    // Joins successive type choices for one light. The cast is unchecked, so `newer` must be a
    // LightTypeEditCommand.
    bool merge(foundation::Command& newer) override {
        auto& other = static_cast<LightTypeEditCommand&>(newer);
        if (other.m_document != m_document || other.m_entity != m_entity) {
            return false;
        }
        // Only the new type is taken over. After two merged choices on a light that started at 37
        // degrees, redo sets the second type and a single undo still returns to 37.
        m_newType = other.m_newType;
        return true;
    }

private:
    entt::entity m_entity;
    // Not owned; the document has to outlive its commands.
    Document* m_document;
    LightType m_newType;
    // Needed only for telling the observers on undo.
    LightType m_oldType;
    float m_oldAngle;
};

} // namespace

// Renames pushed within the merge window become one step: going from "Box" through "L" and "La" to
// "Lamp" leaves one command with "Box" as old and "Lamp" as new value.
bool editName(Document& document, entt::entity entity, const std::string& name) {
    return applyEdit<std::string>(document, entity, name, &archetypeName, &setArchetypeName);
}

// Locking is recorded like any other property, so undo writes the former state back through
// setLocked.
bool editLocked(Document& document, entt::entity entity, bool locked) {
    return applyEdit<bool>(document, entity, locked, &isLocked, &setLocked);
}

bool editArchetypeUri(Document& document, entt::entity entity, const Uri& uri) {
    return applyEdit<Uri>(document, entity, uri, &archetypeUri, &setArchetypeUri);
}

bool editThumbnail(Document& document, entt::entity entity, const ThumbnailImpl& thumbnail) {
    // Builds a thumbnail of its own from the current one, so the command keeps the old picture
    // after the entity has received another.
    const auto current = [](const Document& owner, entt::entity target) {
        return ThumbnailImpl(archetypeThumbnail(owner, target));
    };
    // The setter wants a TimedThumbnailImpl while the command stores a plain ThumbnailImpl, so the
    // wrapper is built anew on each redo and undo.
    const auto store = [](Document& owner, entt::entity target, const ThumbnailImpl& picture) {
        return setThumbnail(owner, target, TimedThumbnailImpl(picture));
    };
    // The plus sign turns each lambda into a function pointer. EditCommand::merge compares setters
    // with !=, which closures do not support, and the pointer is the same on every call, so
    // successive thumbnail edits can still merge.
    return applyEdit<ThumbnailImpl>(document, entity, thumbnail, +current, +store);
}

// A move under another parent restores, on undo, the item's place among its former siblings and
// its exact local transform (see ParentEditCommand).
bool editParent(Document& document, entt::entity entity, entt::entity parent) {
    const Registry& registry = registryOf(document);
    // The order matters: a component may be looked up only on a valid entity. These checks stand
    // in for the one in applyEdit, which this function does not use.
    if (!registry.valid(entity) || !registry.all_of<RelationshipComponent>(entity)) {
        return false;
    }
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        return reparent(document, entity, parent);
    }
    // The command is given only the new parent and has to find the former place itself, so it is
    // constructed while the item is still there.
    return document.commandStack().push(std::make_unique<ParentEditCommand>(document, entity, parent));
}

// The setter passed on must be one that writes the value. Passing an edit function instead would
// make a command push another command whenever it is run or undone.
bool editPosition(Document& document, entt::entity entity, const glm::vec3& position) {
    return applyEdit<glm::vec3>(document, entity, position, &transformPosition, &setInstancePositionDirect);
}

// The angles are in degrees, both in the argument and in the old value kept for undo.
bool editRotation(Document& document, entt::entity entity, const glm::vec3& degrees) {
    return applyEdit<glm::vec3>(document, entity, degrees, &transformRotation, &setInstanceRotationDirect);
}

bool editScale(Document& document, entt::entity entity, const glm::vec3& scale) {
    return applyEdit<glm::vec3>(document, entity, scale, &transformScale, &setInstanceScaleDirect);
}

bool editCameraFlag(Document& document, entt::entity entity, bool flag) {
    return applyEdit<bool>(document, entity, flag, &cameraFlag, &setCameraFlag);
}

bool editCameraRatio(Document& document, entt::entity entity, double ratio) {
    return applyEdit<double>(document, entity, ratio, &cameraRatio, &setCameraRatio);
}

bool editExposureCorrection(Document& document, entt::entity entity, double correction) {
    return applyEdit<double>(document, entity, correction, &exposureCorrection, &setExposureCorrection);
}

bool editFov(Document& document, entt::entity entity, double degrees) {
    return applyEdit<double>(document, entity, degrees, &fov, &setFov);
}

// Moving and aiming both store a glm::vec3 for the same entity, and what keeps them apart is the
// setter comparison in merge: a move followed at once by an aim stays two undo steps.
bool editCameraPosition(Document& document, entt::entity entity, const glm::vec3& position) {
    return applyEdit<glm::vec3>(document, entity, position, &targetedTransformPosition,
                                &moveTargetedTransform);
}

bool editCameraTarget(Document& document, entt::entity entity, const glm::vec3& target) {
    return applyEdit<glm::vec3>(document, entity, target, &targetedTransformTarget, &aimTargetedTransform);
}

// Replaces the whole transform with one command, so a single undo brings all of it back; going
// through the position and target edits would take two.
bool editTargetedTransform(Document& document, entt::entity entity, const TargetedTransform& transform) {
    return applyEdit<TargetedTransform>(document, entity, transform, &targetedTransformOf,
                                        &setTargetedTransform);
}

bool editOrthoCameraSize(Document& document, entt::entity entity, glm::vec2 size) {
    return applyEdit<glm::vec2>(document, entity, size, &orthoCameraSize, &setOrthoCameraSize);
}

// Both ends of the range travel in one value, so the setter sees them together and no state with
// only one end changed is ever recorded.
bool editOrthoCameraClipRange(Document& document, entt::entity entity, glm::vec2 clipRange) {
    return applyEdit<glm::vec2>(document, entity, clipRange, &orthoCameraClipRange, &setOrthoCameraClipRange);
}

// The baking edits differ only in the getter and setter they name. The value types are alike, so a
// mismatched pair would compile, and undo would then write one setting's old value into another;
// check both names when adding one.
bool editBakingCacheHemiSamplingRate(Document& document, entt::entity entity, std::uint32_t value) {
    return applyEdit<std::uint32_t>(document, entity, value, &bakingCacheHemiSamplingRate,
                                    &setBakingCacheHemiSamplingRate);
}

bool editBakingCacheInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value) {
    return applyEdit<std::uint32_t>(document, entity, value, &bakingCacheInterpSamplesCount,
                                    &setBakingCacheInterpSamplesCount);
}

bool editBakingCacheLightsSamplingRate(Document& document, entt::entity entity, std::uint32_t value) {
    return applyEdit<std::uint32_t>(document, entity, value, &bakingCacheLightsSamplingRate,
                                    &setBakingCacheLightsSamplingRate);
}

bool editBakingCacheSamplesCount(Document& document, entt::entity entity, std::uint32_t value) {
    return applyEdit<std::uint32_t>(document, entity, value, &bakingCacheSamplesCount,
                                    &setBakingCacheSamplesCount);
}

bool editBakingEstimatorInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value) {
    return applyEdit<std::uint32_t>(document, entity, value, &bakingEstimatorInterpSamplesCount,
                                    &setBakingEstimatorInterpSamplesCount);
}

bool editBakingEstimatorSamplingRate(Document& document, entt::entity entity, std::uint32_t value) {
    return applyEdit<std::uint32_t>(document, entity, value, &bakingEstimatorSamplingRate,
                                    &setBakingEstimatorSamplingRate);
}

bool editBakingCacheMergeBorderShrink(Document& document, entt::entity entity, double value) {
    return applyEdit<double>(document, entity, value, &bakingCacheMergeBorderShrink,
                             &setBakingCacheMergeBorderShrink);
}

// Dragging a value from 0.1 through 0.2 to 0.3 within the merge window leaves one command, with
// 0.1 to undo to and 0.3 to redo.
bool editBakingFilteringPositionsSpacing(Document& document, entt::entity entity, double value) {
    return applyEdit<double>(document, entity, value, &bakingFilteringPositionsSpacing,
                             &setBakingFilteringPositionsSpacing);
}

// The light type follows from this angle, so undoing an angle edit restores the type as well and
// no separate type command is needed.
bool editLightDefinitionAngle(Document& document, entt::entity entity, float degrees) {
    return applyEdit<float>(document, entity, degrees, &lightDefinitionAngle, &setLightDefinitionAngle);
}

bool editLightDefinitionFalloff(Document& document, entt::entity entity, float falloff) {
    return applyEdit<float>(document, entity, falloff, &lightDefinitionFalloff, &setLightDefinitionFalloff);
}

bool editLightDefinitionIntensity(Document& document, entt::entity entity, float intensity) {
    return applyEdit<float>(document, entity, intensity, &lightDefinitionIntensity,
                            &setLightDefinitionIntensity);
}

// All three components are replaced together; to change one of them, a caller passes the other two
// as they are.
bool editLightDefinitionColor(Document& document, entt::entity entity, const glm::vec3& color) {
    return applyEdit<glm::vec3>(document, entity, color, &lightDefinitionColor, &setLightDefinitionColor);
}

bool editLightDefinitionEnabled(Document& document, entt::entity entity, bool enabled) {
    return applyEdit<bool>(document, entity, enabled, &lightDefinitionEnabled, &setLightDefinitionEnabled);
}

bool editLightDefinitionType(Document& document, entt::entity entity, LightType type) {
    const Registry& registry = registryOf(document);
    // The command's constructor reads the type and angle at once, so a light without its data must
    // be turned away before the command is built.
    if (!registry.valid(entity) || !registry.all_of<LightDefinitionDataComponent>(entity)) {
        return false;
    }
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        // System-level lights change without a command, hence without a way back to a custom
        // angle.
        return setLightDefinitionType(document, entity, type);
    }
    return document.commandStack().push(std::make_unique<LightTypeEditCommand>(document, entity, type));
}

// Only `entity` is checked before the setter runs; whether `definition` is acceptable is for the
// setter to decide. The command keeps definitions as ids, which relies on a deleted and restored
// entity coming back under the same id.
bool editLightInstanceDefinition(Document& document, entt::entity entity, entt::entity definition) {
    return applyEdit<entt::entity>(document, entity, definition, &lightInstanceDefinition,
                                   &setLightInstanceDefinition);
}

bool editLightInstanceTargetDistance(Document& document, entt::entity entity, float distance) {
    return applyEdit<float>(document, entity, distance, &lightInstanceTargetDistance,
                            &setLightInstanceTargetDistance);
}

bool editObjectInstanceDefinition(Document& document, entt::entity entity, entt::entity definition) {
    return applyEdit<entt::entity>(document, entity, definition, &objectInstanceDefinition,
                                   &setObjectInstanceDefinition);
}

bool editObjectDefinitionMesh(Document& document, entt::entity entity, entt::entity mesh) {
    return applyEdit<entt::entity>(document, entity, mesh, &objectDefinitionMesh, &setObjectDefinitionMesh);
}

// The full list is replaced, and the command holds both the old and the new list. To change one
// slot, editObjectDefinitionMaterial records just that slot and leaves the others out of the undo
// step.
bool editObjectDefinitionMaterials(Document& document, entt::entity entity,
                                   const std::vector<entt::entity>& materials) {
    return applyEdit<std::vector<entt::entity>>(document, entity, materials, &objectDefinitionMaterials,
                                                &setObjectDefinitionMaterials);
}

// Replaces all the slot names at once, so a caller renaming one passes the others along unchanged.
bool editObjectDefinitionMaterialSlots(Document& document, entt::entity entity,
                                       const std::vector<std::string>& names) {
    return applyEdit<std::vector<std::string>>(document, entity, names, &objectDefinitionMaterialSlots,
                                               &setObjectDefinitionMaterialSlots);
}

// Undoing a switch gives the material back its former channels, not that model's defaults (see
// MaterialModelEditCommand).
bool editMaterialModel(Document& document, entt::entity entity, MaterialModel model) {
    const Registry& registry = registryOf(document);
    // Same guard as for the light type: the entity must be live and a material before a command is
    // built for it.
    if (!registry.valid(entity) || !registry.all_of<MaterialComponent>(entity)) {
        return false;
    }
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        return setMaterialModel(document, entity, model);
    }
    // The command gets only the new model; what undo needs has to be gathered while the material
    // still has its former one.
    return document.commandStack().push(std::make_unique<MaterialModelEditCommand>(document, entity, model));
}

bool editTextureOffset(Document& document, entt::entity entity, const glm::vec2& offset) {
    return applyEdit<glm::vec2>(document, entity, offset, &textureOffset, &setTextureOffsetDirect);
}

bool editTextureScale(Document& document, entt::entity entity, const glm::vec2& scale) {
    return applyEdit<glm::vec2>(document, entity, scale, &textureScale, &setTextureScaleDirect);
}

bool editTextureRotation(Document& document, entt::entity entity, const glm::vec3& rotation) {
    return applyEdit<glm::vec3>(document, entity, rotation, &textureRotation, &setTextureRotationDirect);
}

// One flag per axis, stored as a pair. Switching one axis means passing the other's current flag
// with it.
bool editTextureWrap(Document& document, entt::entity entity, const glm::bvec2& wrap) {
    return applyEdit<glm::bvec2>(document, entity, wrap, &textureWrap, &setTextureWrapDirect);
}

// The argument is the complete new list, not an addition. To hide C where A and B are hidden, pass
// A, B and C; undo then returns to A and B.
bool editVisibilityConfigHiddenEntities(Document& document, entt::entity entity,
                                        const std::vector<entt::entity>& hidden) {
    return applyEdit<std::vector<entt::entity>>(document, entity, hidden, &visibilityConfigHiddenList,
                                                &setVisibilityConfigHiddenEntities);
}

bool editObjectDefinitionMaterial(Document& document, entt::entity entity, entt::entity material,
                                  std::uint64_t slot) {
    // Has to come before the current material is read, since the getter below is given the id as
    // it is.
    if (!registryOf(document).valid(entity)) {
        return false;
    }
    const entt::entity current = objectDefinitionMaterial(document, entity, slot);
    // Assigning the material that is already there returns false and adds no history entry, so
    // false does not always mean that the edit was refused.
    if (current == material) {
        return false;
    }
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        return setObjectDefinitionMaterial(document, entity, material, slot);
    }
    // A plain EditCommand calls its setter without a slot, so this edit needs its own command,
    // which stores the slot and passes it on each time.
    return document.commandStack().push(std::make_unique<ObjectDefinitionEditCommand>(
        document, entity, material, current, slot, &setObjectDefinitionMaterial));
}

// The camera is remembered by id only, and undo points the render back at the former id. The
// environment and visibility configuration edits below work alike.
bool editRenderCamera(Document& document, entt::entity entity, entt::entity camera) {
    return applyEdit<entt::entity>(document, entity, camera, &renderCamera, &setRenderCamera);
}

bool editRenderEnvironment(Document& document, entt::entity entity, entt::entity environment) {
    return applyEdit<entt::entity>(document, entity, environment, &renderEnvironment, &setRenderEnvironment);
}

bool editRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity configuration) {
    return applyEdit<entt::entity>(document, entity, configuration, &renderVisibilityConfig,
                                   &setRenderVisibilityConfig);
}

bool editRenderQivon(Document& document, entt::entity entity, bool qivon) {
    return applyEdit<bool>(document, entity, qivon, &isQivonRender, &setRenderQivon);
}

bool editRenderRaytraced(Document& document, entt::entity entity, bool raytraced) {
    return applyEdit<bool>(document, entity, raytraced, &isRaytracedRender, &setRenderRaytraced);
}

// Height and size have different setters, so a height edit followed by a size edit stays two steps
// even within the merge window.
bool editRenderHeight(Document& document, entt::entity entity, std::uint32_t pixels) {
    return applyEdit<std::uint32_t>(document, entity, pixels, &renderHeight, &setRenderHeight);
}

bool editRenderSize(Document& document, entt::entity entity, const RenderSize& size) {
    return applyEdit<RenderSize>(document, entity, size, &renderSize, &setRenderSize);
}

bool editRenderType(Document& document, entt::entity entity, RenderType type) {
    return applyEdit<RenderType>(document, entity, type, &renderType, &setRenderType);
}

bool editRenderQuality(Document& document, entt::entity entity, RenderQuality quality) {
    return applyEdit<RenderQuality>(document, entity, quality, &renderQuality, &setRenderQuality);
}

// The path is passed on as given. duplicateRender therefore picks a free one before calling this,
// so that two renders do not end up with the same output file.
bool editRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path) {
    return applyEdit<std::filesystem::path>(document, entity, path, &renderOutputPath, &setRenderPath);
}

bool editMeshBoundingBox(Document& document, entt::entity entity, const BoundingBox3& box) {
    return applyEdit<BoundingBox3>(document, entity, box, &meshBoundingBox, &setMeshBoundingBox);
}

// Mode, date, time and sun position are separate properties with separate commands, so each can be
// undone on its own unless the caller groups them in a batch.
bool editHeliodonMode(Document& document, entt::entity entity, HeliodonMode mode) {
    return applyEdit<HeliodonMode>(document, entity, mode, &heliodonMode, &setHeliodonModeDirect);
}

bool editHeliodonDate(Document& document, entt::entity entity, const Date& date) {
    return applyEdit<Date>(document, entity, date, &heliodonDate, &setHeliodonDateDirect);
}

bool editHeliodonTime(Document& document, entt::entity entity, const Time& time) {
    return applyEdit<Time>(document, entity, time, &heliodonTime, &setHeliodonTimeDirect);
}

bool editSunPosition(Document& document, entt::entity entity, const SunPosition& position) {
    return applyEdit<SunPosition>(document, entity, position, &sunPosition, &setSunPositionDirect);
}

// Outside the system level this pushes up to four commands and opens no batch. A caller that wants
// one undo step has to open a batch around it, as duplicateEnvironment does.
void editHeliodon(Document& document, entt::entity source, entt::entity target) {
    // Copies: the source may be the target.
    const HeliodonMode mode = heliodonMode(document, source);
    // All four reads come before the first write, so no edit below can alter a value that is still
    // to be read.
    const Date date = heliodonDate(document, source);
    const Time time = heliodonTime(document, source);
    const SunPosition position = sunPosition(document, source);
    static_cast<void>(editHeliodonMode(document, target, mode));
    static_cast<void>(editHeliodonDate(document, target, date));
    static_cast<void>(editHeliodonTime(document, target, time));
    static_cast<void>(editSunPosition(document, target, position));
}

} // namespace quorin::dawn
