/*
 * Reports a number box's value to a handler only when an edit has changed it. The box's toolkit
 * behaviour holds the changed mark: show() clears it after writing a value, and
 * onEditingFinished() checks and clears it before calling the handler.
 */
#include "dusk/inspectors/TypedValueBox.h"

#include "noon/widgets/Label.h"

#include <QDoubleSpinBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quorin::dusk {

namespace {

// Runs in the constructor's initialiser list, so an unsuitable box throws before anything is
// connected.
noon::NumericBoxBehaviour& behaviourOf(QAbstractSpinBox* box) {
    noon::NumericBoxBehaviour* behaviour = noon::NumericBoxBehaviour::of(box);
    if (behaviour == nullptr) {
        throw std::invalid_argument("a typed value box needs a number box of the toolkit");
    }
    return *behaviour;
}

} // namespace

TypedValueBox::TypedValueBox(QAbstractSpinBox* box, QObject* context, EditedHandler onEdited)
    : m_box(box), m_behaviour(behaviourOf(box)), m_onEdited(std::move(onEdited)) {
    m_finished =
        QObject::connect(box, &QAbstractSpinBox::editingFinished, context, [this] { onEditingFinished(); });
}

TypedValueBox::~TypedValueBox() {
    // The box outlives this part of its page while the page is destroyed.
    QObject::disconnect(m_finished);
}

double TypedValueBox::value() const {
    if (const auto* real = qobject_cast<const QDoubleSpinBox*>(m_box)) {
        return real->value();
    }
    if (const auto* whole = qobject_cast<const QSpinBox*>(m_box)) {
        return whole->value();
    }
    // A box that is neither a QDoubleSpinBox nor a QSpinBox reads as zero.
    return 0.0;
}

void TypedValueBox::show(double value) {
    {
        const QSignalBlocker blocker(m_box);
        if (auto* real = qobject_cast<QDoubleSpinBox*>(m_box)) {
            real->setValue(value);
        } else if (auto* whole = qobject_cast<QSpinBox*>(m_box)) {
            // A stored count beyond the box's range shows as its bound.
            whole->setValue(int(std::clamp(value, double(whole->minimum()), double(whole->maximum()))));
        }
    }
    // Without this, leaving the box after a value was shown could pass for an edit by the user.
    m_behaviour.forgetChange();
}

void TypedValueBox::onEditingFinished() {
    // Qt also emits editingFinished when the box merely loses focus, and again after Enter, so the
    // signal alone does not prove a change.
    if (!m_behaviour.changed()) {
        return;
    }
    // Cleared before the handler runs, so if the handler moves the focus and the signal fires
    // again, the same edit is not reported twice.
    m_behaviour.forgetChange();
    m_onEdited(value());
}

} // namespace quorin::dusk
