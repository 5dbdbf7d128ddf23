/*
 * Shows an entity's name above its bake settings and keeps both on the entity that followSelection
 * yields. setSelection stores that entity first, since the checks and the name handler work on it,
 * then fills the name and passes the entity on to the settings widget, which reads and writes its
 * own rows. A finished name edit leaves through commitEntityName, and a name notification comes
 * back through nameChanged.
 */
#include "dusk/inspectors/BakingInspectorWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/BakingWidget.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Baking.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

BakingInspectorWidget::BakingInspectorWidget(dawn::Document* document, QWidget* parent)
    : Inspector(parent), BakingObserver(*document), m_name(createNameEdit(this)),
      m_settings(new BakingWidget(document, this)), m_document(document) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(new SectionWidget(translate("Sidebar", "TXT_Settings", "Settings"), m_settings, this));
    // m_entity is read when the edit finishes, not when the connection is made, so one connection
    // serves each later selection.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_document->isOfType(Archetype::Type::Baking, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
}

BakingInspectorWidget::~BakingInspectorWidget() = default;

void BakingInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    if (m_document->isOfType(Archetype::Type::Baking, m_entity)) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
    // Handed over whatever its type: setEntity checks that again before it reads, and disables the
    // rows for a null entity.
    m_settings->setEntity(m_entity);
}

void BakingInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

} // namespace quorin::dusk
