#pragma once

#include "dusk/browsers/BrowserOperations.h"
#include "dusk/browsers/BrowserServices.h"
#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/HistoryStepOrderHold.h"
#include "dusk/core/ModelController.h"
#include "dusk/core/ResourceManagerModel.h"

#include <QTreeView>
#include <QWidget>

#include <memory>

class QMenu;

namespace quorin::dusk {

// The resource tree: a press on an asset row starts a link drag of it; Delete destroys an object
// instance; no other key does anything.
class ResourceManagerTreeView : public QTreeView {
    Q_OBJECT

public:
    ResourceManagerTreeView(BrowserServices services, QWidget* parent = nullptr);
    ~ResourceManagerTreeView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BrowserServices m_services;
};

// The "Resource" page: a search line over the resources of the document and their users.
class ResourceManagerTreeWidget : public QWidget {
    Q_OBJECT

public:
    ResourceManagerTreeWidget(BrowserServices services, QWidget* parent = nullptr);
    ~ResourceManagerTreeWidget() override;

    [[nodiscard]] ResourceManagerTreeView* view() const { return m_view; }
    [[nodiscard]] ArchetypeProxyModel* proxy() { return &m_proxy; }
    [[nodiscard]] ResourceManagerModel* model() { return &m_model; }
    // The context menu at a position of the tree's viewport; null where none is offered.
    [[nodiscard]] QMenu* makeContextMenu(const QPoint& position);

private:
    void applyLevel(int level);

    BrowserServices m_services;
    ResourceManagerModel m_model;
    ArchetypeProxyModel m_proxy;
    // Sorts the rows a step of the history adds or names once, when it is applied.
    HistoryStepOrderHold m_orderHold;
    ModelController m_modelController;
    std::unique_ptr<BrowserOperations::FocusCycleReset> m_focusReset;
    ResourceManagerTreeView* m_view;
};

} // namespace quorin::dusk
