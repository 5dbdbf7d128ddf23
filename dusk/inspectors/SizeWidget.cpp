/*
 * Edits a size in metres and can keep its proportions while one axis changes. A size set from
 * outside becomes the reference; a finished edit goes through acceptEdit, which scales that
 * reference when the lock is on, updates the boxes and stores what they then hold as the next
 * reference. The template bodies live here, so the instantiations at the end decide which
 * dimensions can be used.
 */
#include "dusk/inspectors/SizeWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/inspectors/TwoDoubleSpinBoxWidget.h"

#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include <glm/common.hpp>

namespace quorin::dusk {

template <class SpinBoxWidget, class Vector>
SizeWidget<SpinBoxWidget, Vector>::SizeWidget(QWidget* parent)
    : QWidget(parent), m_spinBoxes(new SpinBoxWidget(this)), m_lockButton(new QPushButton(this)) {
    m_spinBoxes->setSuffix(QStringLiteral(" m"));
    m_spinBoxes->setRange(0.01, 1000.0);
    m_spinBoxes->setSingleStep(0.01);
    m_spinBoxes->setDecimals(2);

    m_lockButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_lockButton->setCheckable(true);
    // In a dialog, an auto-default button would be pressed by Enter, and confirming a typed size
    // would then flip the lock.
    m_lockButton->setAutoDefault(false);
    m_lockButton->setDefault(false);
    showLockState(false);
    connect(m_lockButton, &QPushButton::clicked, this, [this](bool checked) { showLockState(checked); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_spinBoxes);
    layout->addWidget(m_lockButton);
}

template <class SpinBoxWidget, class Vector> Vector SizeWidget<SpinBoxWidget, Vector>::value() const {
    return m_spinBoxes->value();
}

// The reference keeps the value as given, not as the boxes show it, so the next locked ratio does
// not suffer from their two decimals.
template <class SpinBoxWidget, class Vector>
void SizeWidget<SpinBoxWidget, Vector>::setValue(const Vector& value) {
    m_spinBoxes->setValue(value);
    m_reference = value;
}

template <class SpinBoxWidget, class Vector> bool SizeWidget<SpinBoxWidget, Vector>::isLocked() const {
    return m_lockButton->isChecked();
}

// With reference (2, 1) and the lock on, setting axis 0 to 4 gives the ratio 2 and the size (4,
// 2). Unlocked, the value is not written to the boxes, so they must already show it.
template <class SpinBoxWidget, class Vector>
Vector SizeWidget<SpinBoxWidget, Vector>::acceptEdit(int axis, float value) {
    // Against a zero reference there is no ratio: the other axes stay as they are rather than
    // becoming infinite or not a number.
    const float ratio = m_reference[axis] != 0.0f ? value / m_reference[axis] : 0.0f;
    if (isLocked() && ratio != 0.0f && std::isfinite(ratio)) {
        // The other axes follow within the sizes the boxes take.
        Vector scaled = glm::clamp(m_reference * ratio, Vector(float(m_spinBoxes->minimum())),
                                   Vector(float(m_spinBoxes->maximum())));
        // Puts the typed value back in place of the product, which may differ by float rounding or
        // clamping.
        scaled[axis] = value;
        m_spinBoxes->setValue(scaled);
    }
    // Read back from the boxes, so a clamped axis counts as shown: from (1, 600), setting axis 0
    // to 2 asks for 1200, gets 1000, and later edits start from (2, 1000).
    m_reference = m_spinBoxes->value();
    return m_reference;
}

template <class SpinBoxWidget, class Vector>
void SizeWidget<SpinBoxWidget, Vector>::showLockState(bool locked) {
    if (locked) {
        m_lockButton->setText(translate("Common", "TXT_Locked", "Locked"));
        m_lockButton->setIcon(
            QIcon(QStringLiteral(":/dusk/resources/icons/16/Status/locked-aspect-ratio.svg")));
    } else {
        m_lockButton->setText(translate("Common", "TXT_Unlocked", "Unlocked"));
        m_lockButton->setIcon(
            QIcon(QStringLiteral(":/dusk/resources/icons/16/Status/locked-aspect-ratio-slash.svg")));
    }
}

// Another pair of spin box widget and vector needs its own line here, or its users will not link.
template class SizeWidget<ThreeDoubleSpinBoxWidget, glm::vec3>;
template class SizeWidget<TwoDoubleSpinBoxWidget, glm::vec2>;

} // namespace quorin::dusk
