#pragma once

#include "api/BoundingBox3.h"
#include "api/Transform.h"
#include "document/EntityEnums.h"
#include "document/LightType.h"
#include "document/RenderQuality.h"
#include "document/Uri.h"
#include "heliodon/Date.h"
#include "heliodon/SunPosition.h"
#include "heliodon/Time.h"
#include "io/Thumbnail.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

class Document;
struct RenderSize;

// The undoable edits of the document, one per editable property. Each writes through the
// property's direct setter: at the system level at once, otherwise as an EditCommand pushed on
// the document's command stack. Each returns whether the value was applied; an unchanged value
// is usually refused by the setter and so records nothing.

// Any entity.
bool editName(Document& document, entt::entity entity, const std::string& name);
bool editLocked(Document& document, entt::entity entity, bool locked);
bool editArchetypeUri(Document& document, entt::entity entity, const Uri& uri);
// Replaces the picture of an asset entity; the stored thumbnail starts a new age (time 0).
bool editThumbnail(Document& document, entt::entity entity, const ThumbnailImpl& thumbnail);

// Scene items: object, light and group instances.
bool editParent(Document& document, entt::entity entity, entt::entity parent);
bool editPosition(Document& document, entt::entity entity, const glm::vec3& position);
bool editRotation(Document& document, entt::entity entity, const glm::vec3& degrees);
bool editScale(Document& document, entt::entity entity, const glm::vec3& scale);

// Cameras and targeted transforms.
bool editCameraFlag(Document& document, entt::entity entity, bool flag);
bool editCameraRatio(Document& document, entt::entity entity, double ratio);
bool editExposureCorrection(Document& document, entt::entity entity, double correction);
bool editFov(Document& document, entt::entity entity, double degrees);
bool editCameraPosition(Document& document, entt::entity entity, const glm::vec3& position);
bool editCameraTarget(Document& document, entt::entity entity, const glm::vec3& target);
bool editTargetedTransform(Document& document, entt::entity entity, const TargetedTransform& transform);
bool editOrthoCameraSize(Document& document, entt::entity entity, glm::vec2 size);
bool editOrthoCameraClipRange(Document& document, entt::entity entity, glm::vec2 clipRange);

// Baking settings.
bool editBakingCacheHemiSamplingRate(Document& document, entt::entity entity, std::uint32_t value);
bool editBakingCacheInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value);
bool editBakingCacheLightsSamplingRate(Document& document, entt::entity entity, std::uint32_t value);
bool editBakingCacheSamplesCount(Document& document, entt::entity entity, std::uint32_t value);
bool editBakingEstimatorInterpSamplesCount(Document& document, entt::entity entity, std::uint32_t value);
bool editBakingEstimatorSamplingRate(Document& document, entt::entity entity, std::uint32_t value);
bool editBakingCacheMergeBorderShrink(Document& document, entt::entity entity, double value);
bool editBakingFilteringPositionsSpacing(Document& document, entt::entity entity, double value);

// Light definitions and instances.
bool editLightDefinitionAngle(Document& document, entt::entity entity, float degrees);
bool editLightDefinitionFalloff(Document& document, entt::entity entity, float falloff);
bool editLightDefinitionIntensity(Document& document, entt::entity entity, float intensity);
bool editLightDefinitionColor(Document& document, entt::entity entity, const glm::vec3& color);
bool editLightDefinitionEnabled(Document& document, entt::entity entity, bool enabled);
bool editLightDefinitionType(Document& document, entt::entity entity, LightType type);
bool editLightInstanceDefinition(Document& document, entt::entity entity, entt::entity definition);
bool editLightInstanceTargetDistance(Document& document, entt::entity entity, float distance);

// Object definitions and instances.
bool editObjectInstanceDefinition(Document& document, entt::entity entity, entt::entity definition);
bool editObjectDefinitionMesh(Document& document, entt::entity entity, entt::entity mesh);
bool editObjectDefinitionMaterials(Document& document, entt::entity entity,
                                   const std::vector<entt::entity>& materials);
bool editObjectDefinitionMaterialSlots(Document& document, entt::entity entity,
                                       const std::vector<std::string>& names);
// Links the material of one slot; false, recording nothing, when the slot already holds it.
bool editObjectDefinitionMaterial(Document& document, entt::entity entity, entt::entity material,
                                  std::uint64_t slot);

// Materials and their texture settings.
bool editMaterialModel(Document& document, entt::entity entity, MaterialModel model);
bool editTextureOffset(Document& document, entt::entity entity, const glm::vec2& offset);
bool editTextureScale(Document& document, entt::entity entity, const glm::vec2& scale);
bool editTextureRotation(Document& document, entt::entity entity, const glm::vec3& rotation);
bool editTextureWrap(Document& document, entt::entity entity, const glm::bvec2& wrap);

// Renders. The links are counted.
bool editRenderCamera(Document& document, entt::entity entity, entt::entity camera);
bool editRenderEnvironment(Document& document, entt::entity entity, entt::entity environment);
bool editRenderVisibilityConfig(Document& document, entt::entity entity, entt::entity configuration);
bool editRenderQivon(Document& document, entt::entity entity, bool qivon);
bool editRenderRaytraced(Document& document, entt::entity entity, bool raytraced);
bool editRenderHeight(Document& document, entt::entity entity, std::uint32_t pixels);
bool editRenderSize(Document& document, entt::entity entity, const RenderSize& size);
bool editRenderType(Document& document, entt::entity entity, RenderType type);
bool editRenderQuality(Document& document, entt::entity entity, RenderQuality quality);
bool editRenderPath(Document& document, entt::entity entity, const std::filesystem::path& path);

// Meshes.
bool editMeshBoundingBox(Document& document, entt::entity entity, const BoundingBox3& box);

// The heliodon of an environment.
bool editHeliodonMode(Document& document, entt::entity entity, HeliodonMode mode);
bool editHeliodonDate(Document& document, entt::entity entity, const Date& date);
bool editHeliodonTime(Document& document, entt::entity entity, const Time& time);
bool editSunPosition(Document& document, entt::entity entity, const SunPosition& position);
// Gives `target` the mode, date, time and manual sun position of `source`, one edit each.
void editHeliodon(Document& document, entt::entity source, entt::entity target);

// Visibility configurations.
bool editVisibilityConfigHiddenEntities(Document& document, entt::entity entity,
                                        const std::vector<entt::entity>& hidden);

} // namespace quorin::dawn
