#include "noon/paint/GeneratedIcons.h"

#include "noon/paint/Indicators.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/theme/Theme.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace quorin::noon {

namespace {

// Paints a glyph on a transparent pixmap with a round-capped pen of the colour and width.
QPixmap strokedPixmap(const QSize& size, const QColor& color, double penWidth,
                      const std::function<void(QPainter&, const QRect&)>& draw) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(color), penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    draw(painter, QRect(QPoint(0, 0), size));
    return pixmap;
}

// The icon mode each mouse state's pixmap serves.
struct StateMode {
    MouseState state;
    QIcon::Mode mode;
};
constexpr StateMode kStateModes[] = {
    {MouseState::Normal, QIcon::Normal},
    {MouseState::Hovered, QIcon::Selected},
    {MouseState::Pressed, QIcon::Active},
    {MouseState::Disabled, QIcon::Disabled},
};

QPointF fraction(const QSize& size, double a, double b) { return {a * size.width(), b * size.width()}; }

QSize scaledSize(const QSize& size, double scale) {
    return {qRound(size.width() * scale), qRound(size.height() * scale)};
}

void addMessageBoxPixmaps(QIcon& icon, const QSize& size, const QString& kind, const QColor& background,
                          const QColor& disabledBackground, const Theme& theme) {
    const QString bg = QStringLiteral(":/noon/resources/icons/messagebox_%1_bg.svg").arg(kind);
    const QString fg = QStringLiteral(":/noon/resources/icons/messagebox_%1_fg.svg").arg(kind);
    for (const double scale : {1.0, 2.0}) {
        const QSize pixelSize = scaledSize(size, scale);
        QPixmap enabled = getLayeredSvgPixmap(bg, background, fg, theme.statusColorForeground, pixelSize);
        enabled.setDevicePixelRatio(scale);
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
    return strokedPixmap(size, color, 2.0 * size.width() * 0.0625,
                         [](QPainter& painter, const QRect& rect) { drawCheckMark(rect, &painter, 1.0); });
}

void addGeneratedPixmaps(QIcon& icon, const QSize& size, const Theme& theme, const PixmapGenerator& generator) {
    if (!generator) return;
    for (const double scale : {1.0, 2.0}) {
        const QSize pixelSize = scaledSize(size, scale);
        for (const StateMode& entry : kStateModes) {
            const QColor& color = theme.toolButtonForegroundColor(entry.state, ColorRole::Neutral);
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

void makeCheckIcon(QIcon& icon, const QSize& size, const Theme& theme) {
    for (const StateMode& entry : kStateModes) {
        icon.addPixmap(makeCheckPixmap(size, theme.buttonForegroundColor(entry.state, ColorRole::Primary)), entry.mode,
                       QIcon::On);
    }
    QPixmap empty(size);
    empty.fill(Qt::transparent);
    for (const StateMode& entry : kStateModes) icon.addPixmap(empty, entry.mode, QIcon::Off);
}

} // namespace quorin::noon
