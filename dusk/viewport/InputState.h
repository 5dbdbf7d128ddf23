#pragma once

// The keyboard, mouse-button, cursor and wheel input of one view between two engine ticks. The
// widget's event handlers record events; once per tick `advance` moves every key and button one
// step along its life (pressed, just pressed, held, released, just released, idle) and turns
// the axes' recorded values into this tick's deltas.

#include <QHash>
#include <QPoint>
#include <QPointF>

#include <initializer_list>

namespace quorin::dusk {

enum class KeyState : int {
    Idle = 0,
    // Event received, not yet seen by a tick.
    Pressed = 1,
    JustPressed = 2,
    Held = 3,
    // Event received, not yet seen by a tick.
    Released = 4,
    JustReleased = 5,
};

enum class InputAxis : int {
    // The cursor in widget coordinates, logical pixels.
    CursorX = 0,
    CursorY = 1,
    // The wheel's rotation in degrees.
    Wheel = 2,
};

class InputState {
public:
    struct AxisValue {
        float value = 0.0f;
        float previous = 0.0f;
        float delta = 0.0f;
    };

    // One tick's step of every entry; true when some input is active: a key not idle, a button
    // pressed or released in this or the last step (a button only held does not count), or an
    // axis that moved.
    bool advance();

    [[nodiscard]] KeyState keyState(int key) const { return m_keys.value(key, KeyState::Idle); }
    [[nodiscard]] KeyState buttonState(int button) const { return m_buttons.value(button, KeyState::Idle); }
    // A mouse button's state in this tick, as the views' gestures read it.
    struct ButtonFlags {
        bool justPressed = false;
        bool held = false;
        bool justReleased = false;
    };
    [[nodiscard]] ButtonFlags buttonFlags(int button) const;
    // Whether some mouse button is in one of `states`.
    [[nodiscard]] bool anyButton(std::initializer_list<KeyState> states) const;
    [[nodiscard]] float axisDelta(InputAxis axis) const;
    // The cursor axes' values truncated toward zero; 0 for an absent axis.
    [[nodiscard]] QPoint cursorPosition() const;
    // Where the cursor was before this tick's motion (at the last tick, or at a press this tick
    // sees), truncated the same way: the point a drag that starts in this tick starts from.
    [[nodiscard]] QPoint cursorOrigin() const;
    [[nodiscard]] bool hasAxis(InputAxis axis) const { return m_axes.contains(int(axis)); }

    // Value and previous both set: no motion.
    void setAxis(InputAxis axis, float value);
    void setAxisValue(InputAxis axis, float value, float previous);
    void moveAxis(InputAxis axis, float value);
    // The mouse moved to `position`: motion for the next tick, or only a place when no cursor
    // was recorded (after a focus loss), never a jump from 0.
    void moveCursor(const QPointF& position);
    void removeAxis(InputAxis axis) { m_axes.remove(int(axis)); }
    void clear();

    // A wheel event of `degrees` (vertical) at `position`, by its scroll phase: the wheel turns for
    // one tick (from an update, or without a phase) by the sum of the degrees turned since the last
    // tick, a begin turns it by nothing more, an end stops it once a tick has taken that sum. The cursor axes take
    // the position without any motion: motion that mouse moves recorded since the last tick is
    // kept, and a wheel event adds none, even one whose degrees round to nothing.
    void wheelTurned(Qt::ScrollPhase phase, float degrees, const QPointF& position);
    // A key released before any tick saw its press is kept back like a button's release.
    void keyPressed(int key);
    void keyReleased(int key);
    // A release of a button whose press no tick has seen yet is kept for the tick after the
    // press: a click between two ticks (one software-rendered frame lasts long) still gives one
    // tick with the button just pressed and the next one with it just released. False when the
    // release is kept back so.
    void buttonPressed(int button);
    bool buttonReleased(int button);

private:
    QHash<int, KeyState> m_keys;
    QHash<int, KeyState> m_buttons;
    QHash<int, AxisValue> m_axes;
    // Keys and buttons released before any tick saw their press.
    QHash<int, bool> m_deferredKeyReleases;
    QHash<int, bool> m_deferredReleases;

    // The axis takes `value` as its place, keeping the motion recorded since the last tick.
    void placeAxis(InputAxis axis, float value);
    // The cursor now, or before this tick's motion.
    [[nodiscard]] QPoint cursorAt(bool beforeMotion) const;
};

} // namespace quorin::dusk
