/*
 * Stacks the name, source and material sections of one object definition and points them at the
 * selected entity. setSelection stores the entity and fills the sections, a finished name edit is
 * committed to the document, and nameChanged shows the name again when the document reports it.
 */
#include "dusk/inspectors/ObjectDefinitionInspectorWidget.h"

#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/ObjectDefinitionWidget.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/inspectors/SourceWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/ObjectDefinition.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

// The child widgets take the document from the controller because m_document is declared after
// them and is not yet set when they are built.
ObjectDefinitionInspectorWidget::ObjectDefinitionInspectorWidget(SelectionController* selectionController,
                                                                 AssetManagerModel* model, QWidget* parent)
    : Inspector(parent), ArchetypeObserver(*selectionController->document()), m_name(createNameEdit(this)),
      m_source(new SourceWidget(selectionController->document(), this)),
      m_materials(
          new ObjectDefinitionWidget(selectionController, selectionController->document(), model, this)),
      m_document(selectionController->document()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(m_source);
    layout->addWidget(m_materials);
    layout->addStretch();
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // The edit can also finish by losing focus when no object definition is selected, so the
        // type is checked before the commit.
        if (m_document->isOfType(Archetype::Type::ObjectDefinition, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
}

ObjectDefinitionInspectorWidget::~ObjectDefinitionInspectorWidget() = default;

void ObjectDefinitionInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    m_entity = followSelection(this, ids);
    // An empty selection updates m_entity but leaves the sections showing what they had.
    if (ids.empty()) {
        return;
    }
    if (!m_document->isOfType(Archetype::Type::ObjectDefinition, m_entity)) {
        return;
    }
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    m_source->setEntity(m_entity);
    m_materials->setEntity(m_entity);
}

void ObjectDefinitionInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    // Reports arrive for other entities too; only the shown one refreshes the edit.
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

} // namespace quorin::dusk
