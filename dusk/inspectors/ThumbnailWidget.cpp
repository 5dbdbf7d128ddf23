/*
 * Keeps a copy of the picture already scaled to the widget, and paints it centred under a rounded
 * frame. The mouse handlers only act while the widget is clickable; hovering sets a flag that
 * paintEvent turns into a darkened picture with the update icon. The owner should give the widget
 * its size before calling setPixmap, since a later resize does not scale the stored picture again.
 */
#include "dusk/inspectors/ThumbnailWidget.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorin::dusk {

namespace {

// The rectangle of a `size` picture centred in `area`, never larger than the area.
QRect centredIn(const QRect& area, const QSize& size) {
    // Each side is bounded on its own and the offset never goes below zero. In a 60 by 60 area at
    // (5, 5), a 40 by 20 picture lands at (15, 25), while an 80 by 20 one starts at x = 5 and is
    // cut to a width of 60.
    return {area.x() + std::max((area.width() - size.width()) / 2, 0),
            area.y() + std::max((area.height() - size.height()) / 2, 0), std::min(size.width(), area.width()),
            std::min(size.height(), area.height())};
}

} // namespace

ThumbnailWidget::ThumbnailWidget(QWidget* parent)
    : QWidget(parent), m_updateIcon(QPixmap::fromImage(noon::getColorizedImage(
                           QPixmap(":/dusk/resources/icons/24/Action/Update.svg"), Qt::white))) {}

void ThumbnailWidget::setPixmap(const QPixmap& pixmap) {
    // Cleared first, so a null pixmap leaves the frame empty instead of keeping the former
    // picture.
    m_thumbnail = QPixmap();
    if (!pixmap.isNull() && pixmap.height() > 0) {
        const double aspect = double(pixmap.width()) / double(pixmap.height());
        // The longer side of the picture sets the fit. In a 72 by 72 widget a 200 by 100 picture
        // has aspect 2 and gets the target 72 by 36, and a 100 by 200 one gets 36 by 72.
        const QSize target =
            aspect > 1.0 ? QSize(width(), int(width() / aspect)) : QSize(int(height() * aspect), height());
        // The target already has the picture's proportions apart from the cut to whole pixels;
        // expanding makes the result cover it rather than fall a pixel short.
        m_thumbnail = pixmap.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    update();
}

void ThumbnailWidget::setClickable(bool clickable) {
    m_clickable = clickable;
    if (clickable) {
        m_hovered = false;
    }
    update();
}

void ThumbnailWidget::enterEvent(QEvent*) {
    if (m_clickable) {
        m_hovered = true;
        update();
    }
}

void ThumbnailWidget::leaveEvent(QEvent*) {
    if (m_clickable) {
        m_hovered = false;
        update();
    }
}

void ThumbnailWidget::mousePressEvent(QMouseEvent*) {
    if (m_clickable) {
        // Emitted on the press itself, for any mouse button, without waiting for the release.
        emit clicked();
    }
}

void ThumbnailWidget::paintEvent(QPaintEvent*) {
    const noon::Theme* theme = noon::themeOf(this);
    const double radius = theme != nullptr ? theme->borderRadius : 0.0;
    // The theme's placeholder colour, which reads on light and dark grounds alike (a shadow
    // colour vanishes on a dark one).
    const QColor penColor = theme != nullptr ? theme->adaptativeColor5 : QColor(Qt::black);
    const int penWidth = theme != nullptr ? theme->borderWidth : 1;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    // The margin equals the corner radius, which keeps the picture area clear of the rounded
    // corners.
    const int margin = int(radius);
    const int innerWidth = width() - 2 * margin;
    const int innerHeight = height() - 2 * margin;
    QRect area;
    // Guards the division below. In a widget too small for its margins the area stays invalid, and
    // only the frame is drawn.
    if (innerWidth > 0 && innerHeight > 0) {
        const double aspect = double(innerWidth) / double(innerHeight);
        // An empty pixmap measures 0 by 0; counting it as 1 by 1 keeps the ratio defined, so an
        // area exists for the hover icon even without a picture.
        const int pw = std::max(m_thumbnail.width(), 1);
        const int ph = std::max(m_thumbnail.height(), 1);
        if (double(pw) / double(ph) <= aspect) {
            const int k = int(ph * aspect) - 2 * margin;
            area = QRect(margin + (innerWidth - k) / 2, margin, innerHeight, k);
        } else {
            const int k = int(pw / aspect) - 2 * margin;
            area = QRect(margin, margin + (innerHeight - k) / 2, innerWidth, k);
        }
        if (!m_thumbnail.isNull()) {
            painter.drawPixmap(centredIn(area, m_thumbnail.size()), m_thumbnail);
        }
    }

    // The frame comes after the picture and so lies on top of it.
    painter.setPen(QPen(penColor, penWidth));
    painter.setBrush(Qt::NoBrush);
    // Inside the widget by half the pen, so that the whole line is drawn, not half of it.
    const double inset = penWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);

    if (m_clickable && m_hovered && area.isValid()) {
        painter.setOpacity(0.1);
        painter.fillRect(area, Qt::black);
        painter.setOpacity(1.0);
        // The icon takes two thirds of each side of the area, rounded: a side of 50 gives 100 / 3,
        // so 33 pixels.
        const QSize iconSize(int(std::round(std::round(2.0 * area.width()) / 3.0)),
                             int(std::round(std::round(2.0 * area.height()) / 3.0)));
        painter.drawPixmap(centredIn(area, iconSize), m_updateIcon);
    }
}

} // namespace quorin::dusk
