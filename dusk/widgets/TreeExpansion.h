#pragma once

#include <QObject>
#include <QPersistentModelIndex>

#include <vector>

class QTreeView;

namespace quorin::dusk {

class SearchProxyModel;

// The expansion of a tree whose rows come expanded down to a depth (-1: every depth, 0: the top
// rows): each row its proxy inserts is expanded to that depth with its ancestors, and when the
// proxy filters its rows again in one layout change (a search), every row shown down to that
// depth is expanded again but those the user collapsed. The rows the user collapsed are
// remembered in the source model's terms, so that one hidden by a search comes back collapsed.
// Owned by the view.
class TreeExpansion : public QObject {
    Q_OBJECT

public:
    TreeExpansion(QTreeView* view, SearchProxyModel* proxy, int depth = -1);
    ~TreeExpansion() override;

private:
    void expandInserted(const QModelIndex& parent, int first);
    void expandShown();

    QTreeView* m_view;
    SearchProxyModel* m_proxy;
    int m_depth;
    // The source rows the user collapsed.
    std::vector<QPersistentModelIndex> m_collapsed;
    bool m_restoring = false;
};

} // namespace quorin::dusk
