#pragma once

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStyle>

class QPainter;

namespace quorin::dusk {

// What a recent-project tile is painted from.
struct RecentFileTileOptions {
    QStyle* style = nullptr;
    bool pinned = false;
    // Keeps room for the pin button at the right of the text lines even when not pinned.
    bool reservePinSpace = false;
    QStyle::State state;
    QRect rect;
    // The picture area's size; only its height is used.
    QSize itemSize;
    QString title;
    QDateTime lastEditDate;
    QPixmap picture;
    QPalette palette;
    QFont font;
    QFontMetrics fontMetrics{QFont()};
};

// The name a tile shows for a project path: the file name without its last extension; a name
// whose only dot is its first character, and the names "." and "..", stay whole.
[[nodiscard]] QString recentFileTileName(const QString& path);

// A rounded card: the preview on top (or a placeholder with an image icon), the project's name in
// bold and its last edit date below, the pin marker of a pinned entry and a ring on hover or focus.
void paintRecentFileTile(QPainter* painter, const RecentFileTileOptions& options);

// The pin drawn on a pinned recent file, in its tile and its editor.
extern const QString pinnedIconPath;

} // namespace quorin::dusk
