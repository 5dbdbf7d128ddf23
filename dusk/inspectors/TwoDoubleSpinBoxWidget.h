#pragma once

#include "dusk/inspectors/AxisSpinBoxGroup.h"
#include "dusk/inspectors/ValueTypes.h"

#include <QWidget>

namespace quorin::noon {
class DoubleSpinBox;
}

namespace quorin::dusk {

// Two captioned spin boxes ("U", "V") for a two-component vector such as a texture size. A
// finished edit of one component emits the whole vector, then that component alone.
class TwoDoubleSpinBoxWidget : public QWidget {
    Q_OBJECT

public:
    explicit TwoDoubleSpinBoxWidget(QWidget* parent = nullptr);

    [[nodiscard]] glm::vec2 value() const;
    void setValue(const glm::vec2& value);

    // The range set, which a value shown beyond it stretches in its own box only.
    [[nodiscard]] double minimum() const { return m_spinBoxes.minimum(); }
    [[nodiscard]] double maximum() const { return m_spinBoxes.maximum(); }

    void setDecimals(int decimals);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    void setSuffix(const QString& suffix);

    [[nodiscard]] noon::DoubleSpinBox* spinBox(int axis) const { return m_spinBoxes.spinBox(axis); }

signals:
    void valueChanged(const glm::vec2& value);
    void uValueChanged(float value);
    void vValueChanged(float value);

private:
    void onEdited(int axis);

    AxisSpinBoxGroup m_spinBoxes;
};

} // namespace quorin::dusk
