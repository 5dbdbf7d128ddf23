#pragma once

#include <QMetaObject>

#include <functional>

class QAbstractSpinBox;
class QObject;

namespace quorin::noon {
class NumericBoxBehaviour;
}

namespace quorin::dusk {

// The edits of one number box of a page (a noon::DoubleSpinBox or a noon::SpinBox): it reports a
// finished edit only when the user gave the box a value (typed, stepped or turned with the wheel)
// since the page last showed a stored value in it. Focusing and leaving the box, Return on what it
// shows, finishing twice (Return, then the focus leaving), an edit cancelled with Escape or an
// entry the box refused reports nothing: the box shows the stored value rounded or bounded, and
// writing that back would change it.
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
    void onEditingFinished();

    QAbstractSpinBox* m_box;
    // The box's own account of the user's changes, which a cancelled or refused edit clears.
    noon::NumericBoxBehaviour& m_behaviour;
    EditedHandler m_onEdited;
    QMetaObject::Connection m_finished;
};

} // namespace quorin::dusk
