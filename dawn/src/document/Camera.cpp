/*
 * Builds cameras from a shared set of components and reads and writes their settings. An ordinary
 * camera and the document's free camera get the same parts; the free one adds a tag and has a
 * fixed name. Field of view and exposure sit in components of their own, so their functions work
 * on any entity that carries those. Their setters work in two stages: the free function refuses
 * NaN and clamps, then the Registry method compares, stores and announces to the facet's
 * observers, from where BroadcastObserver passes the change on to CameraObserver.
 */
#include "document/Camera.h"

#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

#include <algorithm>
#include <cmath>

namespace quorin::dawn {
namespace {

constexpr const char* kCameraPrefix = "Camera-";
constexpr const char* kFreeCameraName = "Free camera";

// The entity must carry none of these components yet, as EnTT's emplace does not allow a second
// one of the same type. The callers add name and level afterwards, when all the camera parts are
// in place.
void emplaceCameraParts(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    registry.emplace<CameraDataComponent>(entity);
    registry.emplace<CameraComponent>(entity);
    emplaceTargetedTransform(document, entity);
    emplaceFocalComponent(document, entity);
    emplacePostProcessComponent(document, entity);
}

} // namespace

entt::entity createCamera(Document& document, ArchetypeLevel level) {
    const entt::entity entity = registryOf(document).create();
    emplaceCameraParts(document, entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName(kCameraPrefix), level);
    return entity;
}

void emplaceCameraComponents(Document& document, entt::entity entity, const std::string& name,
                             ArchetypeLevel level) {
    emplaceCameraParts(document, entity);
    emplaceArchetypeBase(document, entity, name, level);
}

entt::entity freeCamera(Document& document) {
    Registry& registry = registryOf(document);
    const auto& existing = registry.storage<FreeCameraComponent>();
    if (!existing.empty()) {
        return *existing.rbegin();
    }
    const entt::entity entity = registry.create();
    // The tag goes on before the other parts, so a call to freeCamera made while they are being
    // added finds this entity instead of creating another.
    registry.emplace<FreeCameraComponent>(entity);
    emplaceCameraComponents(document, entity, kFreeCameraName, ArchetypeLevel::Public);
    return entity;
}

void emplaceFocalComponent(Document& document, entt::entity entity) {
    registryOf(document).emplace<FocalComponent>(entity);
}

void emplacePostProcessComponent(Document& document, entt::entity entity) {
    registryOf(document).emplace<PostProcessComponent>(entity);
}

bool cameraFlag(const Document& document, entt::entity entity) {
    return registryOf(document).get<CameraDataComponent>(entity).flag;
}

double cameraRatio(const Document& document, entt::entity entity) {
    return registryOf(document).get<CameraDataComponent>(entity).ratio;
}

double fov(const Document& document, entt::entity entity) {
    return registryOf(document).get<FocalComponent>(entity).fov;
}

double exposureCorrection(const Document& document, entt::entity entity) {
    return registryOf(document).get<PostProcessComponent>(entity).exposureCorrection;
}

bool setCameraFlag(Document& document, entt::entity entity, bool flag) {
    return registryOf(document).guardedWrite<CameraDataComponent>(
        entity, false, false, [&](const CameraDataComponent& current) { return current.flag == flag; },
        [&](CameraDataComponent& current) { current.flag = flag; },
        [&] { document.notify<CameraObserver>(&CameraObserver::flagChanged, entity, flag); });
}

// The ratio is stored as given, while field of view and exposure are clamped to a range first.
bool setCameraRatio(Document& document, entt::entity entity, double ratio) {
    return registryOf(document).guardedWrite<CameraDataComponent>(
        entity, false, false, [&](const CameraDataComponent& current) { return current.ratio == ratio; },
        [&](CameraDataComponent& current) { current.ratio = ratio; },
        [&] { document.notify<CameraObserver>(&CameraObserver::ratioChanged, entity, ratio); });
}

// The value to compare with, the one to store and the one to announce are separate parameters, so
// a caller may make them differ; the free setFov passes one clamped value for all three. No range
// is applied here, so limits are up to the caller.
bool Registry::setFov(entt::entity entity, double compare, double store, double announce, bool force,
                      bool silent) {
    return guardedWrite<FocalComponent>(
        entity, force, silent, [&](const FocalComponent& current) { return current.fov == compare; },
        [&](FocalComponent& current) { current.fov = store; },
        [&] { document().notify<FocalObserver>(&BaseFocalObserver::fovChanged, entity, announce); });
}

bool Registry::setExposureCorrection(entt::entity entity, double compare, double store, double announce,
                                     bool force, bool silent) {
    return guardedWrite<PostProcessComponent>(
        entity, force, silent,
        [&](const PostProcessComponent& current) { return current.exposureCorrection == compare; },
        [&](PostProcessComponent& current) { current.exposureCorrection = store; },
        [&] {
            document().notify<PostProcessObserver>(&BasePostProcessObserver::exposureCorrectionChanged,
                                                   entity, announce);
        });
}

// A value that is not a number has no place in the range; it is refused rather than stored,
// where it would compare unequal to itself on every later write.
bool setFov(Document& document, entt::entity entity, double degrees) {
    // This has to come before std::clamp: every ordering comparison with NaN is false, so clamp
    // would return it unchanged.
    if (std::isnan(degrees)) {
        return false;
    }
    // Clamping before the comparison makes an out-of-range request count as unchanged when its
    // limit is already stored: with kMaxFov in place, asking for more returns false and tells
    // nobody. Infinities end up at the limits.
    const double clamped = std::clamp(degrees, kMinFov, kMaxFov);
    return registryOf(document).setFov(entity, clamped, clamped, clamped, false, false);
}

bool setExposureCorrection(Document& document, entt::entity entity, double correction) {
    if (std::isnan(correction)) {
        return false;
    }
    const double clamped = std::clamp(correction, kMinExposureCorrection, kMaxExposureCorrection);
    Registry& registry = registryOf(document);
    if (!registry.setExposureCorrection(entity, clamped, clamped, clamped, false, false)) {
        return false;
    }
    // Reached only after a successful write, so a refused or unchanged value adds no marker here.
    // The marker of an earlier write may still be present, which a plain emplace would not allow.
    registry.emplace_or_replace<Changed<PostProcessComponent>>(entity);
    return true;
}

} // namespace quorin::dawn
