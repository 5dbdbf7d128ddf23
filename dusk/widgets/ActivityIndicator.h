#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <QWidget>

class QPainter;
class QStyle;

namespace quorin::dusk {

// A busy indicator that is not a widget: an endless animation that paints itself into any
// rectangle with any painter, so that item delegates can draw it inside their items. It turns
// once per second: sixteen turns (5760 degrees) in 16 s, looping.
class ActivityIndicator : public QObject {
    Q_OBJECT

public:
    enum Kind : int {
        // Two arcs turning in opposite directions.
        Arcs = 0,
        // The spinner icon, turning.
        Spinner = 1,
    };

    static constexpr int kEndAngle = 5760;
    static constexpr int kDurationMs = 16000;

    // The metrics come from the style's theme (compact ones); the animation is not started.
    ActivityIndicator(int kind, QStyle* style);
    ~ActivityIndicator() override;

    void paint(QPainter* painter, const QRect& rect, QStyle* style) const;
    void setRunning(bool running);

    [[nodiscard]] int kind() const { return m_kind; }
    [[nodiscard]] int angle() const { return m_angle; }
    [[nodiscard]] int arcWidth() const { return m_arcWidth; }
    [[nodiscard]] int gap() const { return m_gap; }
    void setArcWidth(int width) { m_arcWidth = width; }
    void setGap(int gap) { m_gap = gap; }
    // The animation, for a test or a delegate that drives the time itself.
    [[nodiscard]] QVariantAnimation& animation() { return m_animation; }

signals:
    void update();

private:
    QVariantAnimation m_animation;
    int m_kind;
    int m_arcWidth;
    int m_gap;
    int m_angle = 0;
};

// The widget form of the indicator, used by the progress window.
class ActivityIndicatorWidget : public QWidget {
    Q_OBJECT

public:
    explicit ActivityIndicatorWidget(int kind, QWidget* parent = nullptr);
    ~ActivityIndicatorWidget() override;

    // Compact: thin arcs (the theme's small scroll-bar half-thickness); else thick ones.
    // Neither repaints by itself.
    void setCompact(bool compact);
    void setRunning(bool running) { m_indicator.setRunning(running); }

    [[nodiscard]] ActivityIndicator& indicator() { return m_indicator; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ActivityIndicator m_indicator;
};

} // namespace quorin::dusk
