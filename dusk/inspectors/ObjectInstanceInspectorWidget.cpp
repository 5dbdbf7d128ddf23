/*
 * Builds the inspector page of a placed object by stacking a name field and three editors, and
 * points them at the selected instance. setSelection hands the instance to the placement and size
 * editors, but the material editor gets the instance's definition, so material edits reach the
 * shared definition. Later changes of name, lock or definition arrive as document notifications
 * and are applied when they concern m_entity.
 */
#include "dusk/inspectors/ObjectInstanceInspectorWidget.h"

#include "dusk/inspectors/InstancePositionRotationWidget.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/ObjectDefinitionWidget.h"
#include "dusk/inspectors/ObjectSizeWidget.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

ObjectInstanceInspectorWidget::ObjectInstanceInspectorWidget(SelectionController* selectionController,
                                                             AssetManagerModel* model, QWidget* parent)
    : Inspector(parent), ArchetypeObserver(*selectionController->document()),
      ObjectInstanceObserver(*selectionController->document()), m_name(createNameEdit(this)),
      m_placement(new InstancePositionRotationWidget(selectionController->document(), this)),
      m_size(new ObjectSizeWidget(selectionController->document(), this)),
      m_materials(
          new ObjectDefinitionWidget(selectionController, selectionController->document(), model, this)),
      m_document(selectionController->document()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(m_placement);
    layout->addWidget(m_size);
    layout->addWidget(m_materials);
    // editingFinished also fires when the field loses focus, possibly with no instance shown, so
    // the type is checked before a handle is built.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_document->isOfType(Archetype::Type::Instance, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
}

ObjectInstanceInspectorWidget::~ObjectInstanceInspectorWidget() = default;

void ObjectInstanceInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    m_entity = followSelection(this, ids);
    // The page is already disabled and m_entity null; the editors keep their last contents.
    if (ids.empty()) {
        return;
    }
    if (!m_document->isOfType(Archetype::Type::ObjectInstance, m_entity)) {
        return;
    }
    const dawn::ObjectInstance instance(m_entity, m_document);
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    m_placement->setEntity(m_entity);
    m_size->setEntity(m_entity);
    // An instance without a definition passes null on, which disables the material editor.
    const std::optional<dawn::ObjectDefinition> definition = instance.definition();
    m_materials->setEntity(definition ? definition->entity() : dawn::Id(entt::null));
}

// The name is read through the handle, not taken from the argument, so every path fills the field
// the same way.
void ObjectInstanceInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

// Without this the material editor would go on editing the definition the instance was linked to
// before.
void ObjectInstanceInspectorWidget::definitionChanged(entt::entity entity, entt::entity definition,
                                                      entt::entity) {
    if (entity == m_entity) {
        m_materials->setEntity(definition);
    }
}

void ObjectInstanceInspectorWidget::lockChanged(entt::entity entity, bool /*locked*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

} // namespace quorin::dusk
