/*
 * Draws a small status sign, either as a widget or through free functions that paint with any
 * painter. The widget holds only the badge and its size; painting passes them to
 * drawStatusBadge(), which picks the colour and centres a square, and on to
 * drawStatusBadgeGlyph(), which draws the shape in fractions of that square. Without a theme from
 * the style, the widget falls back to a default Theme for painting and to style metrics for its
 * size.
 */
#include "noon/widgets/StatusBadge.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QPainter>
#include <QStyle>

#include <initializer_list>

namespace quorin::noon {

StatusBadgeWidget::StatusBadgeWidget(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

StatusBadgeWidget::~StatusBadgeWidget() = default;

void StatusBadgeWidget::setBadge(StatusBadge badge) {
    if (badge == m_badge) return;
    m_badge = badge;
    update();
    emit badgeChanged();
}

void StatusBadgeWidget::setBadgeSize(StatusBadgeSize size) {
    if (size == m_badgeSize) return;
    m_badgeSize = size;
    // The size changes sizeHint(), and the fixed size policy makes the layout follow it, so the
    // layout must be told as well as the widget repainted.
    updateGeometry();
    update();
    emit badgeSizeChanged();
}

QSize StatusBadgeWidget::sizeHint() const {
    int side = 0;
    if (const Theme* theme = themeOf(this)) {
        side = m_badgeSize == StatusBadgeSize::Small ? theme->iconSize.height() : theme->iconSizeMedium.height();
    } else {
        side = style()->pixelMetric(m_badgeSize == StatusBadgeSize::Small ? QStyle::PM_ButtonIconSize
                                                                          : QStyle::PM_LargeIconSize);
    }
    return {side, side};
}

void StatusBadgeWidget::paintEvent(QPaintEvent* /*e*/) {
    const Theme* styled = themeOf(this);
    const Theme theme = styled != nullptr ? *styled : Theme();
    QPainter painter(this);
    // Set on the painter, so that it fades the whole sign of a disabled widget without a second
    // set of colours.
    painter.setOpacity(isEnabled() ? 1.0 : 0.35);
    drawStatusBadge(&painter, rect(), m_badge, m_badgeSize, theme);
}

// Returns the size of the control first and that of the glyph inside it second. The glyph sizes
// must agree with the ones drawStatusBadge() uses.
std::pair<QSize, QSize> statusBadgeSizes(StatusBadgeSize size, const Theme& theme) {
    if (size == StatusBadgeSize::Small) {
        return {QSize(theme.controlHeightSmall, theme.controlHeightSmall), QSize(14, 14)};
    }
    return {QSize(theme.controlHeightMedium, theme.controlHeightMedium), theme.iconSize};
}

// Centres the glyph in the rectangle whatever its size: a 14 pixel glyph in a 24 pixel square
// starts 5 pixels in. A badge without a colour of its own takes the info colour. The painter keeps
// the changed render hint, pen and brush, so a caller that needs the old ones must save them.
void drawStatusBadge(QPainter* painter, const QRect& rect, StatusBadge badge, StatusBadgeSize size,
                     const Theme& theme) {
    QColor colour;
    switch (badge) {
    case StatusBadge::Success: colour = theme.statusColorSuccess; break;
    case StatusBadge::Warning: colour = theme.statusColorWarning; break;
    case StatusBadge::Error: colour = theme.statusColorError; break;
    default: colour = theme.statusColorInfo; break;
    }
    const QSize glyph = size == StatusBadgeSize::Small ? QSize(14, 14) : theme.iconSize;
    const QRect square(rect.x() + (rect.width() - glyph.width()) / 2, rect.y() + (rect.height() - glyph.height()) / 2,
                       glyph.width(), glyph.height());
    painter->setRenderHint(QPainter::Antialiasing, true);
    drawStatusBadgeGlyph(painter, square, badge, size, colour, 1.0001);
}

void drawStatusBadgeGlyph(QPainter* painter, const QRect& rect, StatusBadge badge, StatusBadgeSize size,
                          const QColor& colour, double penWidth) {
    const double w = rect.width();
    const bool small = size == StatusBadgeSize::Small;
    // Both axes are scaled by the width, so the rectangle is expected to be square. The larger
    // shapes sit on a grid of 16: 0.3125 is 5 units and 0.53125 is 8.5.
    const auto at = [&](double a, double b) { return QPointF(rect.x() + a * w, rect.y() + b * w); };
    // Every stroked shape sets its pen and brush anew, because dot() removes the pen and leaves a
    // filled brush.
    const auto outline = [&] {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(colour, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    const auto dot = [&](QPointF centre, double radius) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(colour);
        painter->drawEllipse(centre, radius, radius);
    };
    const auto circle = [&] {
        outline();
        // Insets the ellipse by half the pen so that the stroke stays within the rectangle: a pen
        // of 1 on a 14 pixel square runs from 0.5 to 13.5.
        const double h = penWidth / 2.0;
        painter->drawEllipse(QRectF(rect).adjusted(h, h, -h, -h));
    };
    const auto polyline = [&](std::initializer_list<QPointF> points, bool closed) {
        outline();
        const QPolygonF polygon{QVector<QPointF>(points)};
        if (closed) {
            painter->drawPolygon(polygon);
        } else {
            painter->drawPolyline(polygon);
        }
    };
    const auto line = [&](QPointF from, QPointF to) {
        outline();
        painter->drawLine(from, to);
    };

    // A badge without a case here draws nothing.
    switch (badge) {
    case StatusBadge::Success:
        circle();
        if (small) {
            polyline({at(0.3, 0.5), at(0.45, 0.65), at(0.7, 0.4)}, false);
        } else {
            polyline({at(0.3125, 0.53125), at(0.4375, 0.65625), at(0.6875, 0.40625)}, false);
        }
        break;
    case StatusBadge::Info:
        circle();
        if (small) {
            line(at(0.5, 0.5), at(0.5, 0.7));
            // The dot grows with the pen and the glyph: a pen of 1 at a width of 10 gives a radius
            // of 1.1, and 1.54 at 14. The larger form divides by 16 instead.
            dot(at(0.5, 0.3), penWidth * 1.1 * w / 10.0);
        } else {
            polyline({at(0.421875, 0.4375), at(0.5, 0.4375), at(0.5, 0.75)}, false);
            line(at(0.421875, 0.75), at(0.578125, 0.75));
            dot(at(0.5, 0.25), penWidth * 1.1 * w / 16.0);
        }
        break;
    case StatusBadge::Warning: {
        outline();
        const double grow = (small ? 0.1 : 0.0625) * w;
        // The triangle is enlarged on all sides and then moved down. At a width of 16 it grows by
        // 1 to 18 by 18 and shifts by 2.5, so it spans 1.5 to 19.5 vertically, with a corner
        // radius of 2. It relies on the pen that outline() set just above.
        const QRectF triangle = QRectF(rect).adjusted(-grow, -grow, grow, grow).translated(0, (small ? 0.15 : 0.15625) * w);
        drawRoundedTriangle(painter, triangle, (small ? 0.1 : 0.125) * w);
        if (small) {
            line(at(0.5, 0.25), at(0.5, 0.65));
            dot(at(0.5, 0.9), penWidth * 1.1 * w / 10.0);
        } else {
            line(at(0.5, 0.34375), at(0.5, 0.59375));
            dot(at(0.5, 0.75), penWidth * 1.1 * w / 16.0);
        }
        break;
    }
    case StatusBadge::Error:
        if (small) {
            // Eight points, closed back to the first, make an octagon; the two lines after it
            // cross at its centre.
            polyline({at(0.3, 0.05), at(0.7, 0.05), at(0.95, 0.3), at(0.95, 0.7), at(0.7, 0.95), at(0.3, 0.95),
                      at(0.05, 0.7), at(0.05, 0.3)},
                     true);
            line(at(0.35, 0.35), at(0.65, 0.65));
            line(at(0.35, 0.65), at(0.65, 0.35));
        } else {
            polyline({at(0.28125, 0.03125), at(0.71875, 0.03125), at(0.96875, 0.28125), at(0.96875, 0.71875),
                      at(0.71875, 0.96875), at(0.28125, 0.96875), at(0.03125, 0.71875), at(0.03125, 0.28125)},
                     true);
            line(at(0.34375, 0.34375), at(0.65625, 0.65625));
            line(at(0.65625, 0.34375), at(0.34375, 0.65625));
        }
        break;
    }
}

} // namespace quorin::noon
