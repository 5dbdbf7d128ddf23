/*
 * Changes how line edit buttons, menus, combo box popups, wheel-driven widgets and tab bars react,
 * by seeing their events before they do. Returning true keeps an event from the widget, while
 * handing it to the base class lets the widget's normal handling go on. The menu and popup filters
 * install themselves, and the tab bar filter installs a second filter on its scroll buttons; the
 * others, the tab bar filter included, act only once the creating code installs them on their
 * widget. Each filter is a child of its widget, so it goes away with it.
 */
#include "noon/style/EventFilters.h"

#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/style/WidgetAnimation.h"
#include "noon/theme/Theme.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTabBar>
#include <QToolButton>
#include <QVariant>
#include <QWheelEvent>

namespace quorin::noon {

LineEditButtonEventFilter::LineEditButtonEventFilter(NoonStyle* style, WidgetAnimationManager* animations,
                                                     QToolButton* button)
    : QObject(button), m_style(style), m_animations(animations), m_button(button) {
    if (auto* lineEdit = qobject_cast<QLineEdit*>(button->parentWidget())) {
        // Connects signal to signal: a click emits returnPressed directly, with no key event sent
        // to the line edit.
        connect(button, &QToolButton::clicked, lineEdit, &QLineEdit::returnPressed);
    }
}

bool LineEditButtonEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_button) return QObject::eventFilter(watched, event);
    const Theme& theme = m_style->theme();
    const int size = theme.controlHeightMedium;
    switch (event->type()) {
    case QEvent::Resize:
        // The button's size is fixed by the Move case, so its own resize handling is skipped.
        event->ignore();
        return true;
    case QEvent::Move: {
        event->ignore();
        if (const QWidget* parent = m_button->parentWidget()) {
            // Whatever position the line edit chose is replaced by one at its right end, centred
            // vertically. In a line edit 200 by 32 with a spacing of 8 and a size of 28, the
            // button lands at 200 - 4 - 28 = 168 and 2. Setting the geometry can cause another
            // Move, but that one asks for the same place and so ends the chain.
            const QRect r = parent->rect();
            m_button->setGeometry(r.x() + r.width() - theme.spacing / 2 - size, r.y() + (r.height() - size) / 2, size,
                                  size);
        }
        return true;
    }
    case QEvent::Paint: {
        event->accept();
        // A disabled button paints nothing, and returning true also keeps QToolButton from
        // painting itself.
        if (!m_button->isEnabled()) return true;
        const MouseState state = getMouseState(m_button->isDown(), m_button->underMouse(), true);
        const QRect rect = m_button->rect();
        const QRect circle(rect.x() + (rect.width() - size) / 2, rect.y() + (rect.height() - size) / 2, size, size);
        // Asked for on each paint with the colour of the current state as the target, so a change
        // of state starts from here.
        const QColor color = m_animations->animateBackgroundColor(
            m_button, theme.toolButtonBackgroundColor(state, ColorRole::Neutral), theme.animationDuration);
        const QPixmap icon =
            getIconPixmap(m_button->icon(), theme.iconSize, getDevicePixelRatio(m_button), state, 0);
        const QRect iconRect(rect.x() + (rect.width() - theme.iconSize.width()) / 2,
                             rect.y() + (rect.height() - theme.iconSize.height()) / 2, theme.iconSize.width(),
                             theme.iconSize.height());
        QPainter painter(m_button);
        // The owner fades the button in through its "opacity" property; without it the button
        // stays invisible.
        painter.setOpacity(m_button->property("opacity").toDouble());
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawEllipse(circle);
        painter.drawPixmap(iconRect, icon);
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

MenuEventFilter::MenuEventFilter(QMenu* menu) : QObject(menu), m_menu(menu) { menu->installEventFilter(this); }

bool MenuEventFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only a menu whose parent is a menu bar is moved; submenus and context menus stay where they
    // open. The menu already has its position when it is shown, so the shift is relative to that:
    // with a spacing of 8, 16 to the left and 8 up.
    if (watched == m_menu && event->type() == QEvent::Show &&
        qobject_cast<QMenuBar*>(m_menu->parentWidget()) != nullptr) {
        if (const auto* style = qobject_cast<const NoonStyle*>(m_menu->style())) {
            const int spacing = style->theme().spacing;
            m_menu->setGeometry(m_menu->geometry().translated(-2 * spacing, -spacing));
        }
    }
    return QObject::eventFilter(watched, event);
}

ComboboxItemViewFilter::ComboboxItemViewFilter(QAbstractItemView* view) : QObject(view), m_view(view) {
    view->installEventFilter(this);
}

bool ComboboxItemViewFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show) {
        // Measured at each show, since the items may have changed since the last one; the new
        // minimum replaces the old, so it can also shrink.
        m_view->setMinimumWidth(m_view->sizeHintForColumn(0));
    }
    return QObject::eventFilter(watched, event);
}

