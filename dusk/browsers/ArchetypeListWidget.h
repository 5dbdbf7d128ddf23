#pragma once

#include "dusk/browsers/BrowserServices.h"
#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/HistoryStepOrderHold.h"
#include "dusk/core/ModelController.h"

#include <QListView>
#include <QWidget>

#include <cstdint>

class QMenu;

namespace quorin::dusk {

class ArchetypeItemDelegate;
class SearchLineSortedWidget;

// The list of a list page: a press makes its selection context current, the "New asset" row
// copies the selected entity, the lock square locks and unlocks. It starts no drag.
class ArchetypeListView : public QListView {
    Q_OBJECT

public:
    ArchetypeListView(BrowserServices services, std::int64_t context, QWidget* parent = nullptr);
    ~ArchetypeListView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    BrowserServices m_services;
    std::int64_t m_context;
};

// The searchable list of the entities of one kind (cameras, environments, visibility
// configurations) over the asset manager model, bound to the kind's selection context, with a
// context menu that deletes.
class ArchetypeListWidget : public QWidget {
    Q_OBJECT

public:
    ArchetypeListWidget(BrowserServices services, QAbstractItemModel* source, std::int64_t context,
                        std::uint64_t pinnedType, std::uint64_t type, QWidget* parent = nullptr);
    ~ArchetypeListWidget() override;

    [[nodiscard]] ArchetypeListView* view() const { return m_view; }
    [[nodiscard]] ArchetypeProxyModel* proxy() { return &m_proxy; }
    [[nodiscard]] SearchLineSortedWidget* searchLine() const { return m_searchLine; }

    // Builds the context menu of the row at `position` (view coordinates); null outside a row.
    [[nodiscard]] QMenu* makeContextMenu(const QPoint& position);
    // Destroys the entity, then selects the first remaining entity of the list's kind.
    void deleteEntity(dawn::Id id);

protected:
    // A subclass adds its own actions to the row's menu here, before "Delete".
    virtual void addContextMenuActions(QMenu* menu, SelectionController* selection, dawn::Id id);

    [[nodiscard]] const BrowserServices& services() const { return m_services; }

private:
    void showContextMenu(const QPoint& position);

    BrowserServices m_services;
    ArchetypeProxyModel m_proxy;
    // Sorts the rows a step of the history adds or names once, when it is applied.
    HistoryStepOrderHold m_orderHold;
    ModelController m_modelController;
    std::int64_t m_context;
    std::uint64_t m_type;
    SearchLineSortedWidget* m_searchLine;
    ArchetypeListView* m_view;
};

} // namespace quorin::dusk
