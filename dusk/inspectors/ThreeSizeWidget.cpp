/*
 * Turns the edit of one size box into valueChanged with the vector that acceptEdit returns,
 * followed by axisEdited with the axis and the number typed. It listens to the component signals
 * because the vector signal does not tell which axis was edited.
 */
#include "dusk/inspectors/ThreeSizeWidget.h"

#include <QPushButton>

namespace quorin::dusk {

ThreeSizeWidget::ThreeSizeWidget(QWidget* parent) : SizeWidget(parent) {
    const auto edited = [this](int axis) {
        return [this, axis](float value) {
            emit valueChanged(acceptEdit(axis, value));
            emit axisEdited(axis, value);
        };
    };
    connect(spinBoxes(), &ThreeDoubleSpinBoxWidget::xValueChanged, this, edited(0));
    connect(spinBoxes(), &ThreeDoubleSpinBoxWidget::yValueChanged, this, edited(1));
    connect(spinBoxes(), &ThreeDoubleSpinBoxWidget::zValueChanged, this, edited(2));
}

void ThreeSizeWidget::setAxesEnabled(const glm::bvec3& enabled) {
    spinBoxes()->setEnabledComponents(enabled);
    lockButton()->setEnabled(enabled.x || enabled.y || enabled.z);
}

} // namespace quorin::dusk
