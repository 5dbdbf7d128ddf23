/*
 * Keeps a filtered tree expanded while its rows come and go. Proxy signals drive the two expanding
 * methods, while the view's collapsed and expanded signals maintain m_collapsed, the source rows
 * to close again after a refilter. m_restoring tells the changes made by expandShown from the
 * user's own.
 */
#include "dusk/widgets/TreeExpansion.h"

#include "dusk/core/SearchProxyModel.h"

#include <QTreeView>

#include <algorithm>

namespace quorin::dusk {

namespace {

// Counts ancestors: -1 for the invisible root, 0 for a top row, 1 for its child.
int treeDepthOf(QModelIndex index) {
    int depth = -1;
    for (; index.isValid(); index = index.parent()) {
        ++depth;
    }
    return depth;
}

} // namespace

TreeExpansion::TreeExpansion(QTreeView* view, SearchProxyModel* proxy, int depth)
    : QObject(view), m_view(view), m_proxy(proxy), m_depth(depth) {
    connect(proxy, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first) { expandInserted(parent, first); });
    connect(proxy, &SearchProxyModel::refiltered, this, &TreeExpansion::expandShown);
    connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_restoring) {
            m_collapsed.emplace_back(m_proxy->mapToSource(index));
        }
    });
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (m_restoring || m_collapsed.empty()) {
            return;
        }
        const QModelIndex source = m_proxy->mapToSource(index);
        std::erase_if(m_collapsed, [&](const QPersistentModelIndex& row) { return !row.isValid() || row == source; });
    });
}

TreeExpansion::~TreeExpansion() = default;

// With a depth of 0, a row inserted under a top row (parent depth 0) opens that parent; one
// inserted under a child (parent depth 1) changes nothing.
void TreeExpansion::expandInserted(const QModelIndex& parent, int first) {
    if (m_depth < 0) {
        m_view->expandRecursively(m_proxy->index(first, 0, parent));
    } else if (treeDepthOf(parent) > m_depth) {
        return;
    }
    for (QModelIndex ancestor = parent; ancestor.isValid(); ancestor = ancestor.parent()) {
        m_view->expand(ancestor);
    }
}

void TreeExpansion::expandShown() {
    // One pass over the rows shown, whatever their number; then the few rows the user collapsed.
    m_restoring = true;
    if (m_depth < 0) {
        // Collapsed first: the view's set of expanded rows is keyed by rows the layout change moved.
        m_view->collapseAll();
        m_view->expandAll();
    } else {
        m_view->expandToDepth(m_depth);
    }
    std::erase_if(m_collapsed, [](const QPersistentModelIndex& row) { return !row.isValid(); });
    // collapse() emits collapsed; without m_restoring the handler would append to the vector this
    // loop walks.
    for (const QPersistentModelIndex& row : m_collapsed) {
        const QModelIndex shown = m_proxy->mapFromSource(row);
        // A row the filter hides has no valid proxy index; it stays listed for a later refilter.
        if (shown.isValid()) {
            m_view->collapse(shown);
        }
    }
    m_restoring = false;
}

} // namespace quorin::dusk
