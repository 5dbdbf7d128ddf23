/*
 * Draws the small parts of the style's controls: arrows, cross, check mark, check box, radio
 * button, spin-box symbols, slider ticks and dial. The plain glyphs stroke with the pen and brush
 * the caller has set on the painter, and their points are fractions of the rectangle's width. The
 * check box, radio button, ellipse border, ticks and dial set their own pens and brushes and leave
 * them on the painter, so a caller that needs its old state has to save it. The dial and its
 * notches share one mapping from value to angle, which keeps needle and notches in line.
 */
#include "noon/paint/Indicators.h"

#include "noon/paint/PaintingPrimitives.h"

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace quorin::noon {

namespace {

constexpr double kThreeQuarterTurn = 4.71238898038469; // 270 degrees in radians
constexpr double kEighthTurn = 0.7853981633974483;     // 45 degrees in radians
constexpr double kMinimumNotchSpacing = 3.0;            // pixels of arc between two dial notches

// A glyph point: fractions of the width of the rectangle, from its top-left corner.
QPointF glyphPoint(const QRect& rect, double a, double b) {
    // The height is not used: for a rectangle at (10, 20) that is 16 wide, (0.5, 0.5) is (18, 28)
    // whatever its height. A caller that wants the glyph centred has to pass a square.
    const double w = rect.width();
    return {rect.x() + a * w, rect.y() + b * w};
}

// The path stays open. QPainter still fills an open path when a brush is set, so callers that want
// just the stroke need Qt::NoBrush.
QPainterPath openPath(const QRect& rect, std::initializer_list<std::pair<double, double>> points) {
    QPainterPath path;
    bool first = true;
    for (const auto& [a, b] : points) {
        if (first) {
            path.moveTo(glyphPoint(rect, a, b));
            first = false;
        } else {
            path.lineTo(glyphPoint(rect, a, b));
        }
    }
    return path;
}

} // namespace

// At 16 pixels the points are (4.5, 6.5), (8, 10), (11.5, 6.5). The up arrow uses the same two
// heights exchanged, so both take the same space.
void drawArrowDown(const QRect& rect, QPainter* painter) {
    painter->drawPath(openPath(rect, {{0.28125, 0.40625}, {0.5, 0.625}, {0.71875, 0.40625}}));
}

void drawArrowUp(const QRect& rect, QPainter* painter) {
    painter->drawPath(openPath(rect, {{0.28125, 0.625}, {0.5, 0.40625}, {0.71875, 0.625}}));
}

void drawArrowRight(const QRect& rect, QPainter* painter) {
    painter->drawPath(openPath(rect, {{0.40625, 0.28125}, {0.625, 0.5}, {0.40625, 0.71875}}));
}

// The right arrow moved by a quarter of the width: its tip goes from 0.625 to 0.875, close to the
// edge of the menu item.
void drawSubMenuArrow(const QRect& rect, QPainter* painter) {
    painter->drawPath(openPath(rect, {{0.65625, 0.28125}, {0.875, 0.5}, {0.65625, 0.71875}}));
}

void drawBranchArrow(const QRect& rect, QPainter* painter, bool expanded) {
    if (expanded) {
        drawArrowDown(rect, painter);
    } else {
        drawArrowRight(rect, painter);
    }
}

// The lower arrow mirrors the upper one about the middle: at 16 pixels the tips are at y 3 and 13.
void drawUpDownArrows(const QRect& rect, QPainter* painter) {
    painter->drawPath(openPath(rect, {{0.34375, 0.34375}, {0.5, 0.1875}, {0.65625, 0.34375}}));
    painter->drawPath(openPath(rect, {{0.34375, 0.65625}, {0.5, 0.8125}, {0.65625, 0.65625}}));
}

void drawCross(const QRect& rect, QPainter* painter) {
    const QLineF lines[2] = {
        {glyphPoint(rect, 0.25, 0.25), glyphPoint(rect, 0.75, 0.75)},
        {glyphPoint(rect, 0.75, 0.25), glyphPoint(rect, 0.25, 0.75)},
    };
    painter->drawLines(lines, 2);
}

// A larger arrow than that of drawArrowDown, 9 pixels wide instead of 7 at size 16, returned as a
// path for the caller to paint.
QPainterPath getArrowDownPath(const QRect& rect) {
    return openPath(rect, {{0.21875, 0.40625}, {0.5, 0.6875}, {0.78125, 0.40625}});
}

void drawCheckMark(const QRect& rect, QPainter* painter, double progress) {
    const QPainterPath full = openPath(rect, {{0.28125, 0.53125}, {0.4375, 0.6875}, {0.71875, 0.34375}});
    // From just above 0.99 the complete mark is drawn. The negated test also sends a NaN progress
    // here, so it does not reach the clamp below.
    if (!(1.0 - progress > 0.01)) {
        painter->drawPath(full);
        return;
    }
    // The mark grows along its length: the partial path ends at the point reached so far.
    const QPointF end = full.pointAtPercent(std::clamp(progress, 0.0, 1.0));
    QPainterPath part;
    part.moveTo(glyphPoint(rect, 0.28125, 0.53125));
    if (progress >= 0.5) part.lineTo(glyphPoint(rect, 0.4375, 0.6875));
    part.lineTo(end);
    painter->drawPath(part);
}

void drawCheckBox(QPainter* painter, const QRect& rect, double radius, const QColor& background, const QColor& border,
                  const QColor& check, double borderWidth, double progress) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Below a radius of one pixel the corners would hardly show, so a plain fill is used, which
    // needs neither pen nor brush.
    if (radius < 1.0) {
        painter->fillRect(rect, background);
    } else {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(background));
        painter->drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
    }
    if (borderWidth > 0.1) drawRoundedRectBorder(painter, QRectF(rect), border, borderWidth, radius);
    // At or below 0.01 no mark is drawn; otherwise the round caps would show a dot in an unchecked
    // box.
    if (progress > 0.01) {
        // The background brush may still be set from the rounded box and would fill the open path
        // of the mark.
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QBrush(check), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        drawCheckMark(rect, painter, progress);
    }
}

