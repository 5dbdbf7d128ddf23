#include "dusk/shell/KeyboardHandover.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <algorithm>

#include <xcb/xproto.h>

namespace quorin::dusk {

namespace {

// Enough for windows closed one after another within the time keys wait to be read.
constexpr std::size_t closedWindowsKept = 16;

bool takesTheKeyboard(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop &&
           !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace

KeyboardHandover::KeyboardHandover() {
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

KeyboardHandover::~KeyboardHandover() {
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
}

QWidget* KeyboardHandover::keyboardHolder() {
    QWidget* holder = QApplication::activePopupWidget();
    if (holder == nullptr) {
        holder = QApplication::activeWindow();
    }
    return holder != nullptr && holder->isVisible() ? holder : nullptr;
}

bool KeyboardHandover::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key the window system gave to a window that has closed since it was typed.
        if (!event->spontaneous() || !watched->isWindowType() || static_cast<QWindow*>(watched)->isVisible()) {
            break;
        }
        QWidget* holder = keyboardHolder();
        QWindow* target = holder != nullptr ? holder->windowHandle() : nullptr;
        if (target == nullptr || target == watched) {
            break;
        }
        QCoreApplication::sendEvent(target, event);
        return true;
    }
    case QEvent::WindowActivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            activated(static_cast<QWidget*>(watched));
        }
        break;
    case QEvent::WindowDeactivate:
        // The program lost the keyboard to another program; a window that deactivates because it
        // is being hidden still held it.
        if (watched == m_holder && !m_holder->isHidden()) {
            m_holder = nullptr;
        }
        break;
    case QEvent::Hide:
        // Closed or hidden by the program, not minimised.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            static_cast<QWidget*>(watched)->isHidden()) {
            hidden(static_cast<QWidget*>(watched));
        }
        break;
    case QEvent::Show:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            const WId id = static_cast<QWidget*>(watched)->internalWinId();
            m_closed.erase(std::remove(m_closed.begin(), m_closed.end(), id), m_closed.end());
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardHandover::activated(QWidget* window) {
    m_holder = window;
    std::erase_if(m_activated, [window](const QPointer<QWidget>& w) { return w == nullptr || w == window; });
    m_activated.emplace_back(window);
}

void KeyboardHandover::hidden(QWidget* window) {
    if (const WId id = window->internalWinId(); id != 0) {
        m_closed.push_back(id);
        if (m_closed.size() > closedWindowsKept) {
            m_closed.erase(m_closed.begin());
        }
    }
    if (!takesTheKeyboard(window)) {
        return;
    }
    if (window->windowType() == Qt::Popup) {
        // The application gives a closed popup's keys back to the active window; the window
        // system's focus, which the popup may have taken, goes back with them.
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active->isVisible() && QGuiApplication::focusWindow() == window->windowHandle()) {
            active->activateWindow();
        }
        return;
    }
    if (window != m_holder) {
        return;
    }
    m_holder = nullptr;
    // The window it was opened over, else the one active before it.
    QWidget* next = nullptr;
    if (QWidget* parent = window->parentWidget(); parent != nullptr && parent->window()->isVisible()) {
        next = parent->window();
    }
    for (auto it = m_activated.rbegin(); next == nullptr && it != m_activated.rend(); ++it) {
        QWidget* candidate = *it;
        if (candidate != nullptr && candidate != window && candidate->isVisible()) {
            next = candidate;
        }
    }
    if (next == nullptr) {
        return;
    }
    QApplication::setActiveWindow(next);
    next->activateWindow();
}

bool KeyboardHandover::nativeEventFilter(const QByteArray& eventType, void* message, long* /*result*/) {
    if (m_closed.empty() || eventType != "xcb_generic_event_t") {
        return false;
    }
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    const int type = generic->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    // The platform drops a key addressed to a window it no longer has; it is addressed instead
    // to the window that holds the keyboard now, at the same place on the screen.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(generic);
    if (std::find(m_closed.begin(), m_closed.end(), WId{key->event}) == m_closed.end()) {
        return false;
    }
    QWidget* holder = keyboardHolder();
    const WId id = holder != nullptr ? holder->internalWinId() : 0;
    if (id == 0 || id == WId{key->event}) {
        return false;
    }
    const QPoint local = holder->mapFromGlobal(QPoint(key->root_x, key->root_y));
    key->event = static_cast<xcb_window_t>(id);
    key->child = XCB_NONE;
    key->event_x = static_cast<int16_t>(local.x());
    key->event_y = static_cast<int16_t>(local.y());
    return false;
}

} // namespace quorin::dusk
