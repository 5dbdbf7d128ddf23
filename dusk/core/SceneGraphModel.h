#pragma once

#include <QStandardItemModel>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class SceneGraphModelPrivate;

// The tree of the document's groups, object instances and light instances as their parents
// nest them, with one row per material slot under every object instance. It follows the
// document through its observers, renames an entity when a row's text is edited, and offers its
// rows for dragging as "application/x-scenegraph". GUI thread only.
class SceneGraphModel : public QStandardItemModel {
    Q_OBJECT

public:
    enum Role : int {
        // A material row's slot index in its definition's material list (unsigned 64-bit).
        MaterialSlotRole = Qt::UserRole + 9,
    };

    explicit SceneGraphModel(dawn::Document* document, QObject* parent = nullptr);
    ~SceneGraphModel() override;

    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A row's tool tip is its whole name, which the row may show cut short.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    friend class SceneGraphModelPrivate;
    SceneGraphModelPrivate* d;
};

} // namespace quorin::dusk
