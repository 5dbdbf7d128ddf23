#pragma once

#include <QAbstractSpinBox>
#include <QPainterPath>
#include <QStyle>

class QColor;
class QPainter;
class QRect;
class QRectF;
class QSize;

namespace quorin::noon {

// The small vector drawings of the style: chevrons, crosses, the check mark, check boxes, radio
// buttons, spin-box symbols, slider ticks and dials. Glyphs are laid out in the square of the
// rectangle's width at its top-left corner and drawn with the painter's current pen and brush.

void drawArrowDown(const QRect& rect, QPainter* painter);
void drawArrowUp(const QRect& rect, QPainter* painter);
void drawArrowRight(const QRect& rect, QPainter* painter);
void drawSubMenuArrow(const QRect& rect, QPainter* painter);
void drawBranchArrow(const QRect& rect, QPainter* painter, bool expanded);
void drawUpDownArrows(const QRect& rect, QPainter* painter);
void drawCross(const QRect& rect, QPainter* painter);
[[nodiscard]] QPainterPath getArrowDownPath(const QRect& rect);

void drawCheckMark(const QRect& rect, QPainter* painter, double progress);
void drawCheckBox(QPainter* painter, const QRect& rect, double radius, const QColor& background, const QColor& border,
                  const QColor& check, double borderWidth, double progress);
void drawRadioButton(QPainter* painter, const QRect& rect, const QColor& background, const QColor& border,
                     const QColor& dot, double borderWidth, double progress);
void drawEllipseBorder(QPainter* painter, const QRectF& rect, const QColor& color, double width);
void drawSpinBoxButtonSymbol(const QRect& rect, QPainter* painter, QAbstractSpinBox::ButtonSymbols symbols,
                             QStyle::SubControl button, const QSize& iconSize);
void drawSliderTickmarks(QPainter* painter, const QRect& rect, const QColor& color, int minimum, int maximum,
                         int tickInterval, int tickWidth, int singleStep, int pageStep);
void drawDial(QPainter* painter, const QRect& rect, int minimum, int maximum, double value, const QColor& background,
              const QColor& handle, const QColor& track, const QColor& valueColor, const QColor& needle,
              int grooveWidth, int needleLength, int needleWidth);
void drawDialNotches(QPainter* painter, const QRect& rect, const QColor& color, int minimum, int maximum,
                     int penWidth, int notchLength, int smallStep, int largeStep, int spacingThreshold);

} // namespace quorin::noon
