#pragma once

#include "dusk/inspectors/SizeWidget.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"

namespace quorin::dusk {

// Width, height and depth in metres with an aspect-ratio lock; axes can be disabled one by one.
class ThreeSizeWidget : public SizeWidget<ThreeDoubleSpinBoxWidget, glm::vec3> {
    Q_OBJECT

public:
    explicit ThreeSizeWidget(QWidget* parent = nullptr);

    // Enables each axis's spin box; the lock button is enabled exactly when some axis is.
    void setAxesEnabled(const glm::bvec3& enabled);

signals:
    void valueChanged(const glm::vec3& value);
    // Follows valueChanged with the axis typed and its new size, for an owner that derives the
    // other axes from its own unrounded values rather than from the sizes shown.
    void axisEdited(int axis, float size);
};

} // namespace quorin::dusk
