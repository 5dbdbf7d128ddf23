/*
 * Passes the edit of one size box through acceptEdit and emits the vector it returns, then the
 * axis with the number typed. The axis is bound when each component signal is connected, 0 for U
 * and 1 for V.
 */
#include "dusk/inspectors/TwoSizeWidget.h"

namespace quorin::dusk {

TwoSizeWidget::TwoSizeWidget(QWidget* parent) : SizeWidget(parent) {
    const auto edited = [this](int axis) {
        return [this, axis](float value) {
            emit valueChanged(acceptEdit(axis, value));
            emit axisEdited(axis, value);
        };
    };
    connect(spinBoxes(), &TwoDoubleSpinBoxWidget::uValueChanged, this, edited(0));
    connect(spinBoxes(), &TwoDoubleSpinBoxWidget::vValueChanged, this, edited(1));
}

} // namespace quorin::dusk
