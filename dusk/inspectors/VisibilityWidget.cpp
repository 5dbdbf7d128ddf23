/*
 * Turns a switch and up to two check boxes into one flag value and back. Reading combines the
 * controls' states, while writing sets them with their signals blocked, so that the connected
 * slots do not announce it as a change. A box that was not offered keeps a null pointer, which
 * every loop and test here skips.
 */
#include "dusk/inspectors/VisibilityWidget.h"

#include "dusk/core/Translate.h"

#include "noon/widgets/Label.h"
#include "noon/widgets/Switch.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>

namespace quorin::dusk {

using dawn::MaterialVisibility;

VisibilityWidget::VisibilityWidget(QWidget* parent, MaterialVisibility offered, bool separator)
    : QWidget(parent), m_switch(new noon::Switch(this)) {
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    layout->addRow(new QLabel(translate("Material", "TXT_PublicVisibility", "Public visibility:"), this),
                   m_switch);
    if (hasVisibility(offered, MaterialVisibility::OnlyPresets)) {
        m_onlyPresets = new QCheckBox(translate("Material", "TXT_OnlyPresets", "Only presets"), this);
        layout->addRow(m_onlyPresets);
    }
    if (hasVisibility(offered, MaterialVisibility::HideTexture)) {
        m_hideTexture = new QCheckBox(translate("Material", "TXT_HideTexture", "Hide texture"), this);
        layout->addRow(m_hideTexture);
    }
    if (separator) {
        layout->addRow(noon::createHorizontalSeparator(this));
    }
    connect(m_switch, &noon::Switch::toggled, this, &VisibilityWidget::onSwitchToggled);
    for (QCheckBox* box : {m_onlyPresets, m_hideTexture}) {
        if (box != nullptr) {
            connect(box, &QCheckBox::toggled, this, [this] { emit valueChanged(value()); });
        }
    }
}

MaterialVisibility VisibilityWidget::value() const {
    MaterialVisibility result =
        m_switch->isChecked() ? MaterialVisibility::Public : MaterialVisibility::Private;
    // A checked box counts even while the switch is off and the box disabled, so turning the
    // switch off and on again keeps the choice.
    if (m_onlyPresets != nullptr && m_onlyPresets->isChecked()) {
        result = result | MaterialVisibility::OnlyPresets;
    }
    if (m_hideTexture != nullptr && m_hideTexture->isChecked()) {
        result = result | MaterialVisibility::HideTexture;
    }
    return result;
}

void VisibilityWidget::setValue(MaterialVisibility value) {
    // Public is read as the absence of the Private flag, because hasVisibility answers false when
    // asked for Public itself.
    const bool isPublic = !hasVisibility(value, MaterialVisibility::Private);
    {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(isPublic);
    }
    const std::pair<QCheckBox*, MaterialVisibility> boxes[] = {
        {m_onlyPresets, MaterialVisibility::OnlyPresets}, {m_hideTexture, MaterialVisibility::HideTexture}};
    for (const auto& [box, flag] : boxes) {
        if (box != nullptr) {
            const QSignalBlocker blocker(box);
            box->setChecked(hasVisibility(value, flag));
            // The blocked switch did not run onSwitchToggled, so the boxes must be enabled or
            // disabled here.
            box->setEnabled(isPublic);
        }
    }
}

void VisibilityWidget::onSwitchToggled(bool checked) {
    // Enabling or disabling a box does not toggle it, so the whole change is announced once, by
    // the emit below.
    for (QCheckBox* box : {m_onlyPresets, m_hideTexture}) {
        if (box != nullptr) {
            box->setEnabled(checked);
        }
    }
    emit valueChanged(value());
}

} // namespace quorin::dusk
