#pragma once

#include <QWidget>

#include <vector>

class QVariantAnimation;

namespace quorin::dusk {

// An animated display of a main progress value and any number of secondary ones, as horizontal
// bars or as concentric rings, with the main value written as a percentage ("33.3%"). Every
// value animates to its target; a value changed while its animation runs is retargeted, not
// restarted.
class ProgressBarWidget : public QWidget {
    Q_OBJECT

public:
    enum Kind : int { Linear = 0, Circular = 1 };

    explicit ProgressBarWidget(int kind, QWidget* parent = nullptr);
    ~ProgressBarWidget() override;

    // Fractions, 1.0 meaning complete; not clamped.
    void setValues(const std::vector<double>& values);

    [[nodiscard]] int kind() const { return m_kind; }
    // One animation per displayed value, the main value first.
    [[nodiscard]] const std::vector<QVariantAnimation*>& animations() const { return m_animations; }
    // The main value's text as painted: "100.0%".
    [[nodiscard]] QString percentText() const;

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Metrics;
    [[nodiscard]] Metrics metrics() const;

    std::vector<QVariantAnimation*> m_animations;
    int m_kind;
};

} // namespace quorin::dusk
