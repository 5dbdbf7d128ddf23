/*
 * Presents three spin boxes as one glm::vec3, converting between the boxes' doubles and the
 * vector's floats. The group calls onEdited with the axis that was edited, and the remaining
 * setters pass their setting on to the group, or to its single boxes for the enabled state.
 */
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"

#include "noon/widgets/Label.h"

#include <QStringList>

#include <array>

namespace quorin::dusk {

ThreeDoubleSpinBoxWidget::ThreeDoubleSpinBoxWidget(QWidget* parent)
    : QWidget(parent), m_spinBoxes(this, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                                   [this](int axis) { onEdited(axis); }) {
    registerValueMetaTypes();
    // The starting range, which an owner can replace through setRange or setMaximum.
    m_spinBoxes.setRange(-9999.0, 9999.0);
}

glm::vec3 ThreeDoubleSpinBoxWidget::value() const {
    return {float(m_spinBoxes.value(0)), float(m_spinBoxes.value(1)), float(m_spinBoxes.value(2))};
}

void ThreeDoubleSpinBoxWidget::setValue(const glm::vec3& value) {
    m_spinBoxes.setValues(std::array{double(value.x), double(value.y), double(value.z)});
}

void ThreeDoubleSpinBoxWidget::setDecimals(int decimals) {
    m_spinBoxes.setDecimals(decimals);
}

void ThreeDoubleSpinBoxWidget::setMaximum(double maximum) {
    m_spinBoxes.setMaximum(maximum);
}

void ThreeDoubleSpinBoxWidget::setRange(double minimum, double maximum) {
    m_spinBoxes.setRange(minimum, maximum);
}

void ThreeDoubleSpinBoxWidget::setSingleStep(double step) {
    m_spinBoxes.setSingleStep(step);
}

void ThreeDoubleSpinBoxWidget::setSuffix(const QString& suffix) {
    m_spinBoxes.setSuffix(suffix);
}

void ThreeDoubleSpinBoxWidget::setEnabledComponents(const glm::bvec3& enabled) {
    for (int axis = 0; axis < 3; ++axis) {
        m_spinBoxes.spinBox(axis)->setEnabled(enabled[axis]);
    }
}

void ThreeDoubleSpinBoxWidget::onEdited(int axis) {
    // Read once before any signal, so a slot on valueChanged that rewrites the boxes does not
    // alter what the component signal carries. Typing 2 into Y of (1, 0, 3) emits (1, 2, 3) and
    // then yValueChanged(2).
    const glm::vec3 vector = value();
    emit valueChanged(vector);
    switch (axis) {
    case 0:
        emit xValueChanged(vector.x);
        break;
    case 1:
        emit yValueChanged(vector.y);
        break;
    default:
        emit zValueChanged(vector.z);
        break;
    }
}

} // namespace quorin::dusk
