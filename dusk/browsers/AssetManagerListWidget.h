#pragma once

#include "dusk/browsers/BrowserOperations.h"
#include "dusk/browsers/BrowserServices.h"
#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/HistoryStepOrderHold.h"
#include "dusk/core/ModelController.h"

#include <QListView>
#include <QWidget>

#include <memory>

class QComboBox;
class QMenu;

namespace quorin::dusk {

class MediaController;

// The grid of the project's assets: a press on an asset tile starts its drag at once.
class AssetManagerListView : public QListView {
    Q_OBJECT

public:
    AssetManagerListView(BrowserServices services, QWidget* parent = nullptr);
    ~AssetManagerListView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    BrowserServices m_services;
};

// The "In this project" page: the project's assets as catalogue tiles, filtered by kind and
// interface level and searched from its line, with a context menu to place, restore, delete,
// duplicate, edit, export and focus them.
class AssetManagerListWidget : public QWidget {
    Q_OBJECT

public:
    // The kinds "All" shows at the standard and administrator levels.
    static constexpr std::uint64_t kStandardKinds = 340;
    static constexpr std::uint64_t kAdministratorKinds = 852;

    // `media` may be null (no store: the tiles then follow no download).
    AssetManagerListWidget(BrowserServices services, MediaController* media, QWidget* parent = nullptr);
    ~AssetManagerListWidget() override;

    [[nodiscard]] AssetManagerListView* view() const { return m_view; }
    [[nodiscard]] QComboBox* filterCombo() const { return m_filter; }
    [[nodiscard]] ArchetypeProxyModel* proxy() { return &m_proxy; }
    // The context menu at a position of the view's viewport; null where none is offered.
    [[nodiscard]] QMenu* makeContextMenu(const QPoint& position);

private:
    void applyFilter();

    BrowserServices m_services;
    ArchetypeProxyModel m_proxy;
    // Sorts the rows a step of the history adds or names once, when it is applied.
    HistoryStepOrderHold m_orderHold;
    ModelController m_modelController;
    std::unique_ptr<BrowserOperations::FocusCycleReset> m_focusReset;
    QComboBox* m_filter = nullptr;
    AssetManagerListView* m_view = nullptr;
};

} // namespace quorin::dusk
