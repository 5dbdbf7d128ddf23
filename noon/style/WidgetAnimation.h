#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QHash>
#include <QObject>
#include <QVariantAnimation>

#include <memory>

class QWidget;

namespace quorin::noon {

// One animated value of one widget, moving towards the last target it was given. Every step
// schedules a repaint of the widget (queued), whose painting asks for the value again.
template <typename T>
class WidgetAnimation : public QObject {
public:
    explicit WidgetAnimation(QWidget* widget);
    ~WidgetAnimation() override;

    void setStartValue(const T& value);
    // Stops the animation; a stopped animation stands at its target.
    void stop();
    void setDuration(int ms);
    [[nodiscard]] int duration() const { return m_animation.duration(); }
    void setEasingCurve(const QEasingCurve& curve) { m_animation.setEasingCurve(curve); }
    void setPulse(bool pulse) { m_pulse = pulse; }
    [[nodiscard]] bool pulse() const { return m_pulse; }
    [[nodiscard]] bool hasEndValue() const { return m_hasEndValue; }
    [[nodiscard]] const T& endValue() const { return m_endValue; }
    [[nodiscard]] T currentValue() const;
    void start(const T& target);
    // Stops the animation standing at the value, which becomes its target: the next paint asking
    // for that target draws it at once.
    void standAt(const T& value);
    // The underlying animation, so that a test can set its time instead of waiting.
    [[nodiscard]] QVariantAnimation& animation() { return m_animation; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_hasStartValue{false};
    bool m_hasEndValue{false};
    bool m_pulse{false};
    QVariantAnimation m_animation;
    T m_startValue{};
    T m_endValue{};
};

// All the animated values of one widget; each slot is created on first use. A child of the widget.
class WidgetAnimator : public QObject {
public:
    explicit WidgetAnimator(QWidget* widget);
    ~WidgetAnimator() override;

    WidgetAnimation<QColor>& backgroundColorAnimation();
    WidgetAnimation<QColor>& foregroundColorAnimation();
    WidgetAnimation<QColor>& secondaryBackgroundColorAnimation();
    WidgetAnimation<QColor>& secondaryForegroundColorAnimation();
    WidgetAnimation<QColor>& borderColorAnimation();
    WidgetAnimation<double>& focusAnimation();
    WidgetAnimation<double>& progressAnimation();
    WidgetAnimation<double>& indeterminateProgressAnimation();

private:
    template <typename T>
    WidgetAnimation<T>& slot(std::unique_ptr<WidgetAnimation<T>>& animation);

    std::unique_ptr<WidgetAnimation<QColor>> m_backgroundColor;
    std::unique_ptr<WidgetAnimation<QColor>> m_foregroundColor;
    std::unique_ptr<WidgetAnimation<QColor>> m_secondaryBackgroundColor;
    std::unique_ptr<WidgetAnimation<QColor>> m_secondaryForegroundColor;
    std::unique_ptr<WidgetAnimation<QColor>> m_borderColor;
    std::unique_ptr<WidgetAnimation<double>> m_focus;
    std::unique_ptr<WidgetAnimation<double>> m_progress;
    std::unique_ptr<WidgetAnimation<double>> m_indeterminateProgress;
    const QWidget* m_widget;
};

// The style's animation starters: each returns the value to paint now for a widget and a target,
// or the target itself when animations are off or there is no widget.
class WidgetAnimationManager {
public:
    WidgetAnimationManager();
    ~WidgetAnimationManager();
    WidgetAnimationManager(const WidgetAnimationManager&) = delete;
    WidgetAnimationManager& operator=(const WidgetAnimationManager&) = delete;

    [[nodiscard]] bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    [[nodiscard]] WidgetAnimator* findAnimator(const QWidget* widget) const;
    WidgetAnimator* animator(const QWidget* widget);
    void removeAnimator(const QWidget* widget);
    // Every widget's values stand at once at the next target they are given.
    void removeAllAnimators();
    [[nodiscard]] int animatorCount() const { return static_cast<int>(m_animators.size()); }

    const QEasingCurve& springCurve() const { return m_spring; }
    const QEasingCurve& smoothCurve() const { return m_smooth; }
    const QEasingCurve& linearCurve() const { return m_linear; }

    QColor animateBackgroundColor(const QWidget* widget, const QColor& target, int durationMs, bool pulse = false);
    QColor animateForegroundColor(const QWidget* widget, const QColor& target, int durationMs, bool pulse = false);
    QColor animateSecondaryBackgroundColor(const QWidget* widget, const QColor& target, int durationMs,
                                           bool pulse = false);
    QColor animateSecondaryForegroundColor(const QWidget* widget, const QColor& target, int durationMs,
                                           bool pulse = false);
    double animateProgress(const QWidget* widget, double target, int durationMs, bool pulse = false);
    double animateIndeterminateProgress(const QWidget* widget, double target, int durationMs, bool pulse = false);
    // The widget's animated progress stands at the value from now on, without moving there over
    // time (a slider's position that the program set). True when it stood elsewhere before.
    bool settleProgress(const QWidget* widget, double value);

    // The steps of a colour or a value starter on an animation the caller chose (the primitive
    // drawing drives the border-colour and focus slots with them).
    QColor animateColor(WidgetAnimation<QColor>& animation, const QWidget* widget, const QColor& target,
                        int durationMs, const QEasingCurve& curve, bool pulse);
    double animateValue(WidgetAnimation<double>& animation, const QWidget* widget, double target, int durationMs,
                        const QEasingCurve& curve, bool pulse);

private:
    bool m_enabled{true};
    QEasingCurve m_spring;
    QEasingCurve m_smooth;
    QEasingCurve m_linear;
    QHash<const QWidget*, WidgetAnimator*> m_animators;
    QHash<const QWidget*, QMetaObject::Connection> m_destroyedConnections;
};

} // namespace quorin::noon
