/*
 * Declares an inspector page that joins a name field to the bake settings of one entity and
 * observes the document so that the name follows changes made elsewhere.
 */
#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class BakingWidget;

// A baking entity: its name and the settings of its bake.
class BakingInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                              public dawn::BakingObserver {
    Q_OBJECT

public:
    explicit BakingInspectorWidget(dawn::Document* document, QWidget* parent = nullptr);
    ~BakingInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] BakingWidget* settings() const { return m_settings; }

    void nameChanged(entt::entity entity, const std::string& name) override;

private:
    QLineEdit* m_name;
    // Created with this widget as its parent, so Qt deletes it.
    BakingWidget* m_settings;
    // Null until the first selection; notifications for other entities are ignored by comparing
    // with it.
    dawn::Id m_entity = entt::null;
    dawn::Document* m_document;
};

} // namespace quorin::dusk
