#pragma once

#include <QStandardItemModel>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class ResourceManagerModelPrivate;

// The resources of the document grouped by kind (materials, textures, object and light
// definitions), each with the entities that use it as children: the definitions whose slots hold
// a material, the materials whose channels hold a texture, the instances of a definition. It
// follows the document through its observers; renaming a resource row renames the asset, while
// the rows of users cannot be edited. GUI thread only.
class ResourceManagerModel : public QStandardItemModel {
    Q_OBJECT

public:
    explicit ResourceManagerModel(dawn::Document* document, QObject* parent = nullptr);
    ~ResourceManagerModel() override;

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A row's tool tip is its whole name, which the row may show cut short.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    friend class ResourceManagerModelPrivate;
    ResourceManagerModelPrivate* d;
};

} // namespace quorin::dusk
