/*
 * Measures and paints a colour swatch. Setting a colour stores it and schedules a repaint; the
 * theme is read at each paint, so the outline follows the current style. Without a theme the
 * swatch has square corners and a black outline 1 pixel wide.
 */
#include "dusk/widgets/ColorPreviewWidget.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

namespace quorin::dusk {

int swatchExtent(const noon::NoonStyle* style) {
    if (style == nullptr) {
        return 28 + 4 + 4;
    }
    // Each margin is divided on its own and rounds down: two margins of 11 add 2 + 2 = 4, not 22 /
    // 4 = 5.
    return style->theme().controlHeightLarge + style->pixelMetric(QStyle::PM_LayoutTopMargin) / 4 +
           style->pixelMetric(QStyle::PM_LayoutBottomMargin) / 4;
}

ColorPreviewWidget::ColorPreviewWidget(QWidget* parent) : QWidget(parent) {}

void ColorPreviewWidget::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ColorPreviewWidget::paintEvent(QPaintEvent*) {
    const noon::Theme* theme = noon::themeOf(this);
    const double radius = theme != nullptr ? theme->borderRadius : 0.0;
    const int borderWidth = theme != nullptr ? theme->borderWidth : 1;
    const QColor outline = theme != nullptr ? theme->borderColor3 : QColor(Qt::black);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline's pen straddles the path: half its width inside keeps it within the widget.
    const double inset = borderWidth / 2.0;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    // The stored colour is kept while disabled and shows again once the widget is enabled.
    if (isEnabled()) {
        painter.fillPath(path, m_color);
    }
    painter.setPen(QPen(outline, borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace quorin::dusk
