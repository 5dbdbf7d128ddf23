/*
 * Helpers that recolour icons and place the tool tips of item views. Colours come from the theme
 * of the application's style, looked up anew on each call, so an icon made after a style change
 * takes the new colour. The 16-pixel icons go through a cached recolouring, while the kind icon is
 * recoloured afresh each time.
 */
#include "dusk/widgets/BrowserPainting.h"

#include "dusk/core/EntityNames.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace quorin::dusk {

const noon::Theme& currentTheme() {
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        return style->theme();
    }
    // Static, because callers receive a reference that has to outlive this call.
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

bool showRowToolTip(QHelpEvent* event, QAbstractItemView* view, const QModelIndex& index) {
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
        return false;
    }
    const QString text = index.data(Qt::ToolTipRole).toString();
    if (text.isEmpty()) {
        // The tip of the row the pointer came from may still be up and does not belong to this
        // row.
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), wrappingToolTip(text), view->viewport(), view->visualRect(index));
    return true;
}

} // namespace quorin::dusk
