#include "dusk/inspectors/TwoDoubleSpinBoxWidget.h"

#include "dusk/inspectors/AxisCaption.h"

#include "noon/widgets/Label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace quorin::dusk {

TwoDoubleSpinBoxWidget::TwoDoubleSpinBoxWidget(QWidget* parent) : QWidget(parent) {
    registerValueMetaTypes();
    const std::array<QLabel*, 2> captions = {createAxisCaption(QStringLiteral("U"), this),
                                             createAxisCaption(QStringLiteral("V"), this)};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int axis = 0; axis < 2; ++axis) {
        auto* spinBox = new noon::DoubleSpinBox(this);
        spinBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spinBox->setAlignment(Qt::AlignCenter);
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

TwoDoubleSpinBoxWidget::~TwoDoubleSpinBoxWidget() {
    // Hiding a focused spin box while the widget is destroyed finishes its edit: that must not
    // reach this half-destroyed widget.
    for (auto* spinBox : m_spinBoxes) {
        spinBox->disconnect(this);
    }
}

glm::vec2 TwoDoubleSpinBoxWidget::value() const {
    return {float(m_spinBoxes[0]->value()), float(m_spinBoxes[1]->value())};
}

void TwoDoubleSpinBoxWidget::setValue(const glm::vec2& value) {
    for (int axis = 0; axis < 2; ++axis) {
        const QSignalBlocker blocker(m_spinBoxes[axis]);
        m_spinBoxes[axis]->setValue(double(value[axis]));
    }
    rememberShownValues();
}

void TwoDoubleSpinBoxWidget::setDecimals(int decimals) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setDecimals(decimals);
    }
    rememberShownValues();
}

void TwoDoubleSpinBoxWidget::setMaximum(double maximum) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setMaximum(maximum);
    }
    rememberShownValues();
}

void TwoDoubleSpinBoxWidget::setRange(double minimum, double maximum) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setRange(minimum, maximum);
    }
    rememberShownValues();
}

void TwoDoubleSpinBoxWidget::setSingleStep(double step) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setSingleStep(step);
    }
}

void TwoDoubleSpinBoxWidget::setSuffix(const QString& suffix) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setSuffix(suffix);
    }
}

void TwoDoubleSpinBoxWidget::rememberShownValues() {
    for (int axis = 0; axis < 2; ++axis) {
        m_shownValues[axis] = m_spinBoxes[axis]->value();
    }
}

void TwoDoubleSpinBoxWidget::onEditingFinished(int axis) {
    // A spin box finishes an edit on Return and again when it loses focus: only a change counts.
    const double shown = m_spinBoxes[axis]->value();
    if (shown == m_shownValues[axis]) {
        return;
    }
    m_shownValues[axis] = shown;
    const glm::vec2 vector = value();
    emit valueChanged(vector);
    if (axis == 0) {
        emit uValueChanged(vector.x);
    } else {
        emit vValueChanged(vector.y);
    }
}

} // namespace quorin::dusk
