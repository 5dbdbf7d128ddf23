/*
 * Fades colours and numbers of widgets from inside their painting. A paint passes its target to
 * the manager, which finds or creates the widget's animator, takes the slot for that value, sets
 * duration, curve and pulse, starts the animation and returns the value to draw now. Each step
 * then queues a repaint, which asks again with the same target and gets the next value, until the
 * animation ends and stands at its target. Repeating a target must therefore not restart a running
 * animation; the colour start() and animateValue() both see to that.
 */
#include "noon/style/WidgetAnimation.h"

#include <QEvent>
#include <QWidget>

namespace quorin::noon {

namespace {

// The fallback covers a variant that holds nothing yet or a type that does not convert to T.
template <typename T>
T fromVariant(const QVariant& value, const T& fallback) {
    if (!value.canConvert<T>()) return fallback;
    return value.value<T>();
}

} // namespace

template <typename T>
WidgetAnimation<T>::WidgetAnimation(QWidget* widget) : QObject(widget) {
    if (widget == nullptr) return;
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    // Queued, so that a value changing while the widget paints asks for the next repaint from the
    // event loop and not from within that paint.
    QObject::connect(&m_animation, &QVariantAnimation::valueChanged, widget, [widget] { widget->update(); },
                     Qt::QueuedConnection);
    widget->installEventFilter(this);
}

template <typename T>
WidgetAnimation<T>::~WidgetAnimation() {
    stop();
}

// Once a start value is known, start() no longer treats its target as the first one and moves
// towards it from where the animation stands.
template <typename T>
void WidgetAnimation<T>::setStartValue(const T& value) {
    m_startValue = value;
    m_animation.setStartValue(QVariant::fromValue(value));
    m_hasStartValue = true;
}

// The loop count goes back to 1 because a pulse sets it to -1, which is endless. Moving the start
// value to the target makes the next start() leave from there.
template <typename T>
void WidgetAnimation<T>::stop() {
    m_animation.stop();
    m_animation.setLoopCount(1);
    if (m_hasEndValue) setStartValue(m_endValue);
}

// A changed duration ends a running animation at its target; an unchanged one must leave it
// running, since this is called on every paint.
template <typename T>
void WidgetAnimation<T>::setDuration(int ms) {
    if (ms == m_animation.duration()) return;
    stop();
    m_animation.setDuration(ms);
}

template <typename T>
T WidgetAnimation<T>::currentValue() const {
    if (m_animation.state() != QAbstractAnimation::Running) return m_endValue;
    return fromVariant<T>(m_animation.currentValue(), m_endValue);
}

// An equal target returns early, or each repaint would begin the fade anew.
template <>
void WidgetAnimation<QColor>::start(const QColor& target) {
    if (m_hasEndValue && target == m_endValue) return;
    stop();
    // The very first target is also the start value, so nothing fades in on the first paint unless
    // it pulses. After stop(), currentValue() reads m_endValue, so this must come before the new
    // target is stored; a fade interrupted midway leaves from its former target.
    setStartValue(m_hasStartValue ? currentValue() : (m_pulse ? QColor() : target));
    m_endValue = target;
    m_animation.setEndValue(QVariant::fromValue(target));
    m_hasEndValue = true;
    m_animation.setLoopCount(m_pulse ? -1 : 1);
    m_animation.start(QAbstractAnimation::KeepWhenStopped);
}

// Unlike the colour version, this restarts even for an equal target, so animateValue() compares
// the targets before calling it.
template <>
void WidgetAnimation<double>::start(const double& target) {
    stop();
    setStartValue(m_hasStartValue ? currentValue() : (m_pulse ? 0.0 : target));
    if (!(m_hasEndValue && target == m_endValue)) {
        m_endValue = target;
        m_animation.setEndValue(QVariant::fromValue(target));
        m_hasEndValue = true;
    }
    m_animation.setLoopCount(m_pulse ? -1 : 1);
    m_animation.start(QAbstractAnimation::KeepWhenStopped);
}

// Start and end both become the value, so a later start() with another target moves away from
// here.
template <typename T>
void WidgetAnimation<T>::standAt(const T& value) {
    m_animation.stop();
    m_animation.setLoopCount(1);
    m_endValue = value;
    m_animation.setEndValue(QVariant::fromValue(value));
    m_hasEndValue = true;
    setStartValue(value);
}

// A hidden widget needs no steps, so its value goes straight to the target. The event is only
// observed and still reaches the widget.
template <typename T>
bool WidgetAnimation<T>::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched == parent()) stop();
    return QObject::eventFilter(watched, event);
}

