#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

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

    // Windows in the order they were last made active, the latest last.
    std::vector<QPointer<QWidget>> m_activated;
    // The window that holds the keyboard, until it closes or the program loses the keyboard.
    QPointer<QWidget> m_holder;
    // The window system's ids of windows that closed lately: keys still addressed to them are
    // keys typed ahead of the close.
    std::vector<WId> m_closed;
};

} // namespace quorin::dusk
