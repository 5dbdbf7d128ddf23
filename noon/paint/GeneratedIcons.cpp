/*
 * Draws icons at run time in the theme's colours and adds them to a QIcon for its different modes.
 * Most icon functions pass a pixmap function to addGeneratedPixmaps, which calls it for two sizes
 * and four mouse states; the pixmap function in turn hands a drawing lambda to strokedPixmap.
 * Glyph coordinates are fractions of the width, so one description serves both sizes. Message-box
 * icons are instead coloured from pairs of SVG layers, and the check mark fills the On and Off
 * states itself.
 */
#include "noon/paint/GeneratedIcons.h"

#include "noon/paint/Indicators.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/theme/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include <initializer_list>

namespace quorin::noon {

namespace {

// Paints a glyph on a transparent pixmap with a round-capped pen of the colour and width.
QPixmap strokedPixmap(const QSize& size, const QColor& color, double penWidth,
                      const std::function<void(QPainter&, const QRect&)>& draw) {
    QPixmap pixmap(size);
    // A new QPixmap has undefined contents, so it has to be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Without a brush, drawPath strokes the open glyph paths and does not fill the area they
    // enclose.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The callback runs before this function returns, so the lambdas may capture the caller's size
    // by reference.
    draw(painter, QRect(QPoint(0, 0), size));
    return pixmap;
}

// The icon mode each mouse state's pixmap serves.
struct StateMode {
    MouseState state;
    QIcon::Mode mode;
};
// Hover is stored under Selected and pressed under Active, so drawing code has to ask for those
// modes to get the matching colour. Both addGeneratedPixmaps and makeCheckIcon read this table.
constexpr StateMode kStateModes[] = {
    {MouseState::Normal, QIcon::Normal},
    {MouseState::Hovered, QIcon::Selected},
    {MouseState::Pressed, QIcon::Active},
    {MouseState::Disabled, QIcon::Disabled},
};

// Both coordinates are scaled by the width, which keeps the proportions of the glyph. In a 16 by
// 20 pixmap, (0.5, 0.5) is (8, 8) and not (8, 10), so the glyph sits in the top square.
QPointF fraction(const QSize& size, double a, double b) { return {a * size.width(), b * size.width()}; }

QSize scaledSize(const QSize& size, double scale) {
    return {qRound(size.width() * scale), qRound(size.height() * scale)};
}

// Fills both states of the four icon modes for two scales, so QIcon has no reason to derive a
// greyed pixmap of its own. The kind selects the pair of SVG files, for example
// messagebox_warning_bg.svg and messagebox_warning_fg.svg.
void addMessageBoxPixmaps(QIcon& icon, const QSize& size, const QString& kind, const QColor& background,
                          const QColor& disabledBackground, const Theme& theme) {
    const QString bg = QStringLiteral(":/noon/resources/icons/messagebox_%1_bg.svg").arg(kind);
    const QString fg = QStringLiteral(":/noon/resources/icons/messagebox_%1_fg.svg").arg(kind);
    for (const double scale : {1.0, 2.0}) {
        const QSize pixelSize = scaledSize(size, scale);
        QPixmap enabled = getLayeredSvgPixmap(bg, background, fg, theme.statusColorForeground, pixelSize);
        // The ratio makes the larger pixmap count as the same logical size: for 16 by 16 at scale
        // 2, 32 by 32 pixels are still 16 by 16 units.
        enabled.setDevicePixelRatio(scale);
        // One enabled pixmap serves six combinations, so a message-box icon looks the same when
        // hovered or pressed.
        for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected}) {
                icon.addPixmap(enabled, mode, state);
            }
        }
        QPixmap disabled =
            getLayeredSvgPixmap(bg, disabledBackground, fg, theme.statusColorForegroundDisabled, pixelSize);
        disabled.setDevicePixelRatio(scale);
        icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
        icon.addPixmap(disabled, QIcon::Disabled, QIcon::On);
    }
}

} // namespace

QPixmap makeArrowLeftPixmap(const QSize& size, const QColor& color) {
    // At 16 pixels the pen is 1.01 wide and the arrow runs (9.5, 4.5), (6, 8), (9.5, 11.5), the
    // mirror image of what drawArrowRight gives.
    return strokedPixmap(size, color, size.width() * 0.0625 * 1.01, [&size](QPainter& painter, const QRect&) {
        QPainterPath path;
        path.moveTo(fraction(size, 0.59375, 0.28125));
        path.lineTo(fraction(size, 0.375, 0.5));
        path.lineTo(fraction(size, 0.59375, 0.71875));
        painter.drawPath(path);
    });
}

QPixmap makeArrowRightPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, size.width() * 0.0625 * 1.01,
                         [](QPainter& painter, const QRect& rect) { drawArrowRight(rect, &painter); });
}

