#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"

#include "dusk/inspectors/AxisCaption.h"

#include "noon/widgets/Label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace quorin::dusk {

ThreeDoubleSpinBoxWidget::ThreeDoubleSpinBoxWidget(QWidget* parent) : QWidget(parent) {
    registerValueMetaTypes();
    const std::array<QLabel*, 3> captions = {createAxisCaption(QStringLiteral("X"), this),
                                             createAxisCaption(QStringLiteral("Y"), this),
                                             createAxisCaption(QStringLiteral("Z"), this)};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int axis = 0; axis < 3; ++axis) {
        auto* spinBox = new noon::DoubleSpinBox(this);
        spinBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spinBox->setAlignment(Qt::AlignCenter);
        spinBox->setRange(-9999.0, 9999.0);
        m_spinBoxes[axis] = spinBox;
        if (axis > 0) {
            layout->addSpacing(16);
        }
        layout->addWidget(captions[axis]);
        layout->addSpacing(8);
        layout->addWidget(spinBox);
        connect(spinBox, &QDoubleSpinBox::editingFinished, this, [this, axis] { onEditingFinished(axis); });
    }
    rememberShownValues();
}

ThreeDoubleSpinBoxWidget::~ThreeDoubleSpinBoxWidget() {
    // Hiding a focused spin box while the widget is destroyed finishes its edit: that must not
    // reach this half-destroyed widget.
    for (auto* spinBox : m_spinBoxes) {
        spinBox->disconnect(this);
    }
}

glm::vec3 ThreeDoubleSpinBoxWidget::value() const {
    return {float(m_spinBoxes[0]->value()), float(m_spinBoxes[1]->value()), float(m_spinBoxes[2]->value())};
}

void ThreeDoubleSpinBoxWidget::setValue(const glm::vec3& value) {
    for (int axis = 0; axis < 3; ++axis) {
        const QSignalBlocker blocker(m_spinBoxes[axis]);
        m_spinBoxes[axis]->setValue(double(value[axis]));
    }
    rememberShownValues();
}

void ThreeDoubleSpinBoxWidget::setDecimals(int decimals) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setDecimals(decimals);
    }
    rememberShownValues();
}

void ThreeDoubleSpinBoxWidget::setMaximum(double maximum) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setMaximum(maximum);
    }
    rememberShownValues();
}

void ThreeDoubleSpinBoxWidget::setRange(double minimum, double maximum) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setRange(minimum, maximum);
    }
    rememberShownValues();
}

void ThreeDoubleSpinBoxWidget::setSingleStep(double step) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setSingleStep(step);
    }
}

void ThreeDoubleSpinBoxWidget::setSuffix(const QString& suffix) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setSuffix(suffix);
    }
}

void ThreeDoubleSpinBoxWidget::setEnabledComponents(const glm::bvec3& enabled) {
    for (int axis = 0; axis < 3; ++axis) {
        m_spinBoxes[axis]->setEnabled(enabled[axis]);
    }
}

void ThreeDoubleSpinBoxWidget::rememberShownValues() {
    for (int axis = 0; axis < 3; ++axis) {
        m_shownValues[axis] = m_spinBoxes[axis]->value();
    }
}

void ThreeDoubleSpinBoxWidget::onEditingFinished(int axis) {
    // A spin box finishes an edit on Return and again when it loses focus: only a change counts.
    const double shown = m_spinBoxes[axis]->value();
    if (shown == m_shownValues[axis]) {
        return;
    }
    m_shownValues[axis] = shown;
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
