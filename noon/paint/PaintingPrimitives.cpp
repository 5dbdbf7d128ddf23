/*
 * Draws rounded rectangles, borders, tab shapes, rounded triangles, separators and progress fills
 * through the caller's QPainter. Calls narrow down step by step: uniform radii go to the
 * single-radius version, while mixed radii go through a path built from arcs. The path builders
 * turn radii into arc sides and share one helper for the upper edge. No state is kept between
 * calls, but the fills and borders that set a render hint, pen and brush leave them on the
 * painter, so a caller that needs its old ones must save them first.
 */
#include "noon/paint/PaintingPrimitives.h"

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace quorin::noon {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kMinimumRadius = 0.1;

// Turns a radius into the side of the square that arcTo takes, which is the circle's diameter. The
// limit therefore caps the diameter, not the radius. Zero, negative and NaN radii fail the
// comparison and give 0, which the path builders read as a square corner.
double arcSide(double radius, double limit) {
    const double side = 2.0 * radius;
    return side > 0.0 ? std::min(side, limit) : 0.0;
}

void fillWithPath(QPainter* painter, const QColor& color) {
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QBrush(color));
}

double length(const QPointF& p) { return std::hypot(p.x(), p.y()); }

// The path's start and its top edge with the top-left and top-right arcs (arc sides d0 and d1)
// inside the rectangle; rounded rectangles and tabs share it.
QPainterPath roundedTop(double x, double y, double w, double d0, double d1) {
    QPainterPath path;
    // The arc begins half a side above this point, and arcTo joins the two with a straight line.
    // With d0 = 20 the path starts at y + 20, runs up to y + 10 and then turns to (x + 10, y). Qt
    // counts angles counter-clockwise from three o'clock, so the negative sweep goes clockwise on
    // screen.
    path.moveTo(x, y + d0);
    if (d0 > 0) path.arcTo(x, y, d0, d0, 180, -90);
    if (d1 > 0) {
        path.lineTo(x + w - d1, y);
        path.arcTo(x + w - d1, y, d1, d1, 90, -90);
    } else {
        path.lineTo(x + w, y);
    }
    return path;
}

} // namespace

// This is not the opposite of operator<. Radii 4, 4, 4, 5 compared with 4 give false for both, so
// one operator can't be replaced by negating the other.
bool RadiusesF::operator>=(double v) const {
    const bool allEqual = topLeft == v && topRight == v && bottomRight == v && bottomLeft == v;
    const bool allGreater = topLeft > v && topRight > v && bottomRight > v && bottomLeft > v;
    return allEqual || allGreater;
}

void drawRoundedRect(QPainter* painter, const QRectF& rect, const QColor& color, double radius) {
    // Below a tenth of a pixel the corner counts as square, and fillRect does the work without
    // touching the painter's pen, brush or render hint.
    if (radius < kMinimumRadius) {
        painter->fillRect(rect, color);
        return;
    }
    fillWithPath(painter, color);
    painter->drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
}

void drawRoundedRect(QPainter* painter, const QRect& rect, const QColor& color, double radius) {
    if (radius < kMinimumRadius) {
        painter->fillRect(rect, color);
        return;
    }
    fillWithPath(painter, color);
    painter->drawRoundedRect(rect, radius, radius, Qt::AbsoluteSize);
}

void drawRoundedRect(QPainter* painter, const QRect& rect, const QColor& color, const RadiusesF& radii) {
    // Uniform radii can still reach the plain fillRect above. Mixed radii need the path, where a
    // corner of zero simply becomes a right angle.
    if (radii.isUniform()) {
        drawRoundedRect(painter, rect, color, radii.topLeft);
        return;
    }
    fillWithPath(painter, color);
    painter->drawPath(getRoundedRectPath(QRectF(rect), radii));
}