QPixmap makeClearPixmap(const QSize& size, const QColor& color) {
    // At 16 pixels the pen is 1.4 wide, heavier than that of the arrows, and the cross spans 4.7
    // to 11.3 both ways.
    return strokedPixmap(size, color, size.width() * 0.0875, [&size](QPainter& painter, const QRect&) {
        const QLineF lines[2] = {
            {fraction(size, 0.29375, 0.29375), fraction(size, 0.70625, 0.70625)},
            {fraction(size, 0.29375, 0.70625), fraction(size, 0.70625, 0.29375)},
        };
        painter.drawLines(lines, 2);
    });
}

QPixmap makeExtensionPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, size.width() * 0.0625 * 1.01, [&size](QPainter& painter, const QRect&) {
        // Two chevrons, each 0.15625 of the width deep. At 16 pixels they start at x 5.5 and 9.5
        // and have their tips at 8 and 12.
        for (const double left : {0.34375, 0.59375}) {
            QPainterPath path;
            path.moveTo(fraction(size, left, 0.34375));
            path.lineTo(fraction(size, left + 0.15625, 0.5));
            path.lineTo(fraction(size, left, 0.65625));
            painter.drawPath(path);
        }
    });
}

QPixmap makeCheckPixmap(const QSize& size, const QColor& color) {
    // The pen is 2 wide at 16 pixels, the same as the fixed pen of drawCheckBox. Progress 1.0
    // selects the complete mark.
    return strokedPixmap(size, color, 2.0 * size.width() * 0.0625,
                         [](QPainter& painter, const QRect& rect) { drawCheckMark(rect, &painter, 1.0); });
}

namespace {

// The pen of the outline glyphs: one pixel at 16 pixels, as the arrows.
double outlinePen(const QSize& size) { return size.width() * 0.0625 * 1.01; }

// A polyline through points given as fractions of the width.
void drawFractionPath(QPainter& painter, const QSize& size, std::initializer_list<QPointF> points, bool closed) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        const QPointF at = fraction(size, point.x(), point.y());
        if (first) {
            path.moveTo(at);
            first = false;
        } else {
            path.lineTo(at);
        }
    }
    if (closed) path.closeSubpath();
    painter.drawPath(path);
}

// Shared by the folder and new-folder glyphs. At 16 pixels the tab runs along y 4 to x 6.5, slopes
// down to (8, 5.5), and the body reaches (14, 13).
void drawFolderOutline(QPainter& painter, const QSize& size) {
    drawFractionPath(painter, size,
                     {{0.125, 0.25}, {0.40625, 0.25}, {0.5, 0.34375}, {0.875, 0.34375}, {0.875, 0.8125}, {0.125, 0.8125}},
                     true);
}

} // namespace

QPixmap makeArrowUpPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size), [&size](QPainter& painter, const QRect&) {
        drawFractionPath(painter, size, {{0.28125, 0.46875}, {0.5, 0.25}, {0.71875, 0.46875}}, false);
        // The shaft starts at the tip of the head, so the two strokes meet there; at 16 pixels it
        // runs from y 4 to 12.5.
        drawFractionPath(painter, size, {{0.5, 0.25}, {0.5, 0.78125}}, false);
    });
}

QPixmap makeNewFolderPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size), [&size](QPainter& painter, const QRect&) {
        drawFolderOutline(painter, size);
        // The plus is centred in the folder's body, not in the pixmap: at 16 pixels the body spans
        // y 5.5 to 13, so its middle is 9.25, and both strokes are 3.5 long.
        drawFractionPath(painter, size, {{0.5, 0.46875}, {0.5, 0.6875}}, false);
        drawFractionPath(painter, size, {{0.390625, 0.578125}, {0.609375, 0.578125}}, false);
    });
}

QPixmap makeListViewPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size), [&size](QPainter& painter, const QRect&) {
        for (const double y : {0.28125, 0.5, 0.71875}) {
            // A stroke of half a pixel at size 16; with the round caps it looks like a bullet
            // before the line.
            drawFractionPath(painter, size, {{0.1875, y}, {0.21875, y}}, false);
            drawFractionPath(painter, size, {{0.375, y}, {0.8125, y}}, false);
        }
    });
}

QPixmap makeDetailViewPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size), [&size](QPainter& painter, const QRect&) {
        drawFractionPath(painter, size, {{0.15625, 0.1875}, {0.84375, 0.1875}, {0.84375, 0.8125}, {0.15625, 0.8125}},
                         true);
        // These heights cut the frame into three nearly equal rows: at 16 pixels it spans y 3 to
        // 13 and the lines lie near 6.34 and 9.66.
        for (const double y : {0.396, 0.604}) drawFractionPath(painter, size, {{0.15625, y}, {0.84375, y}}, false);
        drawFractionPath(painter, size, {{0.40625, 0.1875}, {0.40625, 0.8125}}, false);
    });
}

QPixmap makeFolderPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size),
                         [&size](QPainter& painter, const QRect&) { drawFolderOutline(painter, size); });
}

