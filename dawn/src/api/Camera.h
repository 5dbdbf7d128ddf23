#pragma once

#include "api/Asset.h"

#include "entt/entt.hpp"

#include <glm/vec3.hpp>

namespace quorin::dawn {

class TargetedTransform;

// The handle of a perspective camera, through which the camera inspector, the viewports, the
// render menu and the scripts read and change it. Every setter is one undoable edit (a direct
// write for a system-level camera) and returns true when the camera changed; a value equal to
// the stored one, an entity that is gone or is not a camera, or a locked camera change nothing.
// Such a handle reads a new camera's values.
class Camera : public Asset {
public:
    using Asset::Asset;

    // Width over height of the camera's images.
    [[nodiscard]] double ratio() const;
    bool setRatio(double ratio);

    [[nodiscard]] double exposureCorrection() const;
    // Stored within [0.1, 5].
    bool setExposureCorrection(double correction);

    // The field of view in degrees.
    [[nodiscard]] double fov() const;
    // Stored within [10, 110] degrees.
    bool setFov(double degrees);

    // The world position.
    [[nodiscard]] glm::vec3 position() const;
    // Moves the camera and its target point together.
    bool setPosition(const glm::vec3& position);

    // The point aimed at.
    [[nodiscard]] glm::vec3 target() const;
    // Turns the camera toward `target` from where it stands.
    bool setTarget(const glm::vec3& target);

    [[nodiscard]] const TargetedTransform& transform() const;
    bool setTransform(const TargetedTransform& transform);

    // "Focus": places the camera so that the object or group instance `item` is wholly in view,
    // for this camera's field of view and ratio. True when the camera now frames it (it may
    // already have); false for a handle without a camera, an item without placement or a
    // camera that may not be changed.
    bool focus(entt::entity item);
};

} // namespace quorin::dawn