MouseWheelBlockerEventFilter::MouseWheelBlockerEventFilter(QWidget* widget) : QObject(widget), m_widget(widget) {}

bool MouseWheelBlockerEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_widget && event->type() == QEvent::Wheel && !m_widget->hasFocus()) {
        // Ignored, the wheel goes on to the parent: the enclosing scroll area scrolls instead.
        event->ignore();
        // Returning true keeps the widget's own wheel handler from changing its value; ignoring
        // the event alone would not stop that handler.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

TabBarButtonEventFilter::TabBarButtonEventFilter(QTabBar* tabBar) : QObject(tabBar), m_tabBar(tabBar) {}

bool TabBarButtonEventFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Enter:
    // A repaint is enough here, as the pointer changes only the look and not the layout.
    case QEvent::Leave: m_tabBar->update(); break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // The tab bar shows or hides its scroll buttons while it lays its tabs out: the new
        // layout follows once that one is done (a resize event makes the tab bar lay out).
        QCoreApplication::postEvent(m_tabBar, new QResizeEvent(m_tabBar->size(), m_tabBar->size()));
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

TabBarEventFilter::TabBarEventFilter(QTabBar* tabBar) : QObject(tabBar), m_tabBar(tabBar) {
    // Expects just the two scroll buttons that QTabBar creates, the left one first. With any other
    // number of tool buttons, both pointers stay null, no button is set up, and the wheel handling
    // below finds nothing to click.
    const QList<QToolButton*> buttons = tabBar->findChildren<QToolButton*>();
    if (buttons.size() != 2) return;
    auto* buttonFilter = new TabBarButtonEventFilter(tabBar);
    m_leftButton = buttons.at(0);
    m_rightButton = buttons.at(1);
    for (QToolButton* button : buttons) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedSize(button->sizeHint());
        setAutoIconColorEnabled(button, false);
        button->installEventFilter(buttonFilter);
    }
}

bool TabBarEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_tabBar) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int index = m_tabBar->tabAt(mouse->pos());
        // A release beside the tabs or on a hidden tab goes on to the tab bar's normal handling,
        // as does one of the left button.
        if (index < 0 || !m_tabBar->isTabVisible(index)) break;
        if (mouse->button() == Qt::MiddleButton) {
            event->accept();
            emit m_tabBar->tabCloseRequested(index);
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            event->accept();
            emit m_tabBar->customContextMenuRequested(mouse->pos());
            return true;
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Touchpads may report a horizontal pixel distance, which is preferred; an ordinary wheel
        // reports none, so its vertical angle is used. One notch of 120 clicks the right scroll
        // button, and -120, or 120 marked as inverted, clicks the left one.
        int delta = wheel->pixelDelta().x();
        if (delta == 0) delta = wheel->angleDelta().y();
        if (wheel->inverted()) delta = -delta;
        if (delta > 0 && m_rightButton != nullptr) {
            // Going through click() leaves the scrolling to QTabBar, and a disabled button does
            // not react to it.
            m_rightButton->click();
            event->accept();
        } else if (delta < 0 && m_leftButton != nullptr) {
            m_leftButton->click();
            event->accept();
        } else {
            event->ignore();
        }
        // Returned in every case, so the wheel never switches the current tab as QTabBar would.
        // With no movement or no button to click, the event is ignored and can go on to the
        // parent.
        return true;
    }
    case QEvent::HoverMove: {
        // Repaints while the pointer is to the right of the left scroll button's left edge. Hover
        // moves arrive only if the tab bar has hover events enabled, and the event still reaches
        // it afterwards.
        if (m_leftButton != nullptr && static_cast<QHoverEvent*>(event)->pos().x() > m_leftButton->x()) {
            m_tabBar->update();
        }
        break;
    }
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorin::noon
