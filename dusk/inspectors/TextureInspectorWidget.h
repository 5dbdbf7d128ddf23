/*
 * Declares the inspector page for a single texture, which is both a sidebar page and an observer
 * of the document. The selection sets the entity, and later name notifications are compared with
 * it.
 */
#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLabel;
class QLineEdit;

namespace quorin::dusk {

class SourceWidget;
class ThumbnailWidget;

// A texture: its name, where it came from and a preview with the image's size and pixel format.
class TextureInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                               public dawn::ArchetypeObserver {
    Q_OBJECT

public:
    explicit TextureInspectorWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~TextureInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] SourceWidget* source() const { return m_source; }
    [[nodiscard]] ThumbnailWidget* thumbnail() const { return m_thumbnail; }
    [[nodiscard]] QLabel* description() const { return m_description; }

    // Called for entities other than the selected one too, so the implementation filters by
    // m_entity.
    void nameChanged(entt::entity entity, const std::string& name) override;

private:
    QLineEdit* m_name;
    // A child of this widget, which Qt deletes with it.
    SourceWidget* m_source;
    ThumbnailWidget* m_thumbnail;
    QLabel* m_description;
    dawn::Document* m_document;
    // Null until the first selection.
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
