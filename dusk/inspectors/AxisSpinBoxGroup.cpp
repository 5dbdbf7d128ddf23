#include "dusk/inspectors/AxisSpinBoxGroup.h"

#include "dusk/inspectors/AxisCaption.h"

#include "noon/widgets/Label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStringList>

namespace quorin::dusk {

AxisSpinBoxGroup::AxisSpinBoxGroup(QWidget* owner, const QStringList& captions, EditedHandler onEdited)
    : m_owner(owner), m_onEdited(std::move(onEdited)) {
    auto* layout = createAxisRow(owner);
    for (int axis = 0; axis < captions.size(); ++axis) {
        auto* spinBox = new noon::DoubleSpinBox(owner);
        spinBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spinBox->setAlignment(Qt::AlignCenter);
        m_spinBoxes.push_back(spinBox);
        addAxisField(layout, createAxisCaption(captions[axis], owner), spinBox);
        QObject::connect(spinBox, &QDoubleSpinBox::editingFinished, owner,
                         [this, axis] { onEditingFinished(axis); });
    }
    m_shownValues.resize(m_spinBoxes.size());
    rememberShownValues();
}

AxisSpinBoxGroup::~AxisSpinBoxGroup() {
    // Hiding a focused spin box while the owner is destroyed finishes its edit: that must not
    // reach the half-destroyed owner.
    for (auto* spinBox : m_spinBoxes) {
        spinBox->disconnect(m_owner);
    }
}

double AxisSpinBoxGroup::value(int axis) const {
    return m_spinBoxes.at(axis)->value();
}

void AxisSpinBoxGroup::setValues(std::span<const double> values) {
    for (std::size_t axis = 0; axis < m_spinBoxes.size() && axis < values.size(); ++axis) {
        const QSignalBlocker blocker(m_spinBoxes[axis]);
        m_spinBoxes[axis]->setValue(values[axis]);
    }
    rememberShownValues();
}

void AxisSpinBoxGroup::setDecimals(int decimals) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setDecimals(decimals);
    }
    rememberShownValues();
}

void AxisSpinBoxGroup::setMaximum(double maximum) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setMaximum(maximum);
    }
    rememberShownValues();
}

void AxisSpinBoxGroup::setRange(double minimum, double maximum) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setRange(minimum, maximum);
    }
    rememberShownValues();
}

void AxisSpinBoxGroup::setSingleStep(double step) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setSingleStep(step);
    }
}

void AxisSpinBoxGroup::setSuffix(const QString& suffix) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setSuffix(suffix);
    }
}

void AxisSpinBoxGroup::rememberShownValues() {
    for (std::size_t axis = 0; axis < m_spinBoxes.size(); ++axis) {
        m_shownValues[axis] = m_spinBoxes[axis]->value();
    }
}

void AxisSpinBoxGroup::onEditingFinished(int axis) {
    // A spin box finishes an edit on Return and again when it loses focus: only a change counts.
    const double shown = m_spinBoxes[axis]->value();
    if (shown == m_shownValues[axis]) {
        return;
    }
    m_shownValues[axis] = shown;
    m_onEdited(axis);
}

} // namespace quorin::dusk
