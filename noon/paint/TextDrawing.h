#pragma once

#include <QSize>
#include <QString>
#include <Qt>

#include <utility>

class QFontMetrics;
class QKeySequence;
class QPaintDevice;
class QPainter;
class QRect;

namespace quorin::noon {

class Theme;

// The display text of a key sequence, with the arrow keys shown as arrow symbols.
[[nodiscard]] QString getShortcutText(const QKeySequence& sequence);
// Draws the sequence as a row of key caps in the rectangle (measured with the theme's regular
// font, drawn with the painter's font); an empty sequence draws nothing.
void drawShortcut(QPainter* painter, const QKeySequence& sequence, const QRect& rect, const Theme& theme, bool enabled,
                  Qt::Alignment alignment);
// The size of the row that drawShortcut draws.
[[nodiscard]] QSize shortcutSizeHint(const QKeySequence& sequence, const Theme& theme);
// Draws the text wrapped to the rectangle's width with the painter's font and pen; the last line
// that fits is elided when more text follows.
void drawElidedMultilineText(QPainter* painter, const QRect& rect, const QString& text, QPaintDevice* device);
// The width a single line of text takes, rounded up to whole pixels. Text advances are fractional:
// a width rounded down (as QFontMetrics::horizontalAdvance gives it) is too narrow for the text,
// which is then elided at its own preferred size.
[[nodiscard]] int textWidth(const QFontMetrics& metrics, const QString& text);
// A menu item's text split at its tabs: the label (before the first tab) and the shortcut text
// (between the first and a second tab, empty without a tab).
[[nodiscard]] std::pair<QString, QString> splitMenuItemText(const QString& text);

} // namespace quorin::noon
