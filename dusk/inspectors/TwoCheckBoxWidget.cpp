/*
 * Presents two check boxes as one glm::bvec2, with U at index 0 and V at index 1. The group's
 * callback collects both flags through value(), so listeners never have to merge a single flag
 * themselves.
 */
#include "dusk/inspectors/TwoCheckBoxWidget.h"

#include <QStringList>

#include <array>

namespace quorin::dusk {

TwoCheckBoxWidget::TwoCheckBoxWidget(QWidget* parent)
    : QWidget(parent),
      m_checkBoxes(this, {QStringLiteral("U"), QStringLiteral("V")}, [this] { emit valueChanged(value()); }) {
    registerValueMetaTypes();
}

glm::bvec2 TwoCheckBoxWidget::value() const {
    glm::bvec2 flags{};
    for (int axis = 0; axis < 2; ++axis) {
        flags[axis] = m_checkBoxes.isChecked(axis);
    }
    return flags;
}

void TwoCheckBoxWidget::setValue(const glm::bvec2& value) {
    m_checkBoxes.setChecked(std::array{value.x, value.y});
}

} // namespace quorin::dusk
