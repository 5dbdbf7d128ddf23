#include "dusk/widgets/BrowserPainting.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace quorin::dusk {

const noon::Theme& currentTheme() {
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        return style->theme();
    }
    static const noon::Theme fallback;
    return fallback;
}

QPixmap colorizedIcon(const QString& path, const QColor& color) {
    return noon::getCachedColorizedPixmap(QIcon(path).pixmap(16, 16), color);
}

void drawColorizedIcon(QPainter& painter, const QString& path, const QRect& rect, const QColor& color) {
    painter.drawPixmap(rect, colorizedIcon(path, color));
}

QIcon themedKindIcon(const QString& path) {
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    const QPixmap pixmap = QIcon(path).pixmap(extent, QIcon::Normal, QIcon::Off);
    return QIcon(noon::getColorizedPixmap(pixmap, currentTheme().neutralColor));
}

} // namespace quorin::dusk
