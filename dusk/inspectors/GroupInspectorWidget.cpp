/*
 * Shows one group's name, placement and size. setSelection stores the entity and hands it to the
 * placement and size widgets, which receive the document themselves; only the name is committed
 * and refreshed here.
 */
#include "dusk/inspectors/GroupInspectorWidget.h"

#include "dusk/inspectors/InstancePositionRotationWidget.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/ObjectSizeWidget.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/GroupInstance.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

GroupInspectorWidget::GroupInspectorWidget(dawn::Document* document, QWidget* parent)
    : Inspector(parent), GroupInstanceObserver(*document), m_name(createNameEdit(this)),
      m_placement(new InstancePositionRotationWidget(document, this)),
      m_size(new ObjectSizeWidget(document, this)), m_document(document) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(m_placement);
    layout->addWidget(m_size);
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // The editor can finish while m_entity is null or no group, and the name must then not be
        // committed.
        if (m_document->isOfType(Archetype::Type::GroupInstance, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
}

GroupInspectorWidget::~GroupInspectorWidget() = default;

void GroupInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    // For an entity of another type the name, placement and size widgets keep what they last
    // showed.
    if (!m_document->isOfType(Archetype::Type::GroupInstance, m_entity)) {
        return;
    }
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    m_placement->setEntity(m_entity);
    m_size->setEntity(m_entity);
}

void GroupInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        // The name passed in is ignored; the refresh works from the entity itself.
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

// A change of the lock runs the same refresh as a new name, again from the entity rather than from
// the flag passed in.
void GroupInspectorWidget::lockChanged(entt::entity entity, bool /*locked*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

} // namespace quorin::dusk
