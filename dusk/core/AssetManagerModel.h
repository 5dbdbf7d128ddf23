#pragma once

#include <QIcon>
#include <QStandardItemModel>

#include <functional>

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class AssetManagerModelPrivate;

// The one item model of the open document's asset entities: definitions, materials, textures,
// meshes, cameras, environments, visibility configurations, renders and the other asset kinds,
// one top-level row each in order of creation, then the "New asset" row. It follows the document
// through its observers and renames an entity when a row's text is edited. Every list and picker
// of assets shows it through its own proxy. GUI thread only.
class AssetManagerModel : public QStandardItemModel {
    Q_OBJECT

public:
    enum Role : int {
        // The thumbnail framed at 16:9, present only for an entity with a thumbnail.
        ThumbnailRole = Qt::UserRole + 4,
        // How many instances use the entity.
        UseCountRole = Qt::UserRole + 9,
    };

    AssetManagerModel(dawn::Document* document, QObject* parent = nullptr);
    ~AssetManagerModel() override;

    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A row's tool tip is its whole name, which the row may show cut short.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The interface level (0 standard, 1 administrator, 3 debug) that the lists over this model
    // follow; the application keeps it in step with the interface settings.
    [[nodiscard]] int interfaceLevel() const { return m_interfaceLevel; }
    void setInterfaceLevel(int level);
    // Draws the icon of an entity kind from its SVG (AssetHelper::typeIconPath); the widgets
    // supply one in the theme's colour (themedKindIcon), which the application installs.
    using KindIconPainter = std::function<QIcon(const QString& path)>;
    // Replaces the painter of the kind icons and draws them again; an empty one restores the
    // default, which draws the SVG as it is at 16 pixels and needs no style (headless use).
    void setKindIconPainter(KindIconPainter painter);
    // Draws the kind icons again with the painter (in the current theme's colour), then emits
    // themeChanged.
    void refreshTheme();

signals:
    void levelChanged(int level);
    void themeChanged();

private:
    friend class AssetManagerModelPrivate;

    AssetManagerModelPrivate* d;
    int m_interfaceLevel = 0;
};

} // namespace quorin::dusk
