#include "dusk/shell/KeyboardHandover.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace quorin::dusk {

namespace {

// Enough for windows closed one after another within the time keys wait to be read.
constexpr std::size_t closedWindowsKept = 16;
// Keys typed ahead of a question are a hand's burst; beyond this many the platform's own
// behaviour (dropping them) holds.
constexpr std::size_t heldKeysKept = 256;
constexpr std::chrono::milliseconds giveBackAfter{2000};
constexpr char markAtomName[] = "_SOLVANENOX_HELD_KEYS_BACK";

bool takesTheKeyboard(const QWidget* window) {
    const Qt::WindowType type = window->windowType();
    return type != Qt::ToolTip && type != Qt::SplashScreen && type != Qt::Desktop &&
           !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

} // namespace

KeyboardHandover::KeyboardHandover() {
    // Keys held for a question the window system never focuses (the program lost the keyboard
    // meanwhile), or a mark that never comes back, do not leave the keyboard held: after a
    // while the keys go where the window system gives them, as they would have without this.
    m_giveBack.setSingleShot(true);
    m_giveBack.setInterval(giveBackAfter);
    connect(&m_giveBack, &QTimer::timeout, this, [this] {
        m_markSent = false;
        if (m_held.empty()) {
            m_holding = false;
        } else {
            sendHeldKeys();
        }
    });
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
}

KeyboardHandover::~KeyboardHandover() {
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
    if (m_connection != nullptr) {
        xcb_disconnect(m_connection);
    }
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
    case QEvent::ShortcutOverride:
        // The key read last is being acted on: what its command does (opening windows, a
        // question) meets the platform's usual order again.
        if (event->spontaneous()) {
            QWindowSystemInterface::setSynchronousWindowSystemEvents(false);
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (event->spontaneous()) {
            QWindowSystemInterface::setSynchronousWindowSystemEvents(false);
        }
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
            sendHeldKeysOnceTheQuestionHasTheKeyboard();
            if (watched == m_unansweredQuestion) {
                m_unansweredQuestion = nullptr;
            }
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
            // A question closed before it had the keyboard: its held keys go where the window
            // system gives them now.
            if (m_holding && !m_markSent && static_cast<QWidget*>(watched)->internalWinId() == m_heldFor) {
                sendHeldKeys();
            }
            hidden(static_cast<QWidget*>(watched));
        }
        break;
    case QEvent::Show:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            static_cast<QWidget*>(watched)->isModal()) {
            // A question just shown: keys typed before it takes the keyboard are meant for it.
            m_unansweredQuestion = static_cast<QWidget*>(watched);
        }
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

QWidget* KeyboardHandover::blockingQuestion() const {
    // An open popup takes the keys itself, modal question or not.
    if (QApplication::activePopupWidget() != nullptr) {
        return nullptr;
    }
    // Only a question that has not had the keyboard yet: a key typed at a window that a question
    // shown long before blocks was typed there on purpose, and is dropped as ever.
    QWidget* question = QApplication::activeModalWidget();
    if (question == nullptr || question != m_unansweredQuestion || !question->isVisible() ||
        question->internalWinId() == 0 ||
        question->windowHandle() == nullptr || m_windowSystemFocus == question->internalWinId()) {
        return nullptr;
    }
    // The platform gives keys to the window the window system focused last.
    const QWidget* target = QWidget::find(m_windowSystemFocus);
    if (target == nullptr || !target->isWindow() || target->windowHandle() == nullptr ||
        target->windowType() == Qt::Popup) {
        return nullptr;
    }
    const QWindow* questionWindow = question->windowHandle();
    const QWindow* targetWindow = target->windowHandle();
    if (questionWindow->isAncestorOf(targetWindow, QWindow::IncludeTransients)) {
        return nullptr;
    }
    // A window-modal question blocks only the windows it was opened over.
    if (question->windowModality() == Qt::WindowModal &&
        !targetWindow->isAncestorOf(questionWindow, QWindow::IncludeTransients)) {
        return nullptr;
    }
    return question;
}

xcb_connection_t* KeyboardHandover::connection() {
    if (m_connection == nullptr) {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection) != 0) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
            return nullptr;
        }
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(m_connection, 0, std::strlen(markAtomName), markAtomName);
        if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_connection, cookie, nullptr)) {
            m_markAtom = reply->atom;
            std::free(reply);
        }
    }
    return m_markAtom != XCB_ATOM_NONE ? m_connection : nullptr;
}

