#pragma once

#include <functional>
#include <span>
#include <vector>

class QString;
class QStringList;
class QWidget;

namespace quorin::noon {
class DoubleSpinBox;
}

namespace quorin::dusk {

// The row of captioned spin boxes behind the vector editors: it lays them out in its owner, keeps
// their bounds and format in step, and reports a finished edit of one component only when it
// changed what that spin box shows.
class AxisSpinBoxGroup {
public:
    using EditedHandler = std::function<void(int axis)>;

    AxisSpinBoxGroup(QWidget* owner, const QStringList& captions, EditedHandler onEdited);
    ~AxisSpinBoxGroup();
    AxisSpinBoxGroup(const AxisSpinBoxGroup&) = delete;
    AxisSpinBoxGroup& operator=(const AxisSpinBoxGroup&) = delete;

    [[nodiscard]] noon::DoubleSpinBox* spinBox(int axis) const { return m_spinBoxes.at(axis); }
    [[nodiscard]] double value(int axis) const;
    // Shows one value per spin box without reporting an edit.
    void setValues(std::span<const double> values);

    void setDecimals(int decimals);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    void setSuffix(const QString& suffix);

private:
    // Bounds and decimals may change what a spin box shows without an edit.
    void rememberShownValues();
    void onEditingFinished(int axis);

    QWidget* m_owner;
    EditedHandler m_onEdited;
    std::vector<noon::DoubleSpinBox*> m_spinBoxes;
    // The value each spin box showed after the last setValues or reported edit.
    std::vector<double> m_shownValues;
};

} // namespace quorin::dusk