// The members are defined in this source file, so other files link against these two
// instantiations. A further type needs a line here and its own start(), which has no general
// definition.
template class WidgetAnimation<QColor>;
template class WidgetAnimation<double>;

WidgetAnimator::WidgetAnimator(QWidget* widget) : QObject(widget), m_widget(widget) {}

WidgetAnimator::~WidgetAnimator() {
    // Last slot first.
    m_indeterminateProgress.reset();
    m_progress.reset();
    m_focus.reset();
    m_borderColor.reset();
    m_secondaryForegroundColor.reset();
    m_secondaryBackgroundColor.reset();
    m_foregroundColor.reset();
    m_backgroundColor.reset();
}

// The animation gets the widget as its parent but is owned by the slot, so the returned reference
// lasts as long as the animator.
template <typename T>
WidgetAnimation<T>& WidgetAnimator::slot(std::unique_ptr<WidgetAnimation<T>>& animation) {
    if (!animation) animation = std::make_unique<WidgetAnimation<T>>(const_cast<QWidget*>(m_widget));
    return *animation;
}

WidgetAnimation<QColor>& WidgetAnimator::backgroundColorAnimation() { return slot(m_backgroundColor); }
WidgetAnimation<QColor>& WidgetAnimator::foregroundColorAnimation() { return slot(m_foregroundColor); }
WidgetAnimation<QColor>& WidgetAnimator::secondaryBackgroundColorAnimation() {
    return slot(m_secondaryBackgroundColor);
}
WidgetAnimation<QColor>& WidgetAnimator::secondaryForegroundColorAnimation() {
    return slot(m_secondaryForegroundColor);
}
WidgetAnimation<QColor>& WidgetAnimator::borderColorAnimation() { return slot(m_borderColor); }
WidgetAnimation<double>& WidgetAnimator::focusAnimation() { return slot(m_focus); }
WidgetAnimation<double>& WidgetAnimator::progressAnimation() { return slot(m_progress); }
WidgetAnimation<double>& WidgetAnimator::indeterminateProgressAnimation() { return slot(m_indeterminateProgress); }

WidgetAnimationManager::WidgetAnimationManager()
    : m_spring(QEasingCurve::OutBack), m_smooth(QEasingCurve::OutCubic), m_linear(QEasingCurve::Linear) {
    // Makes the curve run well past the target before it settles.
    m_spring.setOvershoot(5.0);
}

WidgetAnimationManager::~WidgetAnimationManager() {
    // The widgets outlive the style's manager: their destroyed signals must not reach it.
    for (const QMetaObject::Connection& connection : std::as_const(m_destroyedConnections)) {
        QObject::disconnect(connection);
    }
}

// The flag is cleared first, so later paints get their plain targets. After switching on again,
// new animators take their first target without a fade.
void WidgetAnimationManager::setEnabled(bool enabled) {
    m_enabled = enabled;
    if (enabled) return;
    removeAllAnimators();
}

void WidgetAnimationManager::removeAllAnimators() {
    // The keys are copied because removeAnimator() erases from the hash during the loop.
    const QList<const QWidget*> widgets = m_animators.keys();
    for (const QWidget* widget : widgets) removeAnimator(widget);
}

WidgetAnimator* WidgetAnimationManager::findAnimator(const QWidget* widget) const {
    return m_animators.value(widget, nullptr);
}

WidgetAnimator* WidgetAnimationManager::animator(const QWidget* widget) {
    if (WidgetAnimator* existing = findAnimator(widget)) return existing;
    auto* created = new WidgetAnimator(const_cast<QWidget*>(widget));
    m_animators.insert(widget, created);
    // The hash is keyed by address, so the entry must go with the widget, or a new widget at the
    // same address would find a dead animator.
    m_destroyedConnections.insert(
        widget, QObject::connect(widget, &QObject::destroyed, widget, [this, widget] { removeAnimator(widget); }));
    return created;
}

