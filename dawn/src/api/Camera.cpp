/*
 * Reads and changes a perspective camera through its components. Ratio, exposure, field of view
 * and placement sit in separate components, so each accessor looks for the one it needs and a
 * getter falls back to that component's default. Setters check that the component is there, drop a
 * value equal to the stored one and leave the write to the document's edit functions.
 */
#include "api/Camera.h"

#include "api/ArchetypeAccess.h"
#include "api/Focus.h"
#include "api/Transform.h"
#include "document/Edits.h"
#include "document/components/Components.h"

namespace quorin::dawn {
namespace {

// transform() returns a reference, so its fallback must outlive the call; a static does.
const TargetedTransform& defaultTransform() {
    static const TargetedTransform transform;
    return transform;
}

} // namespace

double Camera::ratio() const {
    const auto* data = component<CameraDataComponent>();
    return data != nullptr ? data->ratio : CameraDataComponent{}.ratio;
}

bool Camera::setRatio(double ratio) {
    if (!holds<CameraDataComponent>() || this->ratio() == ratio) {
        return false;
    }
    return editCameraRatio(*document(), entity(), ratio);
}

double Camera::exposureCorrection() const {
    const auto* postProcess = component<PostProcessComponent>();
    return postProcess != nullptr ? postProcess->exposureCorrection
                                  : PostProcessComponent{}.exposureCorrection;
}

// The comparison sees the value as given, before any limit: with 5 stored, 9 counts as different
// and still reaches the edit.
bool Camera::setExposureCorrection(double correction) {
    if (!holds<PostProcessComponent>() || exposureCorrection() == correction) {
        return false;
    }
    return editExposureCorrection(*document(), entity(), correction);
}

double Camera::fov() const {
    const auto* focal = component<FocalComponent>();
    return focal != nullptr ? focal->fov : FocalComponent{}.fov;
}

bool Camera::setFov(double degrees) {
    if (!holds<FocalComponent>() || fov() == degrees) {
        return false;
    }
    return editFov(*document(), entity(), degrees);
}

glm::vec3 Camera::position() const {
    return transform().position();
}

bool Camera::setPosition(const glm::vec3& position) {
    if (!holds<TargetedTransform>() || this->position() == position) {
        return false;
    }
    return editCameraPosition(*document(), entity(), position);
}

glm::vec3 Camera::target() const {
    return transform().target();
}

bool Camera::setTarget(const glm::vec3& target) {
    if (!holds<TargetedTransform>() || this->target() == target) {
        return false;
    }
    return editCameraTarget(*document(), entity(), target);
}

// The result refers to the stored component itself. Copy it if it is needed after an edit, which
// may move the storage.
const TargetedTransform& Camera::transform() const {
    const auto* stored = component<TargetedTransform>();
    return stored != nullptr ? *stored : defaultTransform();
}

bool Camera::setTransform(const TargetedTransform& transform) {
    if (!holds<TargetedTransform>() || this->transform() == transform) {
        return false;
    }
    return editTargetedTransform(*document(), entity(), transform);
}

// Only the placement changes; the field of view and ratio are inputs to the framing. The item is
// looked up in this camera's own document.
bool Camera::focus(entt::entity item) {
    if (!holds<TargetedTransform>()) {
        return false;
    }
    const std::optional<TargetedTransform> placement = focusTransform(*document(), item, fov(), ratio());
    if (!placement) {
        return false;
    }
    // Already framed counts as success here, whereas the setters return false for an unchanged
    // value.
    if (*placement == transform()) {
        return true;
    }
    return editTargetedTransform(*document(), entity(), *placement);
}

} // namespace quorin::dawn
