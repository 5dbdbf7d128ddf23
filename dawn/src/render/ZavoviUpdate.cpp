#include "render/RedComponent.h"
#include "render/RenderTarget.h"
#include "render/ZavoviManagerImpl.h"
#include "render/zavovi/World.h"

#include "api/BoundingBox3.h"
#include "api/Transform.h"
#include "document/Auxiliary.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/SelectionContext.h"
#include "document/components/ChangeMarkers.h"
#include "document/components/KindMarkers.h"
#include "document/components/SceneComponents.h"
#include "document/components/SharedComponents.h"
#include "document/components/StateMarkers.h"

#include "ART/ART.h"

#include <glm/common.hpp>

namespace quorin::dawn {

namespace {

constexpr std::uint32_t kFramesForNewInstances = 10;
constexpr std::uint32_t kFramesForRemovedInstances = 2;
constexpr std::uint32_t kFramesForMeshes = 10;
constexpr std::uint32_t kFramesForChanges = 5;
constexpr std::uint32_t kFramesForPostProcessing = 1;

// How far the auxiliary cameras stand outside the scene.
constexpr float kAuxiliaryMargin = 5.0f;

// The face of the box an auxiliary camera stands on: the axis it moves along and whether it
// takes the box's maximum or minimum there.
struct AuxiliaryFace {
    AuxiliaryCamera camera;
    int axis;
    bool maximum;
};
constexpr AuxiliaryFace kAuxiliaryFaces[] = {
    {AuxiliaryCamera::Front, 0, true},   {AuxiliaryCamera::Back, 0, false}, {AuxiliaryCamera::Top, 1, true},
    {AuxiliaryCamera::Bottom, 1, false}, {AuxiliaryCamera::Right, 2, true}, {AuxiliaryCamera::Left, 2, false},
};

// Removes a marker from every entity that carries it; true when there was one.
template <class Marker> bool clearMarkers(Registry& registry) {
    const auto marked = registry.view<Marker>();
    const bool any = marked.begin() != marked.end();
    registry.clear<Marker>();
    return any;
}

} // namespace

void ZavoviManager::Impl::update(RED::IWindow* window, const std::shared_ptr<ArtRenderTarget>& art) {
    m_instancesLeft = false;
    // The outlines built since the last tick show in the wireframe views.
    if (finishWireframeOutlines()) {
        addFrames(kFramesForChanges);
    }
    pruneManagers();
    updateOverlays(art.get());
    updateHeliodon(window);
    if (updateAwake()) {
        addFrames(kFramesForNewInstances);
    }
    if (removeDeadInstances()) {
        addFrames(kFramesForRemovedInstances);
    }
    updateLightLinks();
    updateObjectLinks();
    if (updateMeshes()) {
        addFrames(kFramesForMeshes);
    }
    updateLightDefinitions();
    updateObjectDefinitions();
    updateEnvironmentSettings(window);
    if (updateTransforms()) {
        fitAuxiliaryCameras();
        addFrames(kFramesForChanges);
    }
    if (updateVisibility()) {
        addFrames(kFramesForChanges);
    }
    if (updateMaterials()) {
        addFrames(kFramesForChanges);
    }
    Registry& entities = registry();
    if (clearMarkers<Changed<PostProcessComponent>>(entities)) {
        addFrames(kFramesForPostProcessing);
    }
    entities.clear<Changed<TargetedTransform>>();
}

void ZavoviManager::Impl::updateEnvironmentSettings(RED::IWindow* window) {
    Registry& entities = registry();
    for (const entt::entity settings : entities.view<Changed<HdriComponent>, HdriComponent>()) {
        const std::filesystem::path path = entities.get<HdriComponent>(settings).path;
        entities.remove<Changed<HdriComponent>>(settings);
        if (path.empty()) {
            return;
        }
        if (zavovi::World::hasAtlas()) {
            stopWorld();
        }
        setOrigin(zavovi::World::setImageEnvironment(path, 1.0));
        startWorldAndRebuild(window);
        return;
    }
    for (const entt::entity settings : entities.view<Changed<AtlasComponent>, AtlasComponent>()) {
        const std::filesystem::path path = entities.get<AtlasComponent>(settings).path;
        stopWorld();
        setOrigin(path.empty() ? zavovi::World::loadEmptyAtlas() : zavovi::World::loadAtlas(path));
        entities.remove<Changed<AtlasComponent>>(settings);
        startWorldAndRebuild(window);
        return;
    }
}

bool ZavoviManager::Impl::updateVisibility() {
    Registry& entities = registry();
    bool changed = false;
    for (const entt::entity entity :
         entities.view<InstanceComponent, Changed<RelationshipComponent>>(entt::exclude<UndeadComponent>)) {
        (void)entity;
        changed = true;
        break;
    }
    entities.clear<Changed<RelationshipComponent>>();
    const entt::entity configuration = firstSelected(std::uint64_t(SelectionContext::VisibilityConfig));
    for (const entt::entity entity :
         entities.view<Changed<VisibilityConfigDataComponent>>(entt::exclude<UndeadComponent>)) {
        changed = changed || entity == configuration;
    }
    entities.clear<Changed<VisibilityConfigDataComponent>>();
    // Without a configuration every instance is shown.
    if (changed) {
        applyVisibilityConfig(configuration);
    }
    return changed;
}

void ZavoviManager::Impl::fitAuxiliaryCameras() {
    Registry& entities = registry();
    BoundingBox3 box;
    box.min = glm::vec3(0.0f);
    box.max = glm::vec3(0.0f);
    box.extend(sceneBounds(), glm::mat4(1.0f));
    for (const entt::entity camera :
         entities.view<CameraComponent, TargetedTransform>(entt::exclude<UndeadComponent>)) {
        const glm::vec3 position = targetedTransformPosition(*m_document, camera);
        box.min = glm::min(box.min, position);
        box.max = glm::max(box.max, position);
    }
    box.min -= glm::vec3(kAuxiliaryMargin);
    box.max += glm::vec3(kAuxiliaryMargin);

    // The cameras follow the scene on their own, so their move marks nothing modified: not a
    // document without changes, and not one whose save is writing its file, where a mark would
    // outlive the save and ask the user to save again what they never changed.
    for (const AuxiliaryFace& face : kAuxiliaryFaces) {
        const entt::entity camera = auxiliaryCamera(*m_document, face.camera);
        if (camera != entt::null && entities.all_of<TargetedTransform>(camera)) {
            glm::vec3 position = targetedTransformPosition(*m_document, camera);
            position[face.axis] = face.maximum ? box.max[face.axis] : box.min[face.axis];
            moveTargetedTransformSilently(*m_document, camera, position);
        }
    }
}

} // namespace quorin::dawn
