#include "dusk/inspectors/HsvEditWidget.h"

namespace quorin::dusk {

HsvEditWidget::HsvEditWidget(QWidget* parent) : BaseColorEditWidget(parent) {
    addComponent(QStringLiteral("H"), 0.0);
    addComponent(QStringLiteral("S"), 0.0);
    addComponent(QStringLiteral("V"), 0.0);
}

std::vector<double> HsvEditWidget::components(const QColor& color) const {
    // A colour without hue (a grey) reports hue -1; its H row shows the minimum, 0.
    const QColor hsv = color.toHsv();
    return {hsv.hsvHueF(), hsv.hsvSaturationF(), hsv.valueF()};
}

QColor HsvEditWidget::color(const std::vector<double>& components) const {
    return QColor::fromHsvF(components[0], components[1], components[2], 1.0).toRgb();
}

} // namespace quorin::dusk
