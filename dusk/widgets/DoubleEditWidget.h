#pragma once

#include <QWidget>

class QSlider;

namespace quorin::noon {
class DoubleSpinBox;
}

namespace quorin::dusk {

// One real value with a fixed number of decimals, edited with a slider beside a spin box. The
// slider works in whole steps (one step is 10^-decimals); only a user's finished edit or slider
// move emits valueChanged, never a program's setValue. The spin box keeps the value set as it is
// and shows it rounded: a typed value is compared with the value set, not with the one shown.
// Whatever sets the value (a value typed in the box, setValue), the slider is drawn at it at once.
class DoubleEditWidget : public QWidget {
    Q_OBJECT

public:
    DoubleEditWidget(double minimum, double maximum, unsigned decimals, QWidget* parent = nullptr);
    ~DoubleEditWidget() override;

    [[nodiscard]] double value() const;
    void setValue(double value);

    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    // The spin box's width, widened where the longest value of the range would not fit.
    void setSpinBoxWidth(int width);
    void setSuffix(const QString& suffix);

    [[nodiscard]] QSlider* slider() const { return m_slider; }
    [[nodiscard]] noon::DoubleSpinBox* spinBox() const { return m_spinBox; }

signals:
    void valueChanged(double value);

private:
    // The slider position of a value: the nearest whole step.
    [[nodiscard]] int sliderPosition(double value) const;
    // Puts the slider on the value's step, silently, and draws it there at once.
    void placeSlider(double value);
    void onSliderMoved(int position);
    void onEditingFinished();
    // Fixes the spin box at the set width or, when wider, the width its longest value needs.
    void fitSpinBox();

    double m_minimum;
    double m_maximum;
    double m_step;
    double m_scale;
    noon::DoubleSpinBox* m_spinBox;
    QSlider* m_slider;
    int m_spinBoxWidth = 50;
};

} // namespace quorin::dusk
