#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractItemView;
class QHelpEvent;
class QModelIndex;
class QPainter;
class QRect;

namespace quorin::noon {
class Theme;
}

// What the browsers' painted rows share: the theme of the application's style and the 16-pixel
// monochrome icons recoloured to a theme colour.
namespace quorin::dusk {

// The theme of the application's NoonStyle; the default theme under any other style.
[[nodiscard]] const noon::Theme& currentTheme();
// The SVG icon at `path` as a 16 by 16 pixmap, every pixel recoloured to `color`, alpha kept.
[[nodiscard]] QPixmap colorizedIcon(const QString& path, const QColor& color);
// Draws colorizedIcon into the rectangle.
void drawColorizedIcon(QPainter& painter, const QString& path, const QRect& rect, const QColor& color);
// The SVG icon at `path` at the application style's small icon size, recoloured to the current
// theme's neutral colour: the asset model's kind icons (AssetManagerModel::setKindIconPainter).
[[nodiscard]] QIcon themedKindIcon(const QString& path);
// Answers a tool-tip event over a row of `view`: the row's tool tip, wrapped at any character
// (wrappingToolTip), so that a long name stays on the screen. False when the event is no tool
// tip or the row has none (any tip shown is hidden then).
bool showRowToolTip(QHelpEvent* event, QAbstractItemView* view, const QModelIndex& index);

} // namespace quorin::dusk
