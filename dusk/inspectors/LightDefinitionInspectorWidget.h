/*
 * Declares the sidebar page for a light definition, which observes the document for name changes
 * and leaves the other values to its child widgets.
 */
#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class LightDefinitionWidget;
class SourceWidget;

// A light definition: its name, where it came from and its light settings.
class LightDefinitionInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                                       public dawn::ArchetypeObserver {
    Q_OBJECT

public:
    explicit LightDefinitionInspectorWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~LightDefinitionInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] SourceWidget* source() const { return m_source; }
    [[nodiscard]] LightDefinitionWidget* settings() const { return m_settings; }

    void nameChanged(entt::entity entity, const std::string& name) override;

private:
    QLineEdit* m_name;
    SourceWidget* m_source;
    LightDefinitionWidget* m_settings;
    // Not owned. It must outlive this widget, because the name handler and setSelection go on
    // reading it.
    dawn::Document* m_document;
    // Null until the first setSelection; nameChanged ignores notifications for entities other than
    // this one.
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