void drawRadioButton(QPainter* painter, const QRect& rect, const QColor& background, const QColor& border,
                     const QColor& dot, double borderWidth, double progress) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(background));
    painter->drawEllipse(rect);
    // A corner radius of half the height turns the rounded border into a circle on a square
    // rectangle.
    if (borderWidth > 0.1) drawRoundedRectBorder(painter, QRectF(rect), border, borderWidth, rect.height() / 2.0);
    if (progress > 0.01) {
        painter->setBrush(QBrush(dot));
        // The dot grows from the centre to half the size of the button: for 16 pixels it is 4 wide
        // at progress 0.5 and 8 at 1.0.
        const double w = rect.width() * 0.5 * progress;
        const double h = rect.height() * 0.5 * progress;
        // The centre is taken from a QRectF because QRect::center rounds to whole pixels: for 16
        // by 16 at the origin it gives (7, 7) instead of (8, 8).
        const QRectF full(rect);
        painter->drawEllipse(QRectF(full.center().x() - w / 2.0, full.center().y() - h / 2.0, w, h));
    }
}

void drawEllipseBorder(QPainter* painter, const QRectF& rect, const QColor& color, double width) {
    painter->setPen(QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // A stroke is centred on its outline, so moving the outline in by half the pen width keeps the
    // border within the rectangle.
    const double half = width / 2.0;
    painter->drawEllipse(rect.adjusted(half, half, -half, -half));
}

void drawSpinBoxButtonSymbol(const QRect& rect, QPainter* painter, QAbstractSpinBox::ButtonSymbols symbols,
                             QStyle::SubControl button, const QSize& iconSize) {
    if (symbols == QAbstractSpinBox::NoButtons) return;
    // The symbol box is the icon size cut down to the button and centred in it: an 8 by 8 icon in
    // a 20 by 12 button starts 6 pixels in and 2 down.
    const int boxWidth = std::min(iconSize.width(), rect.width());
    const int boxHeight = std::min(iconSize.height(), rect.height());
    const QRect box(rect.x() + (rect.width() - boxWidth) / 2, rect.y() + (rect.height() - boxHeight) / 2, boxWidth,
                    boxHeight);
    if (symbols == QAbstractSpinBox::PlusMinus) {
        const QLine horizontal(box.left(), box.top() + box.height() / 2, box.left() + box.width(),
                               box.top() + box.height() / 2);
        // The up button gets a plus and the down button just the horizontal line; other
        // sub-controls draw nothing.
        if (button == QStyle::SC_SpinBoxUp) {
            const QLine lines[2] = {
                QLine(box.left() + box.width() / 2, box.top(), box.left() + box.width() / 2, box.top() + box.height()),
                horizontal,
            };
            painter->drawLines(lines, 2);
        } else if (button == QStyle::SC_SpinBoxDown) {
            painter->drawLines(&horizontal, 1);
        }
        return;
    }
    // Unlike glyphPoint, this scales x by the width and y by the height, so the arrow follows a
    // box that is not square. In an 8 by 8 box the up arrow is (1, 5), (4, 2), (7, 5).
    const auto at = [&box](double a, double b) {
        return QPointF(box.x() + a * box.width(), box.y() + b * box.height());
    };
    QPainterPath path;
    if (button == QStyle::SC_SpinBoxUp) {
        path.moveTo(at(0.125, 0.625));
        path.lineTo(at(0.5, 0.25));
        path.lineTo(at(0.875, 0.625));
    } else if (button == QStyle::SC_SpinBoxDown) {
        path.moveTo(at(0.125, 0.375));
        path.lineTo(at(0.5, 0.75));
        path.lineTo(at(0.875, 0.375));
    } else {
        return;
    }
    painter->drawPath(path);
}

void drawSliderTickmarks(QPainter* painter, const QRect& rect, const QColor& color, int minimum, int maximum,
                         int tickInterval, int tickWidth, int singleStep, int pageStep) {
    int interval = tickInterval;
    if (interval <= 0) {
        const int p1 = QStyle::sliderPositionFromValue(minimum, maximum, singleStep, rect.width(), false);
        const int p0 = QStyle::sliderPositionFromValue(minimum, maximum, 0, rect.width(), false);
        // Without a set interval, ticks follow the single step if that puts them at least 3 pixels
        // apart, otherwise the page step. For 0 to 100 over 200 pixels, a single step of 1 is 2
        // pixels, so a page step of 10 is used, a tick each 20 pixels.
        interval = p1 - p0 >= 3 ? singleStep : pageStep;
        // An interval of zero would keep the loop below from advancing.
        if (interval <= 0) interval = 1;
    }
    painter->setPen(QPen(QBrush(color), tickWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    // 64-bit stepping: a maximum near the int range must not overflow the loop variable.
    for (long long v = minimum; v <= maximum; v += interval) {
        const int position = QStyle::sliderPositionFromValue(minimum, maximum, static_cast<int>(v), rect.width(), false);
        // The maximum maps to the full width, one pixel past the last column, so its tick is
        // pulled back to the right edge.
        const int x = std::min(rect.left() + position, rect.right());
        painter->drawLine(x, rect.top(), x, rect.bottom() + 1);
    }
}

// Paints in layers from back to front: disc, track, value arc, the gap at the bottom, handle,
// needle. Later layers cover the parts of earlier ones that should not show, so the order matters.
void drawDial(QPainter* painter, const QRect& rect, int minimum, int maximum, double value, const QColor& background,
              const QColor& handle, const QColor& track, const QColor& valueColor, const QColor& needle,
              int grooveWidth, int needleLength, int needleWidth) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(background));
    painter->drawEllipse(rect);

    const double halfGroove = grooveWidth / 2.0;
    const QRectF arcRect = QRectF(rect).adjusted(halfGroove, halfGroove, -halfGroove, -halfGroove);
    // An empty range counts as ratio 0, which avoids dividing by zero and puts the needle at the
    // start.
    const double ratio = maximum == minimum ? 0.0 : (value - minimum) / (maximum - minimum);
    // Qt takes arc angles in sixteenths of a degree, and negative spans run clockwise. The arc
    // starts at 3600, which is 225 degrees or lower left; ratio 0.5 gives -2160, which is 135
    // degrees clockwise and ends at the top.
    const double span = -(ratio * 270.0) * 16.0;

    // The full track under the value arc, so that the dial shows its whole range.
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(track), grooveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawArc(arcRect, 3600, -270 * 16);
    painter->setPen(QPen(QBrush(valueColor), grooveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawArc(arcRect, 3600, static_cast<int>(span));

    if (value > minimum) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(valueColor));
        // Shortens the pie so that it stops a little before the end of the value arc: with a
        // groove of 6 and a width of 60 this is about 23 sixteenths, or 1.4 degrees.
        const double extra = halfGroove / (rect.width() * 3.141592653589793) * 90.0 * 16.0;
        painter->drawPie(rect, 3600, static_cast<int>(extra + span));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(background));
    // Repaints the quarter from 225 to 315 degrees, the gap at the bottom, in the background
    // colour. This cuts off the round caps that reach into it, so the track ends flat.
    painter->drawPie(rect, 3600, 1440);

    // Moved in by the full groove width, so the ring stays visible while the inner part of the
    // pies is covered.
    const QRect handleRect = rect.adjusted(grooveWidth, grooveWidth, -grooveWidth, -grooveWidth);
    // White goes under the handle so that a translucent handle colour blends with white and not
    // with the pies below.
    painter->setBrush(QBrush(Qt::white));
    painter->drawEllipse(handleRect);
    painter->setBrush(QBrush(handle));
    painter->drawEllipse(handleRect);

    const QRectF handleF(handleRect);
    // The painter's y axis points down, so growing angles turn clockwise. Ratio 0 gives -225
    // degrees, lower left; 0.5 gives -90, the top; 1 gives 45, lower right, in step with the value
    // arc.
    const double angle = (ratio - 1.0) * kThreeQuarterTurn + kEighthTurn;
    // The needle starts one pixel inside the edge of the handle and runs needleLength towards the
    // centre.
    const double outer = (handleF.width() - 2.0) * 0.5;
    const QPointF direction(std::cos(angle), std::sin(angle));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QBrush(needle), needleWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->drawLine(handleF.center() + outer * direction, handleF.center() + (outer - needleLength) * direction);
}

void drawDialNotches(QPainter* painter, const QRect& rect, const QColor& color, int minimum, int maximum,
                     int penWidth, int notchLength, int smallStep, int largeStep, int spacingThreshold) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(color), penWidth, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
    painter->setBrush(Qt::NoBrush);
    const QPointF center(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
    const int outer = rect.width() / 2;
    // Subtracted as double, since the difference of two ints can exceed the int range.
    const double range = static_cast<double>(maximum) - minimum;
    const double anglePerUnit = range == 0.0 ? 0.0 : kThreeQuarterTurn / range;
    // The small step is used when one unit covers more arc than the threshold. With a radius of 50
    // and a range of 100, one unit is about 2.36 pixels, so a threshold of 3 selects the large
    // step.
    double step = outer * anglePerUnit > spacingThreshold ? smallStep : largeStep;
    // A step that would not advance draws nothing instead of looping for ever.
    if (step <= 0) return;
    // At most one notch per few pixels of arc: a wide range would otherwise draw millions of
    // notches on top of each other.
    const double arcPerUnit = outer * anglePerUnit;
    if (arcPerUnit > 0.0 && arcPerUnit * step < kMinimumNotchSpacing) {
        // Rounds up to a whole multiple of the step, so notches stay on its values. With a radius
        // of 50, a range of 1000 and step 1, a unit is about 0.236 pixels and the step becomes 13,
        // or 3.06 pixels.
        step = std::ceil(kMinimumNotchSpacing / arcPerUnit / step) * step;
    }
    for (double v = minimum; v <= maximum; v += step) {
        // With equal limits the loop runs once and draws a single notch at the start position.
        const double t = range == 0.0 ? 0.0 : (v - minimum) / range;
        // Six eighth-turns are 270 degrees, so this is the same mapping as the needle angle in
        // drawDial; changing one without the other would put the notches out of line.
        const double angle = (t - 1.0) * 6.0 * kEighthTurn + kEighthTurn;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter->drawLine(center + outer * direction, center + (outer - notchLength) * direction);
    }
}

} // namespace quorin::noon
