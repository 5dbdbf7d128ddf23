/*
 * Stacks the name, source and settings of one selected light definition into a sidebar page.
 * setSelection passes the entity on to the source and settings widgets, which take it from there;
 * the name alone is handled here, committed when editing finishes and shown again on nameChanged.
 */
#include "dusk/inspectors/LightDefinitionInspectorWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/LightDefinitionWidget.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/inspectors/SourceWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/LightDefinition.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

LightDefinitionInspectorWidget::LightDefinitionInspectorWidget(dawn::Document* document, QWidget* parent)
    : Inspector(parent), ArchetypeObserver(*document), m_name(createNameEdit(this)),
      m_source(new SourceWidget(document, this)), m_settings(new LightDefinitionWidget(document, this)),
      m_document(document) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(m_source);
    layout->addWidget(
        new SectionWidget(translate("Sidebar", "TXT_Definition", "Definition"), m_settings, this));
    layout->addStretch();
    // editingFinished also fires when the field loses focus, so the entity's type is checked again
    // before its name is written.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_document->isOfType(Archetype::Type::LightDefinition, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
}

LightDefinitionInspectorWidget::~LightDefinitionInspectorWidget() = default;

void LightDefinitionInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    // m_entity changes before either early return, so later name commits and notifications are
    // judged by the new selection even though the editors keep their last contents.
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    if (!m_document->isOfType(Archetype::Type::LightDefinition, m_entity)) {
        return;
    }
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    m_source->setEntity(m_entity);
    m_settings->setEntity(m_entity);
}

void LightDefinitionInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

} // namespace quorin::dusk
