#pragma once

#include <QString>

class QWidget;

namespace quorin::noon {
class ThemeManager;
}

namespace quorin::test {

// Writes the widget's picture under the light and the dark theme to
// test-output/ui/<area>/<name>-light.png and <name>-dark.png, and leaves the light theme
// current. The widget is shown and laid out first. False when a picture could not be written.
[[nodiscard]] bool saveThemedPictures(QWidget& widget, noon::ThemeManager& themes, const QString& name,
                                      const QString& area = QStringLiteral("windows"));

} // namespace quorin::test
