#pragma once

#include <QObject>

class QAbstractItemView;
class QMenu;
class QTabBar;
class QToolButton;
class QWidget;

namespace quorin::noon {

class NoonStyle;
class WidgetAnimationManager;

// Event filters the style's polish installs to change how some Qt widgets behave. Each is a
// child of the widget it serves.

// Places and paints the clear/action button inside a line edit; a click acts as Return.
class LineEditButtonEventFilter : public QObject {
public:
    LineEditButtonEventFilter(NoonStyle* style, WidgetAnimationManager* animations, QToolButton* button);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NoonStyle* m_style;
    WidgetAnimationManager* m_animations;
    QToolButton* m_button;
};

// Shifts a menu opened from the menu bar so that its inset panel lines up under the item.
class MenuEventFilter : public QObject {
public:
    explicit MenuEventFilter(QMenu* menu);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* m_menu;
};

// Makes a combo-box popup at least as wide as its widest item.
class ComboboxItemViewFilter : public QObject {
public:
    explicit ComboboxItemViewFilter(QAbstractItemView* view);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
};

// Passes the wheel of an unfocused slider or spin box on to its parent (the scroll area).
class MouseWheelBlockerEventFilter : public QObject {
public:
    explicit MouseWheelBlockerEventFilter(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_widget;
};

// Repaints the tab bar when the pointer enters or leaves a scroll button, and lays its tabs out
// again once the scroll buttons appear or go: while they show, a tab is no wider than the room in
// front of them (see NoonStyle::sizeFromContents).
class TabBarButtonEventFilter : public QObject {
public:
    explicit TabBarButtonEventFilter(QTabBar* tabBar);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTabBar* m_tabBar;
};

// Middle-click closing, right-click context menus, wheel scrolling and scroll-button repaints.
class TabBarEventFilter : public QObject {
public:
    explicit TabBarEventFilter(QTabBar* tabBar);
    bool eventFilter(QObject* watched, QEvent* event) override;

    [[nodiscard]] QToolButton* leftButton() const { return m_leftButton; }
    [[nodiscard]] QToolButton* rightButton() const { return m_rightButton; }

private:
    QTabBar* m_tabBar;
    QToolButton* m_leftButton{nullptr};
    QToolButton* m_rightButton{nullptr};
};

} // namespace quorin::noon
