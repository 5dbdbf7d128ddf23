/*
 * Two bounded number boxes place the sun by hand. An edit in one leaves as its own value and then
 * as the pair, the partner read from the other box, while setSunPosition writes both with their
 * signals blocked, so a receiver that sets the position back starts no loop.
 */
#include "dusk/inspectors/HeliodonManualWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/widgets/DoubleEditWidget.h"

#include <QFormLayout>
#include <QSignalBlocker>

namespace quorin::dusk {

HeliodonManualWidget::HeliodonManualWidget(QWidget* parent)
    : QWidget(parent), m_elevation(new DoubleEditWidget(0.0, 90.0, 2, this)),
      m_azimuth(new DoubleEditWidget(0.0, 360.0, 2, this)) {
    auto* form = createInspectorForm(this, 12);
    m_elevation->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_azimuth->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With the azimuth box at 180, an edit to 30 emits 30, then the pair 30 and 180.
    connect(m_elevation, &DoubleEditWidget::valueChanged, this, [this](double elevation) {
        emit elevationChanged(elevation);
        emit sunPositionChanged(elevation, m_azimuth->value());
    });
    connect(m_azimuth, &DoubleEditWidget::valueChanged, this, [this](double azimuth) {
        emit azimuthChanged(azimuth);
        emit sunPositionChanged(m_elevation->value(), azimuth);
    });
    addInspectorFormRow(form, translate("Environment", "TXT_Elevation", "Elevation"), m_elevation);
    addInspectorFormRow(form, translate("Environment", "TXT_Azimuth", "Azimuth"), m_azimuth);
}

void HeliodonManualWidget::setSunPosition(double elevation, double azimuth) {
    // Both blockers precede the first write, as a signal from it would pair the new elevation with
    // the old azimuth.
    const QSignalBlocker blockElevation(m_elevation);
    const QSignalBlocker blockAzimuth(m_azimuth);
    m_elevation->setValue(elevation);
    m_azimuth->setValue(azimuth);
}

} // namespace quorin::dusk
