#pragma once

#include "dusk/core/ItemRoles.h"

#include <QStyledItemDelegate>
#include <QTableWidget>

#include <string>
#include <vector>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class AssetManagerModel;

// The material slots of a mesh as a two-column table: the slot's name, edited in place, and the
// slot's material, chosen from an inline picker that opens on the hovered row. Hovering a row
// announces its slot; the user's changes leave as signals for the owner to write.
class MaterialListWidget : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int SlotRole = Qt::UserRole + 2;
    static constexpr int MeshRole = Qt::UserRole + 3;

    MaterialListWidget(dawn::Document* document, AssetManagerModel* model, QWidget* parent = nullptr);

    void setMaterials(const std::vector<dawn::Id>& materials, dawn::Id mesh);
    void setSlotNames(const std::vector<std::string>& names);

    // The item whose picker is open, or null.
    [[nodiscard]] QTableWidgetItem* openEditorItem() const { return m_openEditorItem; }
    // Builds the mesh UV menu of the row under `position` (a viewport position); null without
    // an item or a mesh. The caller owns the menu.
    [[nodiscard]] QMenu* createUvMenu(const QPoint& position);

signals:
    void materialChanged(int index, quorin::dawn::Id material);
    void materialHovered(int index);
    void slotNameChanged(int index, QString name);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showUvMenu(const QPoint& position);

    dawn::Document* m_document;
    QTableWidgetItem* m_openEditorItem = nullptr;
    QTableWidgetItem* m_hoveredItem = nullptr;
};

// Paints the slot rows and makes their editors: a line edit for the name, a material picker for
// the material.
class MaterialListDelegate : public QStyledItemDelegate {
public:
    MaterialListDelegate(dawn::Document* document, AssetManagerModel* model, MaterialListWidget* list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    void paintMaterial(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    dawn::Document* m_document;
    AssetManagerModel* m_model;
    MaterialListWidget* m_list;
};

} // namespace quorin::dusk
