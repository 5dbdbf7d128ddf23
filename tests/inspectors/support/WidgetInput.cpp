/*
 * Drives widgets as a user's hand would: keys, clicks and drags are sent as events to the point
 * where the style draws the part in question. Positions are asked of the widget's style at the
 * time of the call, so a widget has to be shown and laid out first. The helpers that assert return
 * nothing, and a failure in them ends only the helper, not the test that called it.
 */
#include "inspectors/support/WidgetInput.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace quorin::test {

void showAtInspectorWidth(QWidget* widget) {
    // A height hint below 40, such as the -1 of a plain widget without a layout, is raised to 40
    // so that there is an area to draw and click.
    widget->resize(kInspectorWidth, std::max(widget->sizeHint().height(), 40));
    widget->show();
    // Keyboard focus takes effect only inside the active window.
    QApplication::setActiveWindow(widget);
    if (widget->layout() != nullptr) {
        widget->layout()->activate();
    }
    QApplication::processEvents();
}

std::string text(double value) {
    return QString::number(value, 'f', 2).toStdString();
}

std::string text(const glm::vec2& v) {
    return "(" + text(v.x) + ", " + text(v.y) + ")";
}

std::string text(const glm::vec3& v) {
    return "(" + text(v.x) + ", " + text(v.y) + ", " + text(v.z) + ")";
}

void typeAsKeyboard(QWidget* widget, const QString& text) {
    static const QString shifted = QStringLiteral("~!@#$%^&*()_+{}|:\"<>?");
    for (const QChar c : text) {
        // In "A:b" the first two characters get Shift and the last does not.
        const bool shift = c.isUpper() || shifted.contains(c);
        // QTest presses Shift before the key and releases it after, as a keyboard does.
        QTest::keyClick(widget, c.toLatin1(), shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

void typeAndReturn(QAbstractSpinBox* box, const QString& typed) {
    box->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    box->selectAll();
    typeAsKeyboard(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& position, Qt::MouseButtons held) {
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, held, Qt::NoModifier);
    // Delivered before the call returns, so the event can live on the stack.
    QApplication::sendEvent(widget, &event);
}

namespace {

// QSlider keeps its own initStyleOption protected, so the fields the style needs to place handle
// and groove are copied by hand.
QStyleOptionSlider sliderOption(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    return option;
}

} // namespace

QPoint sliderHandleCentre(QSlider* slider) {
    const QStyleOptionSlider option = sliderOption(slider);
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

void dragSlider(QSlider* slider, int value, int tolerance) {
    // A page just switched to lays itself out from a posted request.
    QApplication::processEvents();
    const QStyleOptionSlider option = sliderOption(slider);
    QStyle* style = slider->style();
    const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const QPoint grab = sliderHandleCentre(slider);
    // The handle is held at its centre, so the offset from its left edge is added back to the
    // target. With a range of 0 to 100, a groove 110 wide from x 0 and a handle 10 wide, the span
    // is 100 and the offset 4; the value 30 lies at 34.
    const int offset = grab.x() - handle.x();
    const int span = groove.width() - handle.width();
    const int target = groove.x() +
                       QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span) +
                       offset;
    sendMouse(slider, QEvent::MouseButtonPress, grab, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseMove, QPoint(target, grab.y()), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, QPoint(target, grab.y()), Qt::NoButton);
    ASSERT_NEAR(slider->value(), value, tolerance) << "the drag missed its position";
}

void clickCheckBox(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

void chooseFromList(QComboBox* combo, int row) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QRect rect = view->visualRect(combo->model()->index(row, 0));
    // A hidden row has no valid rectangle, just like one beyond the end.
    ASSERT_TRUE(rect.isValid()) << "row " << row << " is not listed";
    QTest::mouseMove(view->viewport(), rect.center());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    // The click may have closed the list already, and then this does nothing.
    combo->hidePopup();
}

} // namespace quorin::test