// Deletion waits for the event loop, so a slot reference still in use by a caller stays valid
// until then. An unknown widget is ignored.
void WidgetAnimationManager::removeAnimator(const QWidget* widget) {
    const auto found = m_animators.find(widget);
    if (found == m_animators.end()) return;
    WidgetAnimator* removed = found.value();
    m_animators.erase(found);
    QObject::disconnect(m_destroyedConnections.take(widget));
    removed->deleteLater();
}

// Duration, curve and pulse come before start(), which reads the pulse flag. A disabled widget
// gets a duration of 0 and so shows the target at once.
QColor WidgetAnimationManager::animateColor(WidgetAnimation<QColor>& animation, const QWidget* widget,
                                            const QColor& target, int durationMs, const QEasingCurve& curve,
                                            bool pulse) {
    animation.setDuration(widget->isEnabled() ? durationMs : 0);
    animation.setEasingCurve(curve);
    animation.setPulse(pulse);
    animation.start(target);
    return animation.currentValue();
}

double WidgetAnimationManager::animateValue(WidgetAnimation<double>& animation, const QWidget* widget, double target,
                                            int durationMs, const QEasingCurve& curve, bool pulse) {
    const int duration = widget->isEnabled() ? durationMs : 0;
    if (duration != animation.duration()) {
        animation.stop();
        animation.setDuration(duration);
    }
    animation.setEasingCurve(curve);
    animation.setPulse(pulse);
    // With 0.7 as the running target, each repaint asking for 0.7 gets the moving value here; only
    // another target reaches start().
    if (animation.hasEndValue() && target == animation.endValue()) return animation.currentValue();
    animation.start(target);
    return animation.currentValue();
}

QColor WidgetAnimationManager::animateBackgroundColor(const QWidget* widget, const QColor& target, int durationMs,
                                                      bool pulse) {
    if (!m_enabled || widget == nullptr) return target;
    return animateColor(animator(widget)->backgroundColorAnimation(), widget, target, durationMs, m_smooth, pulse);
}

QColor WidgetAnimationManager::animateForegroundColor(const QWidget* widget, const QColor& target, int durationMs,
                                                      bool pulse) {
    if (!m_enabled || widget == nullptr) return target;
    return animateColor(animator(widget)->foregroundColorAnimation(), widget, target, durationMs, m_smooth, pulse);
}

QColor WidgetAnimationManager::animateSecondaryBackgroundColor(const QWidget* widget, const QColor& target,
                                                               int durationMs, bool pulse) {
    if (!m_enabled || widget == nullptr) return target;
    return animateColor(animator(widget)->secondaryBackgroundColorAnimation(), widget, target, durationMs, m_smooth,
                        pulse);
}

QColor WidgetAnimationManager::animateSecondaryForegroundColor(const QWidget* widget, const QColor& target,
                                                               int durationMs, bool pulse) {
    if (!m_enabled || widget == nullptr) return target;
    return animateColor(animator(widget)->secondaryForegroundColorAnimation(), widget, target, durationMs, m_smooth,
                        pulse);
}

double WidgetAnimationManager::animateProgress(const QWidget* widget, double target, int durationMs, bool pulse) {
    if (!m_enabled || widget == nullptr) return target;
    return animateValue(animator(widget)->progressAnimation(), widget, target, durationMs, m_smooth, pulse);
}

bool WidgetAnimationManager::settleProgress(const QWidget* widget, double value) {
    if (!m_enabled || widget == nullptr) return false;
    WidgetAnimation<double>& progress = animator(widget)->progressAnimation();
    // Read before standAt() overwrites it all. Still running towards 0.8 counts as moved when
    // settling at 0.8; standing there already does not.
    const bool moved = progress.animation().state() == QAbstractAnimation::Running ||
                       !progress.hasEndValue() || progress.endValue() != value;
    progress.standAt(value);
    return moved;
}

// The linear curve keeps an endlessly looping movement at an even speed.
double WidgetAnimationManager::animateIndeterminateProgress(const QWidget* widget, double target, int durationMs,
                                                            bool pulse) {
    if (!m_enabled || widget == nullptr) return target;
    return animateValue(animator(widget)->indeterminateProgressAnimation(), widget, target, durationMs, m_linear,
                        pulse);
}

} // namespace quorin::noon
