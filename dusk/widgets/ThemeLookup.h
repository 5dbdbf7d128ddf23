#pragma once

class QWidget;

namespace quorin::noon {
class Theme;
}

namespace quorin::dusk {

// The theme a widget paints with: the application style's current theme when the
// widget's style is the toolkit's, else a theme with the built-in values.
[[nodiscard]] const noon::Theme& themeFor(const QWidget* widget);

} // namespace quorin::dusk