void drawRoundedRectBorder(QPainter* painter, const QRectF& rect, const QColor& color, double width, double radius) {
    // Written as a negation so that a NaN width is turned away along with zero and negative ones.
    if (!(width > 0.0)) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(QBrush(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    // The pen is centred on its outline, so the outline moves in by half the width to keep the
    // stroke inside the rectangle. For width 2 and radius 6 the outline is inset by 1 with radius
    // 5, and the stroke's outer edge has radius 6 again.
    const double half = width / 2.0;
    const QRectF inset = rect.adjusted(half, half, -half, -half);
    const double insetRadius = radius - half;
    if (insetRadius < kMinimumRadius) {
        painter->drawRects(&inset, 1);
    } else {
        painter->drawRoundedRect(inset, insetRadius, insetRadius, Qt::AbsoluteSize);
    }
}

void drawRoundedRectBorder(QPainter* painter, const QRect& rect, const QColor& color, double width, double radius) {
    drawRoundedRectBorder(painter, QRectF(rect), color, width, radius);
}

void drawRoundedRectBorder(QPainter* painter, const QRectF& rect, const QColor& color, double width,
                           const RadiusesF& radii) {
    if (!(width > 0.0)) return;
    if (radii.isUniform()) {
        drawRoundedRectBorder(painter, rect, color, width, radii.topLeft);
        return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Square caps and mitre joins keep zero-radius corners sharp here, where the round joins of
    // the uniform version would soften them.
    painter->setPen(QPen(QBrush(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    const double half = width / 2.0;
    const QRectF inset = rect.adjusted(half, half, -half, -half);
    const RadiusesF reduced = radii - half;
    // The plain rectangle is used only when all four reduced radii are tiny. Radii 8, 8, 0, 0 with
    // width 2 become 7, 7, -1, -1, which still takes the path; arcSide then turns the negative
    // ones into square corners.
    if (reduced < kMinimumRadius) {
        painter->drawRects(&inset, 1);
    } else {
        painter->drawPath(getRoundedRectPath(inset, reduced));
    }
}

void drawRoundedRectBorder(QPainter* painter, const QRect& rect, const QColor& color, double width,
                           const RadiusesF& radii) {
    drawRoundedRectBorder(painter, QRectF(rect), color, width, radii);
}

QPainterPath getRoundedRectPath(const QRectF& rect, const RadiusesF& radii) {
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    // The larger half-side limits the corners, so a wide flat rectangle can get round ends.
    const double limit = std::max(w / 2.0, h / 2.0);
    // For a 100 by 20 rectangle with radius 10 the limit is 50, so the side stays 20 and each end
    // is a half circle. The smaller half-side would cut it to 10, a radius of only 5.
    const double d2 = arcSide(radii.bottomRight, limit);
    const double d3 = arcSide(radii.bottomLeft, limit);
    QPainterPath path = roundedTop(x, y, w, arcSide(radii.topLeft, limit), arcSide(radii.topRight, limit));
    if (d2 > 0) {
        path.lineTo(x + w, y + h - d2);
        path.arcTo(x + w - d2, y + h - d2, d2, d2, 0, -90);
    } else {
        path.lineTo(x + w, y + h);
    }
    if (d3 > 0) {
        path.lineTo(x + d3, y + h);
        path.arcTo(x, y + h - d3, d3, d3, 270, -90);
    } else {
        path.lineTo(x, y + h);
    }
    // Closing draws the left edge back up to the point where roundedTop began.
    path.closeSubpath();
    return path;
}

QPainterPath getTabShapePath(const QRect& rect, const RadiusesF& radii) {
    const QRectF r(rect);
    const double x = r.x();
    const double y = r.y();
    const double w = r.width();
    const double h = r.height();
    // Here the smaller half-side is the limit: an upper and a lower arc each take at most half the
    // height, so they can't overlap along a side.
    const double limit = std::min(w / 2.0, h / 2.0);
    const double d2 = arcSide(radii.bottomRight, limit);
    const double d3 = arcSide(radii.bottomLeft, limit);
    QPainterPath path = roundedTop(x, y, w, arcSide(radii.topLeft, limit), arcSide(radii.topRight, limit));
    // The bottom corners flare outwards, beyond the rectangle's sides.
    if (d2 > 0) {
        // The square lies outside the right edge and the sweep is positive, so the curve bends
        // away from the tab. With radius 4 in a 100 by 30 tab it runs from 4 above the bottom
        // corner to 4 beyond it. The shape is thus wider than the rectangle, and a clip to the
        // rectangle would cut the flares off.
        path.lineTo(x + w, y + h - d2);
        path.arcTo(x + w, y + h - d2, d2, d2, 180, 90);
    } else {
        path.lineTo(x + w, y + h);
    }
    if (d3 > 0) {
        // The bottom line ends where the flared corner's arc begins, half its side out.
        path.lineTo(x - d3 / 2.0, y + h);
        path.arcTo(x - d3, y + h - d3, d3, d3, 270, 90);
    } else {
        path.lineTo(x, y + h);
    }
    path.closeSubpath();
    return path;
}

void drawTabShape(QPainter* painter, const QRect& rect, const RadiusesF& radii, const QColor& color) {
    fillWithPath(painter, color);
    painter->drawPath(getTabShapePath(rect, radii));
}

// Fits a circle into the corner at the vertex. The points must run clockwise on screen, as
// swapping previous and next flips the tangent's sign. For (0, 10), (0, 0), (10, 0) and radius 2
// the tangent points are (0, 2) and (2, 0), the centre is (2, 2), the start angle 180 and the
// sweep -90.
RoundedCorner getRoundedCorner(const QPointF& previous, const QPointF& vertex, const QPointF& next, double radius) {
    const QPointF u = vertex - previous;
    const QPointF v = vertex - next;
    // The difference may be off by a full turn, but halving makes that half a turn, which the
    // tangent ignores.
    const double halfAngle = (std::atan2(u.y(), u.x()) - std::atan2(v.y(), v.x())) / 2.0;
    double tangentLength = radius / std::tan(halfAngle);
    const double shorter = std::min(length(u), length(v));
    // A tangent point may not lie beyond the shorter side's end, so the radius shrinks to fit. In
    // the example above, radius 20 becomes 10, and callers must use the returned radius.
    if (tangentLength > shorter) {
        tangentLength = shorter;
        radius = tangentLength * std::tan(halfAngle);
    }
    const double lu = length(u);
    const double lv = length(v);
    const QPointF t1 = vertex - (lu > 0 ? tangentLength / lu : 0.0) * u;
    const QPointF t2 = vertex - (lv > 0 ? tangentLength / lv : 0.0) * v;
    const QPointF bisector = (vertex - t1) + (vertex - t2);
    const double lb = length(bisector);
    const double k = lb > 0 ? std::sqrt(tangentLength * tangentLength + radius * radius) / lb : 0.0;
    const QPointF center = vertex - k * bisector;

    // The angles are negated because y grows downwards on screen while arcTo counts
    // counter-clockwise.
    double start = -std::atan2(t1.y() - center.y(), t1.x() - center.x());
    const double end = -std::atan2(t2.y() - center.y(), t2.x() - center.x());
    double sweep = end - start;
    // A positive sweep would go round the far side of the circle. Adding a full turn to the start
    // makes it clockwise: -180 to 90 becomes 180 to 90.
    if (sweep > 0) {
        start += 2 * kPi;
        sweep = end - start;
    }
    const QPointF toVertex = center - vertex;
    const double lc = length(toVertex);
    const QPointF middle = center - (lc > 0 ? radius / lc : 0.0) * toVertex;
    const QPointF shift = vertex - middle;

    RoundedCorner corner;
    corner.radius = radius;
    corner.startAngle = start * kDegreesPerRadian;
    corner.sweepAngle = sweep * kDegreesPerRadian;
    corner.centerX = center.x();
    corner.centerY = center.y();
    corner.tangent1X = t1.x();
    corner.tangent1Y = t1.y();
    corner.tangent2X = t2.x();
    corner.tangent2Y = t2.y();
    // Measures from the middle of the arc to the vertex, drops the fraction and doubles it. A
    // right angle with radius 10 loses about 2.93 on each axis, which gives a shift of 4.
    corner.shiftX = 2.0 * std::trunc(shift.x());
    corner.shiftY = 2.0 * std::trunc(shift.y());
    return corner;
}

// Uses the painter's current pen and brush, which the caller must set first. The corners are
// passed clockwise from the apex, as getRoundedCorner needs.
void drawRoundedTriangle(QPainter* painter, const QRectF& rect, double radius) {
    const QPointF apex(rect.x() + rect.width() / 2.0, rect.y());
    const QPointF bottomRight(rect.x() + rect.width(), rect.y() + rect.height());
    const QPointF bottomLeft(rect.x(), rect.y() + rect.height());
    const RoundedCorner corners[3] = {
        getRoundedCorner(bottomLeft, apex, bottomRight, radius),
        getRoundedCorner(apex, bottomRight, bottomLeft, radius),
        getRoundedCorner(bottomRight, bottomLeft, apex, radius),
    };
    QPainterPath path;
    path.moveTo(corners[0].tangent1X, corners[0].tangent1Y);
    double shiftX = 0.0;
    double shiftY = 0.0;
    for (const RoundedCorner& corner : corners) {
        path.lineTo(corner.tangent1X, corner.tangent1Y);
        const double side = 2.0 * corner.radius;
        path.arcTo(corner.centerX - corner.radius, corner.centerY - corner.radius, side, side, corner.startAngle,
                   corner.sweepAngle);
        shiftX += corner.shiftX;
        shiftY += corner.shiftY;
    }
    path.lineTo(corners[0].tangent1X, corners[0].tangent1Y);
    path.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The summed corner shifts move the painter only for this path; the opposite translation
    // undoes it without a save and restore.
    painter->translate(shiftX, shiftY);
    painter->drawPath(path);
    painter->translate(-shiftX, -shiftY);
}

void drawSeparator(QPainter* painter, const QRect& rect, const QColor& color, int thickness) {
    // At least one pixel is drawn even for a zero or negative thickness. The line is centred:
    // height 10 and thickness 1 put it 4 pixels below the top.
    const int height = std::max(thickness, 1);
    const int top = rect.top() + (rect.height() - height) / 2;
    painter->fillRect(QRect(rect.left(), top, rect.width(), height), color);
}

void drawProgressFill(QPainter* painter, const QRect& rect, const QColor& color, double minimum, double maximum,
                      double value, double radius, bool inverted) {
    // An empty range would divide by zero, so it counts as no progress.
    double ratio = maximum == minimum ? 0.0 : (value - minimum) / (maximum - minimum);
    // A value outside the range fills nothing or everything rather than spilling past the clip.
    ratio = ratio >= 0.0 ? std::min(ratio, 1.0) : 0.0;
    // Cut down to whole pixels: width 200, range 0 to 100 and value 25 fill 50 pixels. Inverted,
    // those 50 start 150 pixels in and end at the right edge.
    const int fillWidth = static_cast<int>(rect.width() * ratio);
    const int left = inverted ? rect.left() + rect.width() - fillWidth : rect.left();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect), radius, radius, Qt::AbsoluteSize);
    painter->save();
    // The clip rounds the outer ends only, so the moving edge of the fill stays straight. Save and
    // restore bring back the caller's own clip.
    painter->setClipPath(clip);
    painter->fillRect(QRect(left, rect.top(), fillWidth, rect.height()), color);
    painter->restore();
}

} // namespace quorin::noon
