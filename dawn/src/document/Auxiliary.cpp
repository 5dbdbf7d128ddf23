/*
 * Keeps one entity per document that holds the handles of six orthographic cameras and the view
 * now chosen among them. The other functions all go through auxiliaryEntity, which builds the
 * entity on first use, so even reading the current view can add entities to the document. The
 * choice is a bare AuxiliaryCamera component on that entity, and the same enum indexes the camera
 * handles and their starting positions.
 */
#include "document/Auxiliary.h"

#include "document/Archetypes.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/OrthoCamera.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

#include <array>
#include <cstddef>

namespace quorin::dawn {
namespace {

constexpr const char* kAuxiliaryName = "Auxiliary";
constexpr AuxiliaryCamera kInitialCamera = AuxiliaryCamera::Top;
constexpr std::size_t kViewCount = static_cast<std::size_t>(AuxiliaryCamera::Count);

// Where each view's camera stands, by AuxiliaryCamera value; each looks at the origin.
constexpr std::array<glm::vec3, kViewCount> kViewPositions{{
    {10.0f, 0.0f, 0.0f},
    {-10.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, -10.0f},
    {0.0f, 0.0f, 10.0f},
    {0.0f, 10.0f, 0.0f},
    {0.0f, -10.0f, 0.0f},
}};

// Count itself is rejected: valid values run from 0 to Count - 1 and serve as array indices.
bool namesView(AuxiliaryCamera camera) {
    return static_cast<std::size_t>(camera) < kViewCount;
}

entt::entity createAuxiliary(Document& document) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    AuxiliaryDataComponent views;
    for (entt::entity& camera : views.cameras) {
        camera = createOrthoCamera(document, ArchetypeLevel::Public);
    }
    registry.emplace<AuxiliaryCamera>(entity, kInitialCamera);
    registry.emplace<AuxiliaryDataComponent>(entity, views);
    registry.emplace<AuxiliaryComponent>(entity);
    emplaceTargetedTransform(document, entity);
    finishArchetype(document, entity, kAuxiliaryName, ArchetypeLevel::Public);
    // Moving and aiming tell observers, so this runs last: an observer that asks for the auxiliary
    // entity now finds this finished one instead of making a second.
    for (std::size_t view = 0; view < kViewCount; ++view) {
        moveTargetedTransform(document, views.cameras[view], kViewPositions[view]);
        aimTargetedTransform(document, views.cameras[view], glm::vec3(0.0f));
    }
    return entity;
}

} // namespace

entt::entity auxiliaryEntity(Document& document) {
    const auto& existing = registryOf(document).storage<AuxiliaryComponent>();
    if (!existing.empty()) {
        // EnTT iterates a storage from its newest element back, so rbegin is the front of the
        // packed array. It yields the entity because the tag is an empty type with no stored
        // value.
        return *existing.rbegin();
    }
    return createAuxiliary(document);
}

entt::entity auxiliaryCamera(Document& document, AuxiliaryCamera camera) {
    const entt::entity entity = auxiliaryEntity(document);
    // Tested after the lookup, so a value that names no view still leaves the document with its
    // auxiliary entity.
    if (!namesView(camera)) {
        return entt::null;
    }
    return registryOf(document).get<AuxiliaryDataComponent>(entity).cameras[static_cast<std::size_t>(camera)];
}

AuxiliaryCamera auxiliaryCurrentCamera(Document& document) {
    const entt::entity entity = auxiliaryEntity(document);
    return registryOf(document).get<AuxiliaryCamera>(entity);
}

bool setAuxiliaryCurrentCamera(Document& document, AuxiliaryCamera camera) {
    const entt::entity entity = auxiliaryEntity(document);
    if (!namesView(camera)) {
        return false;
    }
    AuxiliaryCamera& shown = registryOf(document).get<AuxiliaryCamera>(entity);
    if (shown == camera) {
        return false;
    }
    // Stored before notifying, so an observer that reads the current view gets the one it is being
    // told about.
    shown = camera;
    document.notify<AuxiliaryObserver>(&AuxiliaryObserver::currentCameraChanged, camera);
    return true;
}

} // namespace quorin::dawn
