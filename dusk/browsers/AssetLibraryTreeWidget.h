#pragma once

#include "dusk/browsers/BrowserServices.h"
#include "dusk/core/AssetLibraryModel.h"
#include "dusk/core/ModelController.h"
#include "dusk/core/SearchProxyModel.h"

#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <cstdint>

class QMenu;

namespace quorin::dusk {

// Hides the asset kinds the library tree never shows (meshes and file configurations) with
// their dependency rows; the search words decide the rest.
class AssetLibraryProxyModel : public SearchProxyModel {
    Q_OBJECT

public:
    AssetLibraryProxyModel(QAbstractItemModel* source, std::uint64_t excludedTypes,
                           QObject* parent = nullptr);

protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    std::uint64_t m_excludedTypes;
};

// Paints the library's rows: chevron, kind icon, elided name, and a faded row with a mark when
// the asset's source is missing.
class AssetLibraryDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The library tree: a press on an asset row starts a drag of its address at once.
class AssetLibraryTreeView : public QTreeView {
    Q_OBJECT

public:
    AssetLibraryTreeView(BrowserServices services, QWidget* parent = nullptr);
    ~AssetLibraryTreeView() override;

    [[nodiscard]] AssetLibraryProxyModel* proxy() { return &m_proxy; }
    [[nodiscard]] ModelController* modelController() { return &m_modelController; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    BrowserServices m_services;
    AssetLibraryModel m_model;
    AssetLibraryProxyModel m_proxy;
    ModelController m_modelController;
};

// The "Library" page: a search line over the library tree.
class AssetLibraryTreeWidget : public QWidget {
    Q_OBJECT

public:
    AssetLibraryTreeWidget(BrowserServices services, QWidget* parent = nullptr);
    ~AssetLibraryTreeWidget() override;

    [[nodiscard]] AssetLibraryTreeView* view() const { return m_view; }
    [[nodiscard]] QMenu* makeContextMenu(const QPoint& position);

private:
    BrowserServices m_services;
    AssetLibraryTreeView* m_view;
};

} // namespace quorin::dusk
