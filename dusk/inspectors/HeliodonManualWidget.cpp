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
    for (DoubleEditWidget* editor : {m_elevation, m_azimuth}) {
        editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(editor, &DoubleEditWidget::valueChanged, this,
                [this] { emit sunPositionChanged(m_elevation->value(), m_azimuth->value()); });
    }
    addInspectorFormRow(form, translate("Environment", "TXT_Elevation", "Elevation"), m_elevation);
    addInspectorFormRow(form, translate("Environment", "TXT_Azimuth", "Azimuth"), m_azimuth);
}

void HeliodonManualWidget::setSunPosition(double elevation, double azimuth) {
    const QSignalBlocker blockElevation(m_elevation);
    const QSignalBlocker blockAzimuth(m_azimuth);
    m_elevation->setValue(elevation);
    m_azimuth->setValue(azimuth);
}

} // namespace quorin::dusk
