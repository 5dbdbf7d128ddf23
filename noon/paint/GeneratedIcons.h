#pragma once

#include <QPixmap>

#include <functional>

class QColor;
class QIcon;
class QSize;

namespace quorin::noon {

class Theme;

// Icons the style draws at run time in the theme's colours: message-box icons from pairs of SVG
// layers, and arrows, the clear cross, the tool-bar extension and the check mark as strokes.

using PixmapGenerator = std::function<QPixmap(const QSize&, const QColor&)>;

[[nodiscard]] QPixmap makeArrowLeftPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeArrowRightPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeClearPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeExtensionPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeCheckPixmap(const QSize& size, const QColor& color);
// The outline glyphs of the file dialogs: the parent folder, a new folder, the list and detail
// views, and the folders, files, drives and computer of their lists.
[[nodiscard]] QPixmap makeArrowUpPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeNewFolderPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeListViewPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeDetailViewPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeFolderPixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeFilePixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeDrivePixmap(const QSize& size, const QColor& color);
[[nodiscard]] QPixmap makeComputerPixmap(const QSize& size, const QColor& color);

void addGeneratedPixmaps(QIcon& icon, const QSize& size, const Theme& theme, const PixmapGenerator& generator);

void makeMessageBoxInformationIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeMessageBoxWarningIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeMessageBoxCriticalIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeMessageBoxQuestionIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeArrowLeftIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeArrowRightIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeClearIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeExtensionIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeArrowUpIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeNewFolderIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeListViewIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeDetailViewIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeFolderIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeFileIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeDriveIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeComputerIcon(QIcon& icon, const QSize& size, const Theme& theme);
void makeCheckIcon(QIcon& icon, const QSize& size, const Theme& theme);

} // namespace quorin::noon
