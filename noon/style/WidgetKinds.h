#pragma once

class QWidget;

namespace quorin::noon {

// Which widgets the style's polish touches, and how.
[[nodiscard]] bool isButtonWidget(const QWidget* widget);
[[nodiscard]] bool isHoverTrackedWidget(const QWidget* widget);
[[nodiscard]] bool isItemView(const QWidget* widget);
[[nodiscard]] bool needsFocusFrame(const QWidget* widget);
[[nodiscard]] bool isClickFocusable(const QWidget* widget);
[[nodiscard]] bool isInputWidget(const QWidget* widget);
[[nodiscard]] bool isWheelBlockedWidget(const QWidget* widget);
// A tool button placed in a tool bar (not the bar's extension button).
[[nodiscard]] bool isToolBarButton(const QWidget* widget);

} // namespace quorin::noon
