/*
 * Presents three check boxes as one glm::bvec3, with X, Y and Z at indices 0, 1 and 2. The group's
 * callback reads the boxes again through value(), so the signal carries their state at that
 * moment.
 */
#include "dusk/inspectors/ThreeCheckBoxWidget.h"

#include <QStringList>

#include <array>

namespace quorin::dusk {

ThreeCheckBoxWidget::ThreeCheckBoxWidget(QWidget* parent)
    : QWidget(parent), m_checkBoxes(this, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")},
                                    [this] { emit valueChanged(value()); }) {
    registerValueMetaTypes();
}

glm::bvec3 ThreeCheckBoxWidget::value() const {
    glm::bvec3 flags{};
    for (int axis = 0; axis < 3; ++axis) {
        flags[axis] = m_checkBoxes.isChecked(axis);
    }
    return flags;
}

void ThreeCheckBoxWidget::setValue(const glm::bvec3& value) {
    m_checkBoxes.setChecked(std::array{value.x, value.y, value.z});
}

} // namespace quorin::dusk