QPixmap makeFilePixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size), [&size](QPainter& painter, const QRect&) {
        drawFractionPath(painter, size,
                         {{0.21875, 0.125}, {0.59375, 0.125}, {0.78125, 0.3125}, {0.78125, 0.875}, {0.21875, 0.875}},
                         true);
        // The fold starts and ends on the two points where the outline cuts its corner, so
        // changing one path means changing the other.
        drawFractionPath(painter, size, {{0.59375, 0.125}, {0.59375, 0.3125}, {0.78125, 0.3125}}, false);
    });
}

QPixmap makeDrivePixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size), [&size](QPainter& painter, const QRect&) {
        drawFractionPath(painter, size, {{0.125, 0.3125}, {0.875, 0.3125}, {0.875, 0.6875}, {0.125, 0.6875}}, true);
        // A short mark near the right edge, drawn as a dot like the bullets of the list view.
        drawFractionPath(painter, size, {{0.6875, 0.5}, {0.71875, 0.5}}, false);
    });
}

QPixmap makeComputerPixmap(const QSize& size, const QColor& color) {
    return strokedPixmap(size, color, outlinePen(size), [&size](QPainter& painter, const QRect&) {
        drawFractionPath(painter, size, {{0.125, 0.1875}, {0.875, 0.1875}, {0.875, 0.65625}, {0.125, 0.65625}},
                         true);
        // The stand starts on the lower edge of the screen and ends on the foot, so these y values
        // have to change together.
        drawFractionPath(painter, size, {{0.5, 0.65625}, {0.5, 0.8125}}, false);
        drawFractionPath(painter, size, {{0.3125, 0.8125}, {0.6875, 0.8125}}, false);
    });
}

// Adds eight pixmaps, four states at two sizes, under the Off state. An empty generator adds
// nothing.
void addGeneratedPixmaps(QIcon& icon, const QSize& size, const Theme& theme, const PixmapGenerator& generator) {
    if (!generator) return;
    for (const double scale : {1.0, 2.0}) {
        const QSize pixelSize = scaledSize(size, scale);
        for (const StateMode& entry : kStateModes) {
            const QColor& color = theme.toolButtonForegroundColor(entry.state, ColorRole::Neutral);
            // The generator gets the scaled size and derives its pen from it, so strokes grow with
            // the glyph. No device pixel ratio is set: for size 16 the icon holds pixmaps of 16
            // and 32 pixels.
            icon.addPixmap(generator(pixelSize, color), entry.mode, QIcon::Off);
        }
    }
}

void makeMessageBoxInformationIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addMessageBoxPixmaps(icon, size, QStringLiteral("information"), theme.statusColorInfo,
                         theme.statusColorInfoDisabled, theme);
}

void makeMessageBoxWarningIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addMessageBoxPixmaps(icon, size, QStringLiteral("warning"), theme.statusColorWarning,
                         theme.statusColorWarningDisabled, theme);
}

void makeMessageBoxCriticalIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addMessageBoxPixmaps(icon, size, QStringLiteral("critical"), theme.statusColorError,
                         theme.statusColorErrorDisabled, theme);
}

// Uses the same colours as the information icon; the two differ in their SVG layers.
void makeMessageBoxQuestionIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addMessageBoxPixmaps(icon, size, QStringLiteral("question"), theme.statusColorInfo,
                         theme.statusColorInfoDisabled, theme);
}

void makeArrowLeftIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeArrowLeftPixmap);
}

void makeArrowRightIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeArrowRightPixmap);
}

void makeClearIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeClearPixmap);
}

void makeExtensionIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeExtensionPixmap);
}

void makeArrowUpIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeArrowUpPixmap);
}

void makeNewFolderIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeNewFolderPixmap);
}

void makeListViewIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeListViewPixmap);
}

void makeDetailViewIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeDetailViewPixmap);
}

void makeFolderIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeFolderPixmap);
}

void makeFileIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeFilePixmap);
}

void makeDriveIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeDrivePixmap);
}

void makeComputerIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    addGeneratedPixmaps(icon, size, theme, makeComputerPixmap);
}

// Draws the mark at the given size alone, in the button foreground of the Primary role, where the
// other stroked icons use the Neutral tool-button colour.
void makeCheckIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    for (const StateMode& entry : kStateModes) {
        icon.addPixmap(makeCheckPixmap(size, theme.buttonForegroundColor(entry.state, ColorRole::Primary)), entry.mode,
                       QIcon::On);
    }
    // The Off state needs its own transparent pixmaps: without them QIcon falls back to the On
    // pixmaps, and an unchecked item would show the mark.
    QPixmap empty(size);
    empty.fill(Qt::transparent);
    for (const StateMode& entry : kStateModes) icon.addPixmap(empty, entry.mode, QIcon::Off);
}

} // namespace quorin::noon
