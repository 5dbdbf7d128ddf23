#pragma once

#include <QMetaType>
#include <QPainterPath>

class QColor;
class QPainter;
class QPointF;
class QRect;
class QRectF;

namespace quorin::noon {

// Four corner radii in logical pixels, clockwise from the top-left corner.
struct RadiusesF {
    RadiusesF() = default;
    RadiusesF(int r) : RadiusesF(static_cast<double>(r)) {}
    RadiusesF(double r) : topLeft(r), topRight(r), bottomRight(r), bottomLeft(r) {}
    RadiusesF(double topLeft, double topRight, double bottomRight, double bottomLeft)
        : topLeft(topLeft), topRight(topRight), bottomRight(bottomRight), bottomLeft(bottomLeft) {}

    bool operator==(const RadiusesF& other) const = default;
    RadiusesF operator-(double d) const { return {topLeft - d, topRight - d, bottomRight - d, bottomLeft - d}; }
    RadiusesF operator+(double d) const { return {topLeft + d, topRight + d, bottomRight + d, bottomLeft + d}; }
    // True when every radius is strictly below v.
    bool operator<(double v) const { return topLeft < v && topRight < v && bottomRight < v && bottomLeft < v; }
    // True when all four equal v, or all four are strictly greater; a mixture gives false.
    bool operator>=(double v) const;
    [[nodiscard]] bool isUniform() const {
        return topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft;
    }

    double topLeft{0.0};
    double topRight{0.0};
    double bottomRight{0.0};
    double bottomLeft{0.0};
};

// One rounded corner of a polygon: the radius used, the arc's start angle and sweep in degrees,
// its centre, the two tangent points and the painter shift that keeps the shape on whole pixels.
struct RoundedCorner {
    double radius{0.0};
    double startAngle{0.0};
    double sweepAngle{0.0};
    double centerX{0.0};
    double centerY{0.0};
    double tangent1X{0.0};
    double tangent1Y{0.0};
    double tangent2X{0.0};
    double tangent2Y{0.0};
    double shiftX{0.0};
    double shiftY{0.0};
};

void drawRoundedRect(QPainter* painter, const QRect& rect, const QColor& color, double radius);
void drawRoundedRect(QPainter* painter, const QRectF& rect, const QColor& color, double radius);
void drawRoundedRect(QPainter* painter, const QRect& rect, const QColor& color, const RadiusesF& radii);

void drawRoundedRectBorder(QPainter* painter, const QRectF& rect, const QColor& color, double width, double radius);
void drawRoundedRectBorder(QPainter* painter, const QRect& rect, const QColor& color, double width, double radius);
void drawRoundedRectBorder(QPainter* painter, const QRectF& rect, const QColor& color, double width,
                           const RadiusesF& radii);
void drawRoundedRectBorder(QPainter* painter, const QRect& rect, const QColor& color, double width,
                           const RadiusesF& radii);

[[nodiscard]] QPainterPath getRoundedRectPath(const QRectF& rect, const RadiusesF& radii);
[[nodiscard]] QPainterPath getTabShapePath(const QRect& rect, const RadiusesF& radii);
void drawTabShape(QPainter* painter, const QRect& rect, const RadiusesF& radii, const QColor& color);
[[nodiscard]] RoundedCorner getRoundedCorner(const QPointF& previous, const QPointF& vertex, const QPointF& next,
                                             double radius);
void drawRoundedTriangle(QPainter* painter, const QRectF& rect, double radius);

void drawSeparator(QPainter* painter, const QRect& rect, const QColor& color, int thickness);
void drawProgressFill(QPainter* painter, const QRect& rect, const QColor& color, double minimum, double maximum,
                      double value, double radius, bool inverted);

} // namespace quorin::noon

Q_DECLARE_METATYPE(quorin::noon::RadiusesF)
