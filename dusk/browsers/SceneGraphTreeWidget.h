#pragma once

#include "dusk/browsers/BrowserServices.h"
#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/HistoryStepOrderHold.h"
#include "dusk/core/ModelController.h"

#include <QTreeView>
#include <QWidget>

class QMenu;

namespace quorin::dusk {

class ArchetypePopoverWidget;
class SceneGraphModel;
class SearchLineSortedWidget;

// Sorts the scene graph: groups, then object instances, then light instances, each by name, and
// material rows in slot order.
class SceneGraphProxyModel : public ArchetypeProxyModel {
public:
    explicit SceneGraphProxyModel(QAbstractItemModel* source, QObject* parent = nullptr);

protected:
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// The scene graph tree: selects instances and materials (one row, or several with Shift, Ctrl
// and Ctrl+A, always as the document holds them), renames in place, re-parents by drag, hides an
// item in the current visibility configuration and locks it with its two squares, and deletes
// the selected rows with the Delete key. No other key does anything.
class SceneGraphTreeView : public QTreeView {
    Q_OBJECT

public:
    SceneGraphTreeView(BrowserServices services, SceneGraphProxyModel* proxy, QWidget* parent = nullptr);
    ~SceneGraphTreeView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the position is on the eye or the lock square of the row that shows it.
    [[nodiscard]] bool onStateSquare(const QModelIndex& index, const QPoint& position,
                                     bool* visibility) const;
    void reparentOnDrop(const QDropEvent& event);
    void deleteSelectedRows();

    BrowserServices m_services;
};

// The scene-graph page: a search line, the visibility-configuration picker and the tree.
class SceneGraphTreeWidget : public QWidget {
    Q_OBJECT

public:
    SceneGraphTreeWidget(BrowserServices services, SceneGraphModel* model, QWidget* parent = nullptr);
    ~SceneGraphTreeWidget() override;

    [[nodiscard]] SceneGraphTreeView* view() const { return m_view; }
    [[nodiscard]] SceneGraphProxyModel* proxy() { return &m_proxy; }
    [[nodiscard]] ArchetypePopoverWidget* visibilityPicker() const { return m_picker; }
    [[nodiscard]] SearchLineSortedWidget* searchLine() const { return m_searchLine; }

    // The context menu at a position of the tree's viewport: the row's menu, the menu of empty
    // space, or null (a material row). The caller shows it.
    [[nodiscard]] QMenu* makeContextMenu(const QPoint& position);

private:
    QMenu* makeRowMenu(dawn::Id id, const QModelIndex& index);
    QMenu* makeSpaceMenu();

    BrowserServices m_services;
    SceneGraphProxyModel m_proxy;
    // Sorts the rows a step of the history adds or names once, when it is applied.
    HistoryStepOrderHold m_orderHold;
    ModelController m_modelController;
    SceneGraphTreeView* m_view;
    SearchLineSortedWidget* m_searchLine;
    ArchetypePopoverWidget* m_picker;
};

} // namespace quorin::dusk
