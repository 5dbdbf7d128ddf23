#pragma once

#include "dusk/core/ItemRoles.h"

#include <QWidget>

class QLabel;
class QPushButton;

namespace quorin::dawn {
class Document;
}

namespace quorin::dusk {

class ArchetypePopoverWidget;
class AssetManagerModel;
class ThumbnailWidget;

// The texture slot of a material channel: a square preview, a picker that opens the list of
// the document's textures, a delete button that empties the slot and a line describing the
// image. Every effective change of the shown texture emits textureChanged.
class TextureWidget : public QWidget {
    Q_OBJECT

public:
    TextureWidget(QWidget* parent, dawn::Document* document, AssetManagerModel* model);

    // Shows the texture (or none for an id that is not a texture); emits textureChanged when the
    // shown texture changes.
    void setTexture(dawn::Id id);
    [[nodiscard]] dawn::Id texture() const { return m_texture; }

    [[nodiscard]] ThumbnailWidget* preview() const { return m_preview; }
    [[nodiscard]] ArchetypePopoverWidget* picker() const { return m_picker; }
    [[nodiscard]] QPushButton* deleteButton() const { return m_deleteButton; }
    [[nodiscard]] QLabel* descriptionLabel() const { return m_description; }

signals:
    void textureChanged(quorin::dawn::Id texture);

private:
    void onPicked(dawn::Id id);

    dawn::Document* m_document;
    ThumbnailWidget* m_preview;
    ArchetypePopoverWidget* m_picker;
    QPushButton* m_deleteButton;
    QLabel* m_description;
    dawn::Id m_texture = entt::null;
};

} // namespace quorin::dusk
