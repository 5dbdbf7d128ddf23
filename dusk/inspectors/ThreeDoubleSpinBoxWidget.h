#pragma once

#include "dusk/inspectors/ValueTypes.h"

#include <QWidget>

#include <array>

namespace quorin::noon {
class DoubleSpinBox;
}

namespace quorin::dusk {

// Three captioned spin boxes for a three-component vector (positions, targets, rotations,
// sizes). A finished edit of one component emits the whole vector, then that component alone.
class ThreeDoubleSpinBoxWidget : public QWidget {
    Q_OBJECT

public:
    explicit ThreeDoubleSpinBoxWidget(QWidget* parent = nullptr);
    ~ThreeDoubleSpinBoxWidget() override;

    [[nodiscard]] glm::vec3 value() const;
    void setValue(const glm::vec3& value);

    void setDecimals(int decimals);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    void setSuffix(const QString& suffix);
    void setEnabledComponents(const glm::bvec3& enabled);

    [[nodiscard]] noon::DoubleSpinBox* spinBox(int axis) const { return m_spinBoxes.at(axis); }

signals:
    void valueChanged(const glm::vec3& value);
    void xValueChanged(float value);
    void yValueChanged(float value);
    void zValueChanged(float value);

private:
    // Bounds and decimals may change what a spin box shows without an edit.
    void rememberShownValues();
    void onEditingFinished(int axis);

    std::array<noon::DoubleSpinBox*, 3> m_spinBoxes{};
    // The value each spin box showed after the last setValue or reported edit.
    std::array<double, 3> m_shownValues{};
};

} // namespace quorin::dusk
