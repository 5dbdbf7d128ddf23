/*
 * Gives the browser pages a common frame: bands stacked without gaps, context menus popped up at
 * the requested point, and tree entries connected straight to the tree's own expand and collapse
 * slots.
 */
#include "dusk/browsers/BrowserPage.h"

#include "dusk/core/Translate.h"

#include "noon/widgets/Label.h"

#include <QAbstractItemView>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorin::dusk {

void stackBrowserBands(QWidget* page, std::initializer_list<QWidget*> bands) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* band : bands) {
        // The count includes separators, but only zero matters: a header and a view give header,
        // line, view.
        if (layout->count() > 0) {
            layout->addWidget(noon::createHorizontalSeparator(page));
        }
        layout->addWidget(band);
    }
}

void popUpContextMenus(QAbstractItemView* view, std::function<QMenu*(const QPoint&)> makeMenu) {
    // Without this policy the view does not emit customContextMenuRequested. popup returns at
    // once, so the menu has to free itself after closing, as with WA_DeleteOnClose.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view, &QWidget::customContextMenuRequested, view,
                     [view, makeMenu = std::move(makeMenu)](const QPoint& position) {
                         if (QMenu* menu = makeMenu(position)) {
                             menu->popup(view->viewport()->mapToGlobal(position));
                         }
                     });
}

void addExpandAllEntry(QMenu* menu, QTreeView* tree) {
    QAction* expand = menu->addAction(translate("ContextualMenu", "TXT_ExpandAll", "Expand All"));
    QObject::connect(expand, &QAction::triggered, tree, &QTreeView::expandAll);
}

void addCollapseAllEntry(QMenu* menu, QTreeView* tree) {
    QAction* collapse = menu->addAction(translate("ContextualMenu", "TXT_CollapseAll", "Collapse All"));
    QObject::connect(collapse, &QAction::triggered, tree, &QTreeView::collapseAll);
}

} // namespace quorin::dusk
