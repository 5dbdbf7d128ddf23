#pragma once

#include "dusk/inspectors/SizeWidget.h"
#include "dusk/inspectors/TwoDoubleSpinBoxWidget.h"

namespace quorin::dusk {

// Width and height in metres with an aspect-ratio lock, such as the size of a texture.
class TwoSizeWidget : public SizeWidget<TwoDoubleSpinBoxWidget, glm::vec2> {
    Q_OBJECT

public:
    explicit TwoSizeWidget(QWidget* parent = nullptr);

signals:
    void valueChanged(const glm::vec2& value);
    // Follows valueChanged with the axis typed and its new size, for an owner that derives the
    // other axes from its own unrounded values rather than from the sizes shown.
    void axisEdited(int axis, float size);
};

} // namespace quorin::dusk
