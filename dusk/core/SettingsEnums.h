#pragma once

#include <QObject>

namespace quorin::dusk {
Q_NAMESPACE

// The mode of the left mouse button in the viewport; not stored, every run starts with Rotate
// (shown as "Select"). Count is the number of modes, never a mode.
enum class ActionMode { Rotate = 0, Pipette = 1, Orbit = 2, Pan = 3, Zoom = 4, Count = 5 };
Q_ENUM_NS(ActionMode)

// How much of the interface is offered; there is no level 2.
enum class InterfaceLevel { Standard = 0, Administrator = 1, Debug = 3 };
Q_ENUM_NS(InterfaceLevel)

// The unit in which a camera's focal is shown.
enum class FocalUnit { Degrees = 0, Millimeters = 1 };
Q_ENUM_NS(FocalUnit)

} // namespace quorin::dusk
