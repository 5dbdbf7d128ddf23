/*
 * Splits a colour into red, green and blue fractions and joins them again, in the order the
 * components are added; alpha is dropped and comes back as 1.
 */
#include "dusk/inspectors/RgbEditWidget.h"

namespace quorin::dusk {

RgbEditWidget::RgbEditWidget(QWidget* parent) : BaseColorEditWidget(parent) {
    addComponent(QStringLiteral("R"), 0.0);
    addComponent(QStringLiteral("G"), 0.0);
    addComponent(QStringLiteral("B"), 0.0);
}

std::vector<double> RgbEditWidget::components(const QColor& color) const {
    return {color.redF(), color.greenF(), color.blueF()};
}

// Needs at least three entries: {1, 0, 0} gives opaque red.
QColor RgbEditWidget::color(const std::vector<double>& components) const {
    return QColor::fromRgbF(components[0], components[1], components[2], 1.0);
}

} // namespace quorin::dusk
