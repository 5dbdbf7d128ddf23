#pragma once

namespace quorin::noon {

// The interaction state of a control; the theme's colour getters pick a colour by it.
enum class MouseState : int {
    Transparent = 0,
    Normal = 1,
    Hovered = 2,
    Pressed = 3,
    Disabled = 4,
};

// The colour family of a getter: any value other than Primary (1) counts as Neutral.
enum class ColorRole : int {
    Neutral = 0,
    Primary = 1,
};

} // namespace quorin::noon
