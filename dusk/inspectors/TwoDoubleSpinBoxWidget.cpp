/*
 * Presents two spin boxes as one glm::vec2, U first and V second, converting between the boxes'
 * doubles and the vector's floats. The group reports an edited axis to onEdited. No range is set
 * here, so the group's own holds until the owner sets another.
 */
#include "dusk/inspectors/TwoDoubleSpinBoxWidget.h"

#include <QStringList>

#include <array>

namespace quorin::dusk {

TwoDoubleSpinBoxWidget::TwoDoubleSpinBoxWidget(QWidget* parent)
    : QWidget(parent),
      m_spinBoxes(this, {QStringLiteral("U"), QStringLiteral("V")}, [this](int axis) { onEdited(axis); }) {
    registerValueMetaTypes();
}

glm::vec2 TwoDoubleSpinBoxWidget::value() const {
    return {float(m_spinBoxes.value(0)), float(m_spinBoxes.value(1))};
}

void TwoDoubleSpinBoxWidget::setValue(const glm::vec2& value) {
    m_spinBoxes.setValues(std::array{double(value.x), double(value.y)});
}

void TwoDoubleSpinBoxWidget::setDecimals(int decimals) {
    m_spinBoxes.setDecimals(decimals);
}

void TwoDoubleSpinBoxWidget::setMaximum(double maximum) {
    m_spinBoxes.setMaximum(maximum);
}

void TwoDoubleSpinBoxWidget::setRange(double minimum, double maximum) {
    m_spinBoxes.setRange(minimum, maximum);
}

void TwoDoubleSpinBoxWidget::setSingleStep(double step) {
    m_spinBoxes.setSingleStep(step);
}

void TwoDoubleSpinBoxWidget::setSuffix(const QString& suffix) {
    m_spinBoxes.setSuffix(suffix);
}

void TwoDoubleSpinBoxWidget::onEdited(int axis) {
    // Both signals use this one reading, even if a slot on valueChanged writes to the boxes.
    // Typing 3 into V of (1, 2) emits (1, 3) and then vValueChanged(3).
    const glm::vec2 vector = value();
    emit valueChanged(vector);
    if (axis == 0) {
        emit uValueChanged(vector.x);
    } else {
        emit vValueChanged(vector.y);
    }
}

} // namespace quorin::dusk
