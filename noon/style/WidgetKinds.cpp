/*
 * Sorts widgets into the groups that a style treats alike, such as those with hover tracking, a
 * focus frame or wheel handling. The tests go by Qt class, so subclasses count too, and some also
 * look at the direct parent. A null widget belongs to no group.
 */
#include "noon/style/WidgetKinds.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace quorin::noon {

namespace {

// qobject_cast gives null for a null widget, so callers need a null check of their own only where
// they dereference the pointer.
template <typename T>
bool is(const QWidget* widget) {
    return qobject_cast<const T*>(widget) != nullptr;
}

} // namespace

bool isButtonWidget(const QWidget* widget) { return is<QPushButton>(widget) || is<QToolButton>(widget); }

// The dock separators are matched by class name, having no type here to cast to.
bool isHoverTrackedWidget(const QWidget* widget) {
    if (widget == nullptr) return false;
    return is<QAbstractButton>(widget) || is<QComboBox>(widget) || is<QMenuBar>(widget) || is<QScrollBar>(widget) ||
           is<QSplitterHandle>(widget) || is<QTabBar>(widget) || is<QAbstractSlider>(widget) ||
           is<QLineEdit>(widget) || is<QAbstractSpinBox>(widget) || is<QAbstractItemView>(widget) ||
           is<QGroupBox>(widget) || widget->inherits("QDockSeparator") || widget->inherits("QDockWidgetSeparator");
}

bool isItemView(const QWidget* widget) { return is<QAbstractItemView>(widget); }

bool needsFocusFrame(const QWidget* widget) {
    if (widget == nullptr) return false;
    const bool button = is<QCheckBox>(widget) || is<QPushButton>(widget) || is<QRadioButton>(widget) ||
                        is<QToolButton>(widget);
    // A button placed directly in a tab bar gets no frame.
    if (button) return !is<QTabBar>(widget->parentWidget());
    return is<QComboBox>(widget) || is<QLineEdit>(widget) ||
           (is<QAbstractSlider>(widget) && !is<QScrollBar>(widget)) || is<QGroupBox>(widget);
}

bool isClickFocusable(const QWidget* widget) {
    if (widget == nullptr || !(is<QAbstractButton>(widget) || is<QGroupBox>(widget))) return false;
    return widget->focusPolicy() == Qt::StrongFocus || widget->focusPolicy() == Qt::ClickFocus;
}

bool isInputWidget(const QWidget* widget) {
    return is<QAbstractButton>(widget) || is<QComboBox>(widget) || is<QLineEdit>(widget) ||
           is<QAbstractSpinBox>(widget);
}

// A scroll bar is a QAbstractSlider as well, so it has to be excluded by name.
bool isWheelBlockedWidget(const QWidget* widget) {
    return (is<QAbstractSlider>(widget) && !is<QScrollBar>(widget)) || is<QAbstractSpinBox>(widget);
}

// The object name rules out Qt's own extension button, which opens the actions that do not fit on
// the bar.
bool isToolBarButton(const QWidget* widget) {
    return is<QToolButton>(widget) && is<QToolBar>(widget->parentWidget()) &&
           widget->objectName() != QLatin1String("qt_toolbar_ext_button");
}

} // namespace quorin::noon
