#include "dusk/inspectors/TypedValueBox.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <utility>

namespace quorin::dusk {

TypedValueBox::TypedValueBox(QAbstractSpinBox* box, QObject* context, EditedHandler onEdited)
    : m_box(box), m_onEdited(std::move(onEdited)), m_lastValue(value()) {
    // Only the user's keys edit the text; steps and the wheel change the value, which the page
    // never does with the box's signals open.
    m_typed = QObject::connect(box->findChild<QLineEdit*>(), &QLineEdit::textEdited, context,
                               [this] { m_edited = true; });
    if (auto* real = qobject_cast<QDoubleSpinBox*>(box)) {
        m_changed = QObject::connect(real, qOverload<double>(&QDoubleSpinBox::valueChanged), context,
                                     [this] { onValueChanged(); });
    } else if (auto* whole = qobject_cast<QSpinBox*>(box)) {
        m_changed = QObject::connect(whole, qOverload<int>(&QSpinBox::valueChanged), context,
                                     [this] { onValueChanged(); });
    }
    m_finished =
        QObject::connect(box, &QAbstractSpinBox::editingFinished, context, [this] { onEditingFinished(); });
}

TypedValueBox::~TypedValueBox() {
    // The box outlives this part of its page while the page is destroyed.
    QObject::disconnect(m_typed);
    QObject::disconnect(m_changed);
    QObject::disconnect(m_finished);
}

double TypedValueBox::value() const {
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(m_box)) {
        return real->value();
    }
    if (const auto* whole = qobject_cast<const QSpinBox*>(m_box)) {
        return whole->value();
    }
    return 0.0;
}

void TypedValueBox::show(double value) {
    m_edited = false;
    const QSignalBlocker blocker(m_box);
    if (auto* real = qobject_cast<QDoubleSpinBox*>(m_box)) {
        real->setValue(value);
    } else if (auto* whole = qobject_cast<QSpinBox*>(m_box)) {
        // A stored count beyond the box's range shows as its bound.
        whole->setValue(int(std::clamp(value, double(whole->minimum()), double(whole->maximum()))));
    }
    m_lastValue = this->value();
}

void TypedValueBox::onValueChanged() {
    const double changed = value();
    if (changed != m_lastValue) {
        m_edited = true;
        m_lastValue = changed;
    }
}

void TypedValueBox::onEditingFinished() {
    if (std::exchange(m_edited, false)) {
        m_onEdited(value());
    }
}

} // namespace quorin::dusk
