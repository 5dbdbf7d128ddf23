/*
 * Declares a page that is both a Qt inspector and a document observer: selections enter through
 * setSelection, document changes through the overridden handlers. Both meet in m_entity, which
 * decides whether a notification matters to the page.
 */
#pragma once

#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "document/observers/EntityObservers.h"

class QLineEdit;

namespace quorin::dusk {

class AssetManagerModel;
class InstancePositionRotationWidget;
class ObjectDefinitionWidget;
class ObjectSizeWidget;

// A placed object: its name, placement, size and mirroring, and the materials of the definition
// it shows, which follow the instance when it is linked to another definition.
class ObjectInstanceInspectorWidget : public InspectorSidebarWidget::Inspector<dawn::Id>,
                                      public dawn::ArchetypeObserver,
                                      public dawn::ObjectInstanceObserver {
    Q_OBJECT

public:
    ObjectInstanceInspectorWidget(SelectionController* selectionController, AssetManagerModel* model,
                                  QWidget* parent = nullptr);
    ~ObjectInstanceInspectorWidget() override;

    void setSelection(const std::vector<dawn::Id>& ids) override;

    // The accessors hand out child widgets that the page owns through Qt's parenting; callers must
    // not delete them.
    [[nodiscard]] QLineEdit* nameEdit() const { return m_name; }
    [[nodiscard]] InstancePositionRotationWidget* placement() const { return m_placement; }
    [[nodiscard]] ObjectSizeWidget* sizeWidget() const { return m_size; }
    [[nodiscard]] ObjectDefinitionWidget* materials() const { return m_materials; }

    void nameChanged(entt::entity entity, const std::string& name) override;
    void lockChanged(entt::entity entity, bool locked) override;
    void definitionChanged(entt::entity entity, entt::entity definition, entt::entity previous) override;

private:
    QLineEdit* m_name;
    InstancePositionRotationWidget* m_placement;
    ObjectSizeWidget* m_size;
    ObjectDefinitionWidget* m_materials;
    // Borrowed from the selection controller, and not owned here.
    dawn::Document* m_document;
    // The first selected entity, whatever its type, or null when the selection is empty;
    // setSelection checks the type before filling the editors.
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
