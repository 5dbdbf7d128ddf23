#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <QEvent>
#include <QPoint>

#include <string>

class QAbstractSpinBox;
class QCheckBox;
class QComboBox;
class QSlider;
class QString;
class QWidget;

namespace quorin::test {

// The width of the sidebar's inspector column, at which the tests lay pages and editors out.
constexpr int kInspectorWidth = 338;

// Shows the widget at the inspector's width, laid out, as the sidebar would.
void showAtInspectorWidth(QWidget* widget);

// Numbers and vectors as the inspectors' tests log and compare them: two decimals.
[[nodiscard]] std::string text(double value);
[[nodiscard]] std::string text(const glm::vec2& v);
[[nodiscard]] std::string text(const glm::vec3& v);

// Types the text key by key as a keyboard sends it: Shift pressed before each capital and each
// character a US layout shifts (":", "?", ...) and released after it.
void typeAsKeyboard(QWidget* widget, const QString& text);

// Replaces the spin box's text by typing, then confirms with Return.
void typeAndReturn(QAbstractSpinBox* box, const QString& typed);

// A left-button mouse event at a point of the widget, `held` the buttons down after it.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& position, Qt::MouseButtons held);

// The centre of the slider's handle, where a user grabs it.
[[nodiscard]] QPoint sliderHandleCentre(QSlider* slider);

// Presses the slider's handle, drags it to where `value` lies and lets go; the slider must land
// within `tolerance` of `value`.
void dragSlider(QSlider* slider, int value, int tolerance = 0);

// Clicks the check box on its indicator, where a user aims.
void clickCheckBox(QCheckBox* box);

// Opens the combo's list and clicks the row.
void chooseFromList(QComboBox* combo, int row);

} // namespace quorin::test
