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
// their bounds and format in step, and reports a finished edit of one component only when the
// user typed or stepped to a value other than the one stored, never for what a box shows rounded.
// Each box shows its stored value as it is: a value below the display's precision with the
// decimals it needs (but the residue of a stored zero, below 0.01 mm, as 0), a value beyond the
// range with the range stretched to it (a zero, the size of an axis without extent, keeps the
// range's nearer bound). The suffix is the boxes' unit, which a box without room for it leaves out
// and shows in its tool tip with the value.
class AxisSpinBoxGroup {
public:
    using EditedHandler = std::function<void(int axis)>;

    AxisSpinBoxGroup(QWidget* owner, const QStringList& captions, EditedHandler onEdited);
    ~AxisSpinBoxGroup();
    AxisSpinBoxGroup(const AxisSpinBoxGroup&) = delete;
    AxisSpinBoxGroup& operator=(const AxisSpinBoxGroup&) = delete;

    [[nodiscard]] noon::DoubleSpinBox* spinBox(int axis) const { return m_spinBoxes.at(axis); }
    // The stored value of the axis: the one last set or typed, unrounded.
    [[nodiscard]] double value(int axis) const;
    // Stores and shows one value per spin box without reporting an edit.
    void setValues(std::span<const double> values);

    // The range given to the boxes, before any stretching to a value shown.
    [[nodiscard]] double minimum() const { return m_minimum; }
    [[nodiscard]] double maximum() const { return m_maximum; }

    void setDecimals(int decimals);
    void setMaximum(double maximum);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    void setSuffix(const QString& suffix);

private:
    // Shows the stored values again after a change of the bounds or decimals.
    void showStoredValues();
    void show(std::size_t axis, double value);
    void onEditingFinished(int axis);

    QWidget* m_owner;
    EditedHandler m_onEdited;
    std::vector<noon::DoubleSpinBox*> m_spinBoxes;
    // Qt's own defaults until the owner sets them.
    int m_decimals = 2;
    double m_minimum = 0.0;
    double m_maximum = 99.99;
};

} // namespace quorin::dusk
