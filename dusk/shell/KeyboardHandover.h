#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <vector>

#include <xcb/xproto.h>

struct xcb_connection_t;

namespace quorin::dusk {

// Keys typed ahead act where the hand meant them when the window that had the keyboard closes
// before the program has read them: a question answered by Space, with Ctrl+O typed at once
// after it. The window system addressed every one of those keys to the question; the program
// reads the later ones after the question has gone.
//
// - A window that closes while it holds the keyboard hands it at once to the window it was
//   opened over (the one active before it), so that a shortcut typed ahead finds its window
//   active when the program reads it, and the window system's focus follows.
// - A key that reaches a window of the program after the window closed (hidden, or destroyed,
//   which the platform would drop it for) goes on to the window that holds the keyboard then.
//
// - A key the platform gives to a window that a question opened since then blocks (typed at
//   the main window before the question showed and took the keyboard) would be dropped. It is
//   held until the window system has focused the question, then sent back through the window
//   system in the order typed, with every key that came meanwhile, so that it reaches the
//   question.
//
// Installed once on the application, it covers every question, dialog and popup of the program
// whichever code opens it. Popups (the command palette, menus) take the keys typed at another
// window of the program while they are open already; this class gives the keyboard back when
// such a popup had taken the window system's focus.
class KeyboardHandover : public QObject, public QAbstractNativeEventFilter {
public:
    KeyboardHandover();
    ~KeyboardHandover() override;

    KeyboardHandover(const KeyboardHandover&) = delete;
    KeyboardHandover& operator=(const KeyboardHandover&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    void activated(QWidget* window);
    void hidden(QWidget* window);
    // The window that takes the keys now: the open popup, else the active window.
    [[nodiscard]] static QWidget* keyboardHolder();
    // The question that blocks the window the platform gives keys to now, if any.
    [[nodiscard]] QWidget* blockingQuestion() const;
    // Holds a key for the question; false when it cannot be sent back (no connection to send on).
    bool hold(const xcb_key_press_event_t& key, const QWidget& question);
    void sendHeldKeysOnceTheQuestionHasTheKeyboard();
    // Sends the held keys back in their order, then a mark that says they have all come back.
    void sendHeldKeys();
    // The program's own connection to the window system, opened the first time a key is held.
    [[nodiscard]] xcb_connection_t* connection();

    // Windows in the order they were last made active, the latest last.
    std::vector<QPointer<QWidget>> m_activated;
    // The window that holds the keyboard, until it closes or the program loses the keyboard.
    QPointer<QWidget> m_holder;
    // The window system's ids of windows that closed lately: keys still addressed to them are
    // keys typed ahead of the close.
    std::vector<WId> m_closed;
    // A question shown that has not been active yet.
    QPointer<QWidget> m_unansweredQuestion;
    // The window the platform gives keys to: the last one the window system focused.
    WId m_windowSystemFocus = 0;
    // Keys held for a question, in the order typed, and the question's window.
    std::vector<xcb_key_press_event_t> m_held;
    WId m_heldFor = 0;
    // Set from the first held key until the mark sent after the last held key came back.
    bool m_holding = false;
    bool m_markSent = false;
    QTimer m_giveBack;
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_markAtom = XCB_ATOM_NONE;
};

} // namespace quorin::dusk
