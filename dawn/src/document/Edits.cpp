#include "document/Edits.h"

#include "document/Archetypes.h"
#include "document/Baking.h"
#include "document/Camera.h"
#include "document/CameraTransform.h"
#include "document/EditCommand.h"
#include "document/LightDefinition.h"
#include "document/LightInstance.h"
#include "document/Material.h"
#include "document/ObjectDefinition.h"
#include "document/ObjectInstance.h"
#include "document/OrthoCamera.h"
#include "document/SceneGraph.h"
#include "document/TextureSettings.h"
#include "document/VisibilityConfig.h"

namespace quorin::dawn {

bool editName(Document& document, entt::entity entity, const std::string& name) {
    return applyEdit<std::string>(document, entity, name, &archetypeName, &setArchetypeName);
}

bool editLocked(Document& document, entt::entity entity, bool locked) {
    return applyEdit<bool>(document, entity, locked, &isLocked, &setLocked);
}

bool editArchetypeUri(Document& document, entt::entity entity, const Uri& uri) {
    return applyEdit<Uri>(document, entity, uri, &archetypeUri, &setArchetypeUri);
}

bool editParent(Document& document, entt::entity entity, entt::entity parent) {
    return applyEdit<entt::entity>(document, entity, parent, &parentOf, &reparent);
}

bool editPosition(Document& document, entt::entity entity, const glm::vec3& position) {
    return applyEdit<glm::vec3>(document, entity, position, &transformPosition, &setInstancePositionDirect);
}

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

bool editCameraPosition(Document& document, entt::entity entity, const glm::vec3& position) {
    return applyEdit<glm::vec3>(document, entity, position, &targetedTransformPosition,
                                &moveTargetedTransform);
}

bool editCameraTarget(Document& document, entt::entity entity, const glm::vec3& target) {
    return applyEdit<glm::vec3>(document, entity, target, &targetedTransformTarget, &aimTargetedTransform);
}

bool editTargetedTransform(Document& document, entt::entity entity, const TargetedTransform& transform) {
    return applyEdit<TargetedTransform>(document, entity, transform, &targetedTransformOf,
                                        &setTargetedTransform);
}

bool editOrthoCameraSize(Document& document, entt::entity entity, glm::vec2 size) {
    return applyEdit<glm::vec2>(document, entity, size, &orthoCameraSize, &setOrthoCameraSize);
}

bool editOrthoCameraClipRange(Document& document, entt::entity entity, glm::vec2 clipRange) {
    return applyEdit<glm::vec2>(document, entity, clipRange, &orthoCameraClipRange, &setOrthoCameraClipRange);
}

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

bool editBakingFilteringPositionsSpacing(Document& document, entt::entity entity, double value) {
    return applyEdit<double>(document, entity, value, &bakingFilteringPositionsSpacing,
                             &setBakingFilteringPositionsSpacing);
}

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

bool editLightDefinitionColor(Document& document, entt::entity entity, const glm::vec3& color) {
    return applyEdit<glm::vec3>(document, entity, color, &lightDefinitionColor, &setLightDefinitionColor);
}

bool editLightDefinitionEnabled(Document& document, entt::entity entity, bool enabled) {
    return applyEdit<bool>(document, entity, enabled, &lightDefinitionEnabled, &setLightDefinitionEnabled);
}

bool editLightDefinitionType(Document& document, entt::entity entity, LightType type) {
    return applyEdit<LightType>(document, entity, type, &lightDefinitionType, &setLightDefinitionType);
}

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

bool editObjectDefinitionMaterials(Document& document, entt::entity entity,
                                   const std::vector<entt::entity>& materials) {
    return applyEdit<std::vector<entt::entity>>(document, entity, materials, &objectDefinitionMaterials,
                                                &setObjectDefinitionMaterials);
}

bool editObjectDefinitionMaterialSlots(Document& document, entt::entity entity,
                                       const std::vector<std::string>& names) {
    return applyEdit<std::vector<std::string>>(document, entity, names, &objectDefinitionMaterialSlots,
                                               &setObjectDefinitionMaterialSlots);
}

bool editMaterialModel(Document& document, entt::entity entity, MaterialModel model) {
    return applyEdit<MaterialModel>(document, entity, model, &materialModel, &setMaterialModel);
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

bool editTextureWrap(Document& document, entt::entity entity, const glm::bvec2& wrap) {
    return applyEdit<glm::bvec2>(document, entity, wrap, &textureWrap, &setTextureWrapDirect);
}

bool editVisibilityConfigHiddenEntities(Document& document, entt::entity entity,
                                        const std::vector<entt::entity>& hidden) {
    return applyEdit<std::vector<entt::entity>>(document, entity, hidden, &visibilityConfigHiddenList,
                                                &setVisibilityConfigHiddenEntities);
}

bool editObjectDefinitionMaterial(Document& document, entt::entity entity, entt::entity material,
                                  std::uint64_t slot) {
    if (!registryOf(document).valid(entity)) {
        return false;
    }
    const entt::entity current = objectDefinitionMaterial(document, entity, slot);
    if (current == material) {
        return false;
    }
    if (archetypeLevel(document, entity) == ArchetypeLevel::System) {
        return setObjectDefinitionMaterial(document, entity, material, slot);
    }
    return document.commandStack().push(std::make_unique<ObjectDefinitionEditCommand>(
        document, entity, material, current, slot, &setObjectDefinitionMaterial));
}

} // namespace quorin::dawn
