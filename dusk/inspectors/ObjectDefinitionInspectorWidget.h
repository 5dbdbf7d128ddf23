/*
 * Declares an inspector page that is driven from two sides: the selection, through setSelection,
 * and the document, through the observer's nameChanged.
 */
#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class AssetManagerModel;
class ObjectDefinitionWidget;
class SourceWidget;

// An object definition: its name, where it came from and the materials of its slots.
class ObjectDefinitionInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                                        public dawn::ArchetypeObserver {
    Q_OBJECT

public:
    ObjectDefinitionInspectorWidget(SelectionController* selectionController, AssetManagerModel* model,
                                    QWidget* parent = nullptr);
    ~ObjectDefinitionInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    // The accessors hand out child widgets that the page keeps and deletes with itself.
    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] SourceWidget* source() const { return m_source; }
    [[nodiscard]] ObjectDefinitionWidget* materials() const { return m_materials; }

    void nameChanged(entt::entity entity, const std::string& name) override;

private:
    QLineEdit* m_name;
    SourceWidget* m_source;
    ObjectDefinitionWidget* m_materials;
    // Declared after the widgets, so their initialisers must not read it; moving it changes the
    // order of construction.
    dawn::Document* m_document;
    // Null until the first setSelection; nameChanged compares each reported entity with it.
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
