/*
 * Makes orthographic cameras and reads and writes their view size and depth range. Both setters
 * take the same path: refuse NaN, clamp the request, then hand the clamped value to a guarded
 * write, which compares, stores and announces it. The stored values therefore stay within the
 * limits whatever a caller asks for.
 */
#include "document/OrthoCamera.h"

#include "document/Archetypes.h"
#include "document/CameraTransform.h"
#include "document/Document.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

#include <algorithm>
#include <cmath>

namespace quorin::dawn {
namespace {

constexpr const char* kOrthoCameraName = "Ortho camera";

// Ordering comparisons with NaN are false, so clamping cannot bring it into range, and a stored
// NaN would never compare equal to itself in the test for an unchanged value.
bool hasNaN(glm::vec2 value) {
    return std::isnan(value.x) || std::isnan(value.y);
}

glm::vec2 clampedSize(glm::vec2 size) {
    return {std::clamp(size.x, kMinOrthoCameraSize, kMaxOrthoCameraSize),
            std::clamp(size.y, kMinOrthoCameraSize, kMaxOrthoCameraSize)};
}

// The far depth is capped first, so that the near one, brought within [0, far], can never end
// up beyond the cap or below zero.
glm::vec2 clampedClipRange(glm::vec2 clipRange) {
    const float cappedFar = std::min(clipRange.y, kMaxOrthoCameraDepth);
    const float nearDepth = std::max(std::min(clipRange.x, cappedFar), 0.0f);
    // The far depth is raised last, for a far depth below the near one or below zero: (30, 20)
    // becomes (20, 20), (-5, -2) becomes (0, 0) and (10, 2000) becomes (10, 1000).
    return {nearDepth, std::max(nearDepth, cappedFar)};
}

} // namespace

entt::entity createOrthoCamera(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<OrthoCameraComponent>(entity);
    // Size and depth range start from the component's own defaults.
    registry.emplace<OrthoCameraDataComponent>(entity);
    emplaceTargetedTransform(document, entity);
    emplaceArchetypeBase(document, entity, kOrthoCameraName, level);
    return entity;
}

glm::vec2 orthoCameraSize(const Document& document, entt::entity entity) {
    return registryOf(document).get<OrthoCameraDataComponent>(entity).size;
}

glm::vec2 orthoCameraClipRange(const Document& document, entt::entity entity) {
    return registryOf(document).get<OrthoCameraDataComponent>(entity).clipRange;
}

bool setOrthoCameraSize(Document& document, entt::entity entity, glm::vec2 size) {
    if (hasNaN(size)) {
        return false;
    }
    // Clamped before the comparison: asking for (0.2, 5) on a camera of size (1, 5) is no change
    // and returns false.
    const glm::vec2 clamped = clampedSize(size);
    return registryOf(document).guardedWrite<OrthoCameraDataComponent>(
        entity, false, false,
        [&](const OrthoCameraDataComponent& current) { return current.size == clamped; },
        [&](OrthoCameraDataComponent& current) { current.size = clamped; },
        [&] { document.notify<OrthoCameraObserver>(&OrthoCameraObserver::sizeChanged, entity, clamped); });
}

bool setOrthoCameraClipRange(Document& document, entt::entity entity, glm::vec2 clipRange) {
    if (hasNaN(clipRange)) {
        return false;
    }
    const glm::vec2 clamped = clampedClipRange(clipRange);
    return registryOf(document).guardedWrite<OrthoCameraDataComponent>(
        entity, false, false,
        [&](const OrthoCameraDataComponent& current) { return current.clipRange == clamped; },
        [&](OrthoCameraDataComponent& current) { current.clipRange = clamped; },
        [&] {
            // The observers get the stored pair, which can differ from the requested one.
            document.notify<OrthoCameraObserver>(&OrthoCameraObserver::clipRangeChanged, entity, clamped);
        });
}

} // namespace quorin::dawn
