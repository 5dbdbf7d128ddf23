#include "dusk/inspectors/ThreeCheckBoxWidget.h"

#include "dusk/inspectors/AxisCaption.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace quorin::dusk {

ThreeCheckBoxWidget::ThreeCheckBoxWidget(QWidget* parent) : QWidget(parent) {
    registerValueMetaTypes();
    const std::array<QString, 3> captions = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int axis = 0; axis < 3; ++axis) {
        auto* checkBox = new QCheckBox(this);
        checkBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_checkBoxes[axis] = checkBox;
        if (axis > 0) {
            layout->addSpacing(16);
        }
        layout->addWidget(createAxisCaption(captions[axis], this));
        layout->addSpacing(8);
        layout->addWidget(checkBox);
        connect(checkBox, &QCheckBox::toggled, this, [this] { emit valueChanged(value()); });
    }
}

glm::bvec3 ThreeCheckBoxWidget::value() const {
    glm::bvec3 flags{};
    for (int axis = 0; axis < 3; ++axis) {
        flags[axis] = m_checkBoxes[axis]->isChecked();
    }
    return flags;
}

void ThreeCheckBoxWidget::setValue(const glm::bvec3& value) {
    for (int axis = 0; axis < 3; ++axis) {
        const QSignalBlocker blocker(m_checkBoxes[axis]);
        m_checkBoxes[axis]->setChecked(value[axis]);
    }
}

} // namespace quorin::dusk