bool KeyboardHandover::hold(const xcb_key_press_event_t& key, const QWidget& question) {
    if (connection() == nullptr) {
        return false;
    }
    if (!m_holding) {
        m_holding = true;
        m_heldFor = question.internalWinId();
        m_giveBack.start();
    }
    m_held.push_back(key);
    return true;
}

void KeyboardHandover::sendHeldKeysOnceTheQuestionHasTheKeyboard() {
    // Both the window system's focus (which the platform gives keys to) and the application's
    // active window (whose focus widget takes them) must be the question's, else a key sent back
    // now is dropped again or reaches the question before its own focus widget is set.
    const QWidget* active = QApplication::activeWindow();
    if (m_holding && !m_markSent && m_windowSystemFocus == m_heldFor && active != nullptr &&
        active->internalWinId() == m_heldFor) {
        sendHeldKeys();
    }
}

void KeyboardHandover::sendHeldKeys() {
    xcb_connection_t* link = connection();
    if (link == nullptr || m_held.empty()) {
        m_held.clear();
        m_holding = false;
        m_markSent = false;
        m_giveBack.stop();
        return;
    }
    // Sent to the window each key was typed at: the platform gives a key to the window the
    // window system focused last, the question by now.
    for (const xcb_key_press_event_t& key : m_held) {
        const bool press = (key.response_type & ~0x80) == XCB_KEY_PRESS;
        xcb_send_event(link, 0, key.event, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
    }
    // The mark goes to the window the last key was typed at. Were it destroyed meanwhile, the
    // mark is lost and the give-back timer ends the holding.
    xcb_client_message_event_t mark{};
    mark.response_type = XCB_CLIENT_MESSAGE;
    mark.format = 32;
    mark.window = m_held.back().event;
    mark.type = m_markAtom;
    xcb_send_event(link, 0, mark.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
    xcb_flush(link);
    // Refusals (a window gone meanwhile) come back on this connection: nothing waits for them.
    while (xcb_generic_event_t* answer = xcb_poll_for_event(link)) {
        std::free(answer);
    }
    m_held.clear();
    m_markSent = true;
    m_giveBack.start();
}

bool KeyboardHandover::nativeEventFilter(const QByteArray& eventType, void* message, long* /*result*/) {
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    auto* generic = static_cast<xcb_generic_event_t*>(message);
    const bool sentByAClient = (generic->response_type & 0x80) != 0;
    const int type = generic->response_type & ~0x80;
    // The platform reads every waiting event of the window system before it hands the first
    // to the application: keys typed in one burst would all be addressed before the first of
    // them opened a question. A key is handed on as it is read (until its delivery starts, see
    // eventFilter), so the keys after one that opens a question are read with the question
    // there, and held for it below.
    const bool isKey = type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE;
    QWindowSystemInterface::setSynchronousWindowSystemEvents(false);
    if (isKey) {
        // What was read before the key still waits to be handed on: a click, a focus change. It
        // acts first, else the key, handed on at once, would act before it: a click followed by
        // a shortcut that opens a question would reach its window after the question blocked it,
        // and be dropped.
        QWindowSystemInterface::flushWindowSystemEvents();
        QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
    }
    if (type == XCB_FOCUS_IN) {
        const auto* focus = reinterpret_cast<const xcb_focus_in_event_t*>(generic);
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
            m_windowSystemFocus = focus->event;
            sendHeldKeysOnceTheQuestionHasTheKeyboard();
        }
        return false;
    }
    if (type == XCB_CLIENT_MESSAGE) {
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(generic);
        if (m_markAtom == XCB_ATOM_NONE || client->type != m_markAtom) {
            return false;
        }
        // The held keys are back; keys that came meanwhile were held behind them.
        m_markSent = false;
        if (m_held.empty()) {
            m_holding = false;
            m_giveBack.stop();
        } else {
            sendHeldKeys();
        }
        return true;
    }
    if (!isKey) {
        return false;
    }
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(generic);
    if (!sentByAClient) {
        if (m_holding) {
            if (m_held.size() < heldKeysKept) {
                m_held.push_back(*key);
            }
            return true;
        }
        if (const QWidget* question = blockingQuestion(); question != nullptr && hold(*key, *question)) {
            return true;
        }
    }
    if (m_closed.empty()) {
        return false;
    }
    // The platform drops a key addressed to a window it no longer has; it is addressed instead
    // to the window that holds the keyboard now, at the same place on the screen.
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
