#pragma once

#include "dusk/inspectors/AxisCheckBoxGroup.h"
#include "dusk/inspectors/ValueTypes.h"

#include <QWidget>

class QCheckBox;

namespace quorin::dusk {

// Captioned check boxes ("X", "Y", "Z") for three flags such as the symmetry of an object per axis. Toggling
// any of them emits every flag at once.
class ThreeCheckBoxWidget : public QWidget {
    Q_OBJECT

public:
    explicit ThreeCheckBoxWidget(QWidget* parent = nullptr);

    [[nodiscard]] glm::bvec3 value() const;
    void setValue(const glm::bvec3& value);

    [[nodiscard]] QCheckBox* checkBox(int axis) const { return m_checkBoxes.checkBox(axis); }

signals:
    void valueChanged(const glm::bvec3& value);

private:
    AxisCheckBoxGroup m_checkBoxes;
};

} // namespace quorin::dusk
