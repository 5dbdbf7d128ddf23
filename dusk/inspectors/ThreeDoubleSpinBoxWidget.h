#pragma once

#include "dusk/inspectors/AxisSpinBoxGroup.h"
#include "dusk/inspectors/ValueTypes.h"

#include <QWidget>

namespace quorin::noon {
class DoubleSpinBox;
}

namespace quorin::dusk {

// Three captioned spin boxes for a three-component vector (positions, targets, rotations,
// sizes). A finished edit of one component emits the whole vector, then that component alone.
class ThreeDoubleSpinBoxWidget : public QWidget {
    Q_OBJECT

public:
    explicit ThreeDoubleSpinBoxWidget(QWidget* parent = nullptr);

    [[nodiscard]] glm::vec3 value() const;
    void setValue(const glm::vec3& value);

    // The range set, which a value shown beyond it stretches in its own box only.
    [[nodiscard]] double minimum() const { return m_spinBoxes.minimum(); }
    [[nodiscard]] double maximum() const { return m_spinBoxes.maximum(); }

    void setDecimals(int decimals);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    void setSuffix(const QString& suffix);
    void setEnabledComponents(const glm::bvec3& enabled);

    [[nodiscard]] noon::DoubleSpinBox* spinBox(int axis) const { return m_spinBoxes.spinBox(axis); }

signals:
    void valueChanged(const glm::vec3& value);
    void xValueChanged(float value);
    void yValueChanged(float value);
    void zValueChanged(float value);

private:
    void onEdited(int axis);

    AxisSpinBoxGroup m_spinBoxes;
};

} // namespace quorin::dusk
