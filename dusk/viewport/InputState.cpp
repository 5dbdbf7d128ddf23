/*
 * Keeps the input of one view as small state machines, one hash entry per key, button or axis.
 * Event handlers write into the hashes between ticks, and `advance` then steps each entry once and
 * computes the axis deltas, so queries made after it describe that one tick. Entries stay in their
 * hash as Idle after a release, and an absent entry reads as Idle or 0. Releases that come before
 * their press was seen wait in two side tables until the step after the press.
 */
#include "dusk/viewport/InputState.h"

#include <algorithm>
#include <cmath>

namespace quorin::dusk {

namespace {

// One step of a life: the event states Pressed and Released become visible states, Held and Idle
// stay as they are, and the Just states last a single tick.
KeyState next(KeyState state) {
    switch (state) {
    case KeyState::Pressed:
        return KeyState::JustPressed;
    case KeyState::JustPressed:
    case KeyState::Held:
        return KeyState::Held;
    case KeyState::Released:
        return KeyState::JustReleased;
    case KeyState::JustReleased:
    case KeyState::Idle:
        return KeyState::Idle;
    }
    return KeyState::Idle;
}

} // namespace

bool InputState::advance() {
    bool active = false;
    for (auto entry = m_keys.begin(); entry != m_keys.end(); ++entry) {
        active = active || entry.value() != KeyState::Idle;
        // `take` removes the mark and gives false when there is none. A key tapped between two
        // ticks thus reads JustPressed, then JustReleased, then Idle in three successive steps,
        // without being Held.
        if (entry.value() == KeyState::JustPressed && m_deferredKeyReleases.take(entry.key())) {
            entry.value() = KeyState::JustReleased;
            continue;
        }
        entry.value() = next(entry.value());
    }
    for (auto entry = m_buttons.begin(); entry != m_buttons.end(); ++entry) {
        const KeyState state = entry.value();
        // Judged on the state before this step, so the step that turns JustReleased into Idle
        // still counts as active.
        active = active || (state != KeyState::Idle && state != KeyState::Held);
        // The press was seen by the last tick: the release kept back is this tick's.
        if (state == KeyState::JustPressed && m_deferredReleases.take(entry.key())) {
            entry.value() = KeyState::JustReleased;
            continue;
        }
        entry.value() = next(state);
    }
    for (AxisValue& axis : m_axes) {
        // With previous 100 and value 112 the delta is 12. Previous then becomes 112, so a tick
        // without new motion gives 0.
        axis.delta = axis.value - axis.previous;
        axis.previous = axis.value;
        active = active || axis.delta != 0.0f;
    }
    return active;
}

float InputState::axisDelta(InputAxis axis) const {
    const auto found = m_axes.constFind(int(axis));
    return found != m_axes.constEnd() ? found->delta : 0.0f;
}

QPoint InputState::cursorPosition() const {
    return cursorAt(false);
}

QPoint InputState::cursorOrigin() const {
    return cursorAt(true);
}

QPoint InputState::cursorAt(bool beforeMotion) const {
    const auto truncated = [this, beforeMotion](InputAxis axis) {
        const auto found = m_axes.constFind(int(axis));
        if (found == m_axes.constEnd()) {
            return 0;
        }
        // The delta is still this tick's, so taking it off gives the earlier place: value 12.7
        // with delta 3 gives 9.
        return int(std::trunc(beforeMotion ? found->value - found->delta : found->value));
    };
    return {truncated(InputAxis::CursorX), truncated(InputAxis::CursorY)};
}

void InputState::setAxis(InputAxis axis, float value) {
    setAxisValue(axis, value, value);
}

void InputState::setAxisValue(InputAxis axis, float value, float previous) {
    AxisValue& entry = m_axes[int(axis)];
    entry.value = value;
    entry.previous = previous;
}

void InputState::moveAxis(InputAxis axis, float value) {
    m_axes[int(axis)].value = value;
}

void InputState::moveCursor(const QPointF& position) {
    const auto move = [this](InputAxis axis, double value) {
        if (hasAxis(axis)) {
            moveAxis(axis, float(value));
        } else {
            setAxis(axis, float(value));
        }
    };
    move(InputAxis::CursorX, position.x());
    move(InputAxis::CursorY, position.y());
}

void InputState::placeAxis(InputAxis axis, float value) {
    const auto found = m_axes.find(int(axis));
    if (found == m_axes.end()) {
        setAxis(axis, value);
        return;
    }
    // Shifts previous by the same distance as the value, so their difference survives: previous
    // 100 and value 110, placed at 150, become 140 and 150, still a motion of 10.
    found->previous += value - found->value;
    found->value = value;
}

void InputState::wheelTurned(Qt::ScrollPhase phase, float degrees, const QPointF& position) {
    // What earlier events turned and no tick has taken yet: every notch turns the view, however
    // many arrive before the next tick.
    const auto wheel = m_axes.constFind(int(InputAxis::Wheel));
    const float untaken = wheel != m_axes.constEnd() ? wheel->value - wheel->previous : 0.0f;
    switch (phase) {
    case Qt::ScrollBegin:
        // A begin places the wheel without turning it.
        setAxisValue(InputAxis::Wheel, untaken, 0.0f);
        break;
    case Qt::ScrollEnd:
        // An end stops the wheel, after the tick that takes what it turned.
        if (untaken == 0.0f) {
            removeAxis(InputAxis::Wheel);
        }
        return;
    case Qt::NoScrollPhase:
    case Qt::ScrollUpdate:
    case Qt::ScrollMomentum:
        // Previous is 0, so the value is itself the sum not yet taken. Two notches of 15 degrees
        // before a tick give 15, then 30, and the tick reads a delta of 30.
        setAxisValue(InputAxis::Wheel, untaken + degrees, 0.0f);
        break;
    default:
        return;
    }
    placeAxis(InputAxis::CursorX, float(position.x()));
    placeAxis(InputAxis::CursorY, float(position.y()));
}

void InputState::clear() {
    m_keys.clear();
    m_buttons.clear();
    m_axes.clear();
    m_deferredKeyReleases.clear();
    m_deferredReleases.clear();
}

void InputState::keyPressed(int key) {
    m_keys[key] = KeyState::Pressed;
    // A new press cancels a release kept back from an earlier tap, which would otherwise end this
    // press one tick after it was seen.
    m_deferredKeyReleases.remove(key);
}

void InputState::keyReleased(int key) {
    if (m_keys.value(key, KeyState::Idle) == KeyState::Pressed) {
        m_deferredKeyReleases[key] = true;
        return;
    }
    m_keys[key] = KeyState::Released;
}

void InputState::buttonPressed(int button) {
    m_buttons[button] = KeyState::Pressed;
    m_deferredReleases.remove(button);
}

bool InputState::buttonReleased(int button) {
    // Writing Released over a Pressed entry would lose the press, as the next step would give
    // JustReleased at once.
    if (m_buttons.value(button, KeyState::Idle) == KeyState::Pressed) {
        m_deferredReleases[button] = true;
        return false;
    }
    m_buttons[button] = KeyState::Released;
    return true;
}

bool InputState::anyButton(std::initializer_list<KeyState> states) const {
    for (const KeyState state : m_buttons) {
        if (std::find(states.begin(), states.end(), state) != states.end()) {
            return true;
        }
    }
    return false;
}

InputState::ButtonFlags InputState::buttonFlags(int button) const {
    const KeyState state = buttonState(button);
    return {state == KeyState::JustPressed, state == KeyState::Held, state == KeyState::JustReleased};
}

} // namespace quorin::dusk
