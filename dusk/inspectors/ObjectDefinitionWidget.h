#pragma once

#include "dusk/core/ItemRoles.h"

#include "document/observers/EntityObservers.h"

#include <QWidget>

namespace quorin::dusk {

class AssetManagerModel;
class MaterialListWidget;
class SelectionController;

// The materials of an object definition's slots: choosing a material assigns it, renaming a slot
// renames that slot only, and hovering a slot asks the viewport to highlight its part of the mesh.
class ObjectDefinitionWidget : public QWidget,
                               public dawn::ArchetypeObserver,
                               public dawn::ObjectDefinitionObserver {
public:
    ObjectDefinitionWidget(SelectionController* selectionController, dawn::Document* document,
                           AssetManagerModel* model, QWidget* parent = nullptr);
    ~ObjectDefinitionWidget() override;

    void setEntity(dawn::Id entity);
    [[nodiscard]] dawn::Id entity() const { return m_entity; }
    [[nodiscard]] MaterialListWidget* materialList() const { return m_list; }

    void lockChanged(entt::entity entity, bool locked) override;
    void materialsChanged(entt::entity entity, const std::vector<entt::entity>& materials,
                          const std::vector<entt::entity>& previous) override;
    void materialAssigned(entt::entity entity, entt::entity material, entt::entity previous,
                          std::size_t slot) override;
    void materialSlotsChanged(entt::entity entity, const std::vector<std::string>& names) override;
    void materialSlotsReset(entt::entity entity) override;

private:
    [[nodiscard]] bool isDefinition() const;
    [[nodiscard]] dawn::Id meshOf() const;
    void renameSlot(int index, const QString& name);
    void fitListHeight();

    MaterialListWidget* m_list;
    SelectionController* m_selectionController;
    dawn::Document* m_document;
    dawn::Id m_entity = entt::null;
};

} // namespace quorin::dusk
