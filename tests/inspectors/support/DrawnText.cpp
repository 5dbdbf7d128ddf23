/*
 * Finds the columns of a picture that carry text by how far each pixel's lightness lies from the
 * ground's, and applies the same measure to a text drawn whole off screen, so that the two spans
 * can be compared.
 */
#include "inspectors/support/DrawnText.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace quorin::test {

InkSpan inkSpan(const QImage& picture, const QColor& ground) {
    constexpr int kInkLightness = 60;
    // Starts inverted, so a picture without ink stays empty: 100 columns leave first at 100 and
    // last at -1.
    InkSpan span{picture.width(), -1};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (std::abs(picture.pixelColor(x, y).lightness() - ground.lightness()) > kInkLightness) {
                span.first = std::min(span.first, x);
                span.last = std::max(span.last, x);
            }
        }
    }
    return span;
}

QColor fieldGround(const QImage& picture) {
    return picture.pixelColor(picture.width() / 2, 1);
}

InkSpan wholeTextInk(const QLineEdit* field, const QString& text, const QColor& ground) {
    const QFontMetrics metrics(field->font());
    // A font height is left over on each side for strokes that reach past the advance.
    QImage picture(metrics.horizontalAdvance(text) + 2 * metrics.height(), field->height(),
                   QImage::Format_ARGB32_Premultiplied);
    picture.fill(ground);
    QPainter painter(&picture);
    painter.setFont(field->font());
    painter.setPen(field->palette().color(QPalette::Text));
    painter.drawText(picture.rect(), Qt::AlignCenter, text);
    painter.end();
    return inkSpan(picture, ground);
}

} // namespace quorin::test
