#pragma once

#include "noon/theme/ThemeTypes.h"

#include <QColor>
#include <QIcon>
#include <QStyle>

class QPixmap;
class QSize;
class QWidget;

namespace quorin::noon {

// Turning a QStyle::State (or plain flags) into the toolkit's vocabulary: the mouse state that the
// theme's getters take, colour roles, palette groups and icon modes; plus colour operations.

[[nodiscard]] bool isActive(const QStyle::State& state);
[[nodiscard]] bool isRaised(const QStyle::State& state);
[[nodiscard]] bool isOn(const QStyle::State& state);
[[nodiscard]] bool isChecked(const QStyle::State& state, bool extra);
[[nodiscard]] bool hasFocus(const QStyle::State& state);
[[nodiscard]] bool isSelected(const QStyle::State& state);

[[nodiscard]] MouseState getMouseState(const QStyle::State& state);
[[nodiscard]] MouseState getMouseState(bool pressed, bool hovered, bool enabled);
[[nodiscard]] MouseState getItemMouseState(const QStyle::State& state);
[[nodiscard]] MouseState getCheckableItemMouseState(const QStyle::State& state);
[[nodiscard]] MouseState getSelectionMouseState(const QStyle::State& state, bool forced);
[[nodiscard]] MouseState getScrollBarSliderMouseState(const QStyle::State& state,
                                                      QStyle::SubControls activeSubControls);

[[nodiscard]] ColorRole getColorRole(bool checked);
[[nodiscard]] ColorRole getColorRole(int value);
[[nodiscard]] QPalette::ColorGroup getPaletteColorGroup(const QStyle::State& state);
[[nodiscard]] QIcon::Mode getIconMode(MouseState state);
[[nodiscard]] QIcon::State getIconState(int checked);

// A copy of the colour with its alpha set to `alpha` clamped to 0..255.
[[nodiscard]] QColor withAlpha(const QColor& color, int alpha);
// The overlay composed over the base; the result stays premultiplied (see the implementation).
[[nodiscard]] QColor blendColors(const QColor& base, const QColor& overlay);

// The contrast ratio of two opaque colours by their relative luminance, from 1 (alike) to 21
// (black on white); alpha is ignored.
[[nodiscard]] double contrastRatio(const QColor& a, const QColor& b);

[[nodiscard]] double getDevicePixelRatio(const QWidget* widget);
[[nodiscard]] QPixmap getIconPixmap(const QIcon& icon, const QSize& size, double ratio, MouseState state,
                                    int checked);

} // namespace quorin::noon
