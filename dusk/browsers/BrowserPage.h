#pragma once

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QMenu;
class QPoint;
class QTreeView;
class QWidget;

namespace quorin::dusk {

// The frame the browser pages share: their bands stacked edge to edge with a separator line
// between each two, and their views' context menus.

// Stacks `bands` (header bands, then the page's view) in `page`, a separator line between each two.
void stackBrowserBands(QWidget* page, std::initializer_list<QWidget*> bands);

// Pops up the menu `makeMenu` builds for a point of `view` whenever the user asks for a context
// menu there; a null menu shows nothing.
void popUpContextMenus(QAbstractItemView* view, std::function<QMenu*(const QPoint&)> makeMenu);

// The "Expand All" and "Collapse All" entries of a tree's context menu.
void addExpandAllEntry(QMenu* menu, QTreeView* tree);
void addCollapseAllEntry(QMenu* menu, QTreeView* tree);

} // namespace quorin::dusk
