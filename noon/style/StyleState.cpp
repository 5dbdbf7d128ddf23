/*
 * Translates Qt's style flags into the mouse states, colour roles, palette groups and icon modes
 * that painting code works with, and does small colour sums. Wherever the mouse-state functions
 * tell these apart, disabled is tested before pressed and pressed before hovered; they differ in
 * what counts as hovered and in what they return at rest. The icon pixmap function builds on the
 * mode and state mappings, and nothing is kept between calls.
 */
#include "noon/style/StyleState.h"

#include <QPixmap>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace quorin::noon {

bool isActive(const QStyle::State& state) { return state.testFlag(QStyle::State_Active); }
bool isRaised(const QStyle::State& state) { return state.testFlag(QStyle::State_Raised); }
bool isOn(const QStyle::State& state) { return state.testFlag(QStyle::State_On); }
bool isChecked(const QStyle::State& state, bool extra) { return isOn(state) || extra; }
bool hasFocus(const QStyle::State& state) { return state.testFlag(QStyle::State_HasFocus); }
bool isSelected(const QStyle::State& state) { return state.testFlag(QStyle::State_Selected); }

MouseState getMouseState(const QStyle::State& state) {
    if (!state.testFlag(QStyle::State_Enabled)) return MouseState::Disabled;
    if (state.testFlag(QStyle::State_Sunken)) return MouseState::Pressed;
    if (state.testFlag(QStyle::State_MouseOver)) return MouseState::Hovered;
    return MouseState::Normal;
}

MouseState getMouseState(bool pressed, bool hovered, bool enabled) {
    if (!enabled) return MouseState::Disabled;
    if (pressed) return MouseState::Pressed;
    if (hovered) return MouseState::Hovered;
    return MouseState::Normal;
}

// A selected item gives Hovered even without the pointer over it. At rest the result is
// Transparent, where getMouseState would give Normal.
MouseState getItemMouseState(const QStyle::State& state) {
    if (!state.testFlag(QStyle::State_Enabled)) return MouseState::Disabled;
    if (state.testFlag(QStyle::State_Sunken)) return MouseState::Pressed;
    if (state.testFlag(QStyle::State_MouseOver) || state.testFlag(QStyle::State_Selected)) {
        return MouseState::Hovered;
    }
    return MouseState::Transparent;
}

// State_On joins the hover test, so a checked item at rest gives Hovered, while getItemMouseState
// gives Transparent.
MouseState getCheckableItemMouseState(const QStyle::State& state) {
    if (!state.testFlag(QStyle::State_Enabled)) return MouseState::Disabled;
    if (state.testFlag(QStyle::State_Sunken)) return MouseState::Pressed;
    if (state.testFlag(QStyle::State_MouseOver) || state.testFlag(QStyle::State_Selected) ||
        state.testFlag(QStyle::State_On)) {
        return MouseState::Hovered;
    }
    return MouseState::Transparent;
}

// An unselected item shows no hover or press unless `forced` is set: enabled with the pointer over
// it, it gives Transparent, but Hovered when forced.
MouseState getSelectionMouseState(const QStyle::State& state, bool forced) {
    if (!state.testFlag(QStyle::State_Selected) && !forced) {
        return state.testFlag(QStyle::State_Enabled) ? MouseState::Transparent : MouseState::Disabled;
    }
    return getMouseState(state);
}

MouseState getScrollBarSliderMouseState(const QStyle::State& state, QStyle::SubControls activeSubControls) {
    // Only while the slider alone is the active sub-control does it take the hover and pressed
    // colours; otherwise it stays invisible until the pointer is over the bar.
    if (activeSubControls == QStyle::SC_ScrollBarSlider && state != QStyle::State_None) {
        return getMouseState(state);
    }
    // Pressed is not reported on this path: a bar held down outside its slider gives Normal while
    // the pointer is over it.
    if (!state.testFlag(QStyle::State_Enabled)) return MouseState::Disabled;
    if (state.testFlag(QStyle::State_MouseOver)) return MouseState::Normal;
    return MouseState::Transparent;
}

ColorRole getColorRole(bool checked) { return checked ? ColorRole::Primary : ColorRole::Neutral; }
ColorRole getColorRole(int value) { return value == 1 ? ColorRole::Primary : ColorRole::Neutral; }

// Inactive is never returned, so an enabled widget in an inactive window keeps the Active colours.
QPalette::ColorGroup getPaletteColorGroup(const QStyle::State& state) {
    return state.testFlag(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
}

QIcon::Mode getIconMode(MouseState state) {
    switch (state) {
    case MouseState::Hovered:
    case MouseState::Pressed: return QIcon::Active;
    case MouseState::Disabled: return QIcon::Disabled;
    default: return QIcon::Normal;
    }
}

QIcon::State getIconState(int checked) { return checked == 1 ? QIcon::On : QIcon::Off; }

QColor withAlpha(const QColor& color, int alpha) {
    QColor result = color;
    result.setAlpha(std::clamp(alpha, 0, 255));
    return result;
}

QColor blendColors(const QColor& base, const QColor& overlay) {
    const double a1 = base.alphaF();
    const double r1 = base.redF() * a1;
    const double g1 = base.greenF() * a1;
    const double b1 = base.blueF() * a1;
    const double a2 = overlay.alphaF();
    const double r2 = overlay.redF() * a2;
    const double g2 = overlay.greenF() * a2;
    const double b2 = overlay.blueF() * a2;
    // The channels stay premultiplied: a translucent base comes back premultiplied.
    const auto channel = [](double value) { return static_cast<unsigned>(static_cast<int>(value * 255.0)) & 0xffu; };
    // Two half-transparent colours give 0.5 + 0.5 - 0.25 = 0.75, stored as 191 because channel()
    // cuts off the fraction of 191.25.
    const unsigned alpha = channel(a2 + a1 - a2 * a1);
    const unsigned red = channel((1.0 - a2) * r1 + r2);
    const unsigned green = channel((1.0 - a2) * g1 + g2);
    const unsigned blue = channel((1.0 - a2) * b1 + b2);
    return QColor::fromRgba((alpha << 24) | (red << 16) | (green << 8) | blue);
}

namespace {

// Undoes the sRGB transfer curve. The linear piece serves the darkest values and meets the power
// curve at 0.04045, where both give about 0.0031.
double linearChannel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& color) {
    return 0.2126 * linearChannel(color.redF()) + 0.7152 * linearChannel(color.greenF()) +
           0.0722 * linearChannel(color.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A top-level widget has no window handle until its native window is created, so a ratio asked for
// earlier is 1.0.
double getDevicePixelRatio(const QWidget* widget) {
    if (widget == nullptr) return 1.0;
    const QWidget* window = widget->window();
    if (window == nullptr) return 1.0;
    const QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->devicePixelRatio() : 1.0;
}

// `size` is in logical pixels: 16 x 16 at a ratio of 1.5 requests 24 x 24, and tagging the pixmap
// with 1.5 makes 24 device pixels draw as 16 logical ones.
QPixmap getIconPixmap(const QIcon& icon, const QSize& size, double ratio, MouseState state, int checked) {
    const QSize pixelSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
    QPixmap pixmap = icon.pixmap(pixelSize, getIconMode(state), getIconState(checked));
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace quorin::noon
