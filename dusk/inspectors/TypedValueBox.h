#pragma once

#include <QMetaObject>

#include <functional>

class QAbstractSpinBox;
class QObject;

namespace quorin::dusk {

// The edits of one number box of a page (a QDoubleSpinBox or a QSpinBox): it reports a finished
// edit only when the user gave the box a value (typed, stepped or turned with the wheel) since the
// page last showed a stored value in it. Focusing and leaving the box, Return on what it shows, or
// finishing twice (Return, then the focus leaving) reports nothing: the box shows the stored value
// rounded or bounded, and writing that back would change it.
class TypedValueBox {
public:
    using EditedHandler = std::function<void(double value)>;

    // The handler runs in the context's lifetime; the page shows values through show() only.
    TypedValueBox(QAbstractSpinBox* box, QObject* context, EditedHandler onEdited);
    ~TypedValueBox();
    TypedValueBox(const TypedValueBox&) = delete;
    TypedValueBox& operator=(const TypedValueBox&) = delete;

    // Shows a stored value without reporting it, and drops an edit the user has not finished.
    void show(double value);
    [[nodiscard]] double value() const;

private:
    void onValueChanged();
    void onEditingFinished();

    QAbstractSpinBox* m_box;
    EditedHandler m_onEdited;
    // The box's value after the last show or change: Return announces the value again unchanged.
    double m_lastValue = 0.0;
    // True from the user's first keystroke, step or wheel turn until the edit finishes or a value is
    // shown. A typed text that reads as the value shown still counts: the user means that value,
    // not the stored one it rounds.
    bool m_edited = false;
    QMetaObject::Connection m_typed;
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_finished;
};

} // namespace quorin::dusk
