#pragma once

// What a view remembers between ticks about the interaction in progress: a camera drag, an
// object drag on the manipulator, a keyboard move with its glide, the last wheel zoom's pivot and
// a dropped store item waiting for its download and import.

#include "dusk/core/SettingsEnums.h"

#include "api/Transform.h"
#include "online/MediaPackageRecords.h"
#include "render/PickResult.h"

#include "entt/entity/entity.hpp"

#include <QPoint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <variant>

namespace quorin::dusk {

// A camera drag: the pick at the press, the cursor motion since then in logical pixels, the
// camera the drag moves from and the mode of the drag. The camera is the one at the press until
// something else moves the camera during the drag (a wheel notch, the arrow keys): the drag then
// goes on from the moved camera, and `startMotion` is the motion it had then.
struct NavigationDrag {
    dawn::PickResult pivot;
    glm::vec2 motion{0.0f};
    dawn::TargetedTransform start;
    ActionMode mode = ActionMode::Rotate;
    glm::vec2 startMotion{0.0f};

    // The drag goes on from `camera`, where the cursor is now.
    void restartFrom(const dawn::TargetedTransform& camera) {
        start = camera;
        start.updateMatrix();
        startMotion = motion;
    }
};

// The arrow and page keys' move: its speed in units per second and its direction (not unit).
struct KeyMove {
    double speed = 0.0;
    glm::vec3 direction{0.0f};
};

// The cursor pixel of the last wheel zoom and the point it zooms toward.
struct WheelZoom {
    QPoint pixel;
    glm::vec3 pivot{0.0f};
};

// A drag of a manipulator handle: the grabbed point on the cursor ray at the press, the
// manipulator's centre moved by the same offset, the handle, the item's transform at the press,
// the aimed point of a camera or light (auxiliary view only) and the item.
struct ObjectDrag {
    glm::vec3 grab{0.0f};
    glm::vec3 origin{0.0f};
    std::uint32_t handle = 0;
    dawn::Transform start;
    glm::vec3 extra{0.0f};
    entt::entity entity = entt::null;
};

// A store item dropped before its package was downloaded or imported: where it goes and what.
struct PendingMediaDrop {
    dawn::PickResult pick;
    dawn::MediaId media;
};

// The mouse interaction in progress, if any.
using Interaction = std::variant<std::monostate, NavigationDrag, ObjectDrag>;

} // namespace quorin::dusk
