#include "dusk/inspectors/AxisSpinBoxGroup.h"

#include "dusk/inspectors/AxisCaption.h"

#include "noon/widgets/Label.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorin::dusk {

namespace {

// The decimals that show a value as it is: the display's own, or for a value below the display's
// precision (a 4 mm part at two decimals) two significant digits, a trailing zero left out. A
// magnitude below a hundredth of the boxes' unit's thousandth (0.01 mm, 0.00001 degree) is the
// residue a stored value carries: a typed 0 kept as single-precision angles and a distance reads
// back as a few millionths. It shows at the display's decimals, as 0.
int decimalsShowing(double value, int decimals) {
    constexpr int kMostDecimals = 6;
    constexpr double kResidue = 1e-5;
    // Single-precision values of the bounds (0.01f, 1e-5f) lie a hair below them.
    constexpr double kHair = 0.999;
    const double magnitude = std::abs(value);
    if (magnitude < kHair * kResidue || decimals >= kMostDecimals ||
        magnitude >= kHair * std::pow(10.0, -decimals)) {
        return decimals;
    }
    const int first = std::clamp(int(std::ceil(-std::log10(magnitude / kHair))), decimals, kMostDecimals);
    const int second = std::min(first + 1, kMostDecimals);
    return QString::number(magnitude, 'f', second).endsWith(QLatin1Char('0')) ? first : second;
}

} // namespace

AxisSpinBoxGroup::AxisSpinBoxGroup(QWidget* owner, const QStringList& captions, EditedHandler onEdited)
    : m_owner(owner), m_onEdited(std::move(onEdited)) {
    auto* layout = createAxisRow(owner);
    for (int axis = 0; axis < captions.size(); ++axis) {
        auto* spinBox = new noon::DoubleSpinBox(owner);
        spinBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spinBox->setAlignment(Qt::AlignCenter);
        m_spinBoxes.push_back(spinBox);
        addAxisField(layout, createAxisCaption(captions[axis], owner), spinBox);
        QObject::connect(spinBox, &QDoubleSpinBox::editingFinished, owner,
                         [this, axis] { onEditingFinished(axis); });
    }
    showStoredValues();
}

AxisSpinBoxGroup::~AxisSpinBoxGroup() {
    // Hiding a focused spin box while the owner is destroyed finishes its edit: that must not
    // reach the half-destroyed owner.
    for (auto* spinBox : m_spinBoxes) {
        spinBox->disconnect(m_owner);
    }
}

double AxisSpinBoxGroup::value(int axis) const {
    return m_spinBoxes.at(axis)->storedValue();
}

void AxisSpinBoxGroup::setValues(std::span<const double> values) {
    for (std::size_t axis = 0; axis < m_spinBoxes.size() && axis < values.size(); ++axis) {
        show(axis, values[axis]);
    }
}

void AxisSpinBoxGroup::setDecimals(int decimals) {
    m_decimals = decimals;
    showStoredValues();
}

void AxisSpinBoxGroup::setMaximum(double maximum) {
    m_maximum = maximum;
    m_minimum = std::min(m_minimum, maximum);
    showStoredValues();
}

void AxisSpinBoxGroup::setRange(double minimum, double maximum) {
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    showStoredValues();
}

void AxisSpinBoxGroup::setSingleStep(double step) {
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setSingleStep(step);
    }
}

void AxisSpinBoxGroup::setSuffix(const QString& suffix) {
    // A unit, which a box too narrow for a far value drops rather than cut the value's digits.
    for (auto* spinBox : m_spinBoxes) {
        spinBox->setUnit(suffix);
    }
}

void AxisSpinBoxGroup::showStoredValues() {
    for (std::size_t axis = 0; axis < m_spinBoxes.size(); ++axis) {
        show(axis, m_spinBoxes[axis]->storedValue());
    }
}

void AxisSpinBoxGroup::show(std::size_t axis, double value) {
    noon::DoubleSpinBox* spinBox = m_spinBoxes[axis];
    const bool outside = value < m_minimum || value > m_maximum;
    const double stored = outside && value == 0.0 ? std::clamp(value, m_minimum, m_maximum) : value;
    const QSignalBlocker blocker(spinBox);
    // The decimals first: the box rounds its bounds to them.
    spinBox->setDecimals(decimalsShowing(stored, m_decimals));
    spinBox->setRange(std::min(m_minimum, stored), std::max(m_maximum, stored));
    spinBox->setStoredValue(stored);
}

void AxisSpinBoxGroup::onEditingFinished(int axis) {
    // A spin box finishes an edit on Return and again when it loses focus, and a focus passing
    // through finishes one too: only a value typed other than the stored one counts.
    const std::optional<double> typed = m_spinBoxes[axis]->takeEdit();
    if (!typed) {
        return;
    }
    // The box leaves the decimals and the stretched range of the value it showed before.
    show(std::size_t(axis), *typed);
    m_onEdited(axis);
}

} // namespace quorin::dusk
