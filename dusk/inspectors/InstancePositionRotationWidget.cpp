/*
 * Ties two vector editors to the position and rotation of one scene graph item, in both
 * directions. A typed component goes through a temporary SceneGraphItem into the document, and the
 * observer methods bring document changes back to the boxes. Both directions depend on m_entity,
 * which setEntity replaces before it fills the editors.
 */
#include "dusk/inspectors/InstancePositionRotationWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/SceneGraphItem.h"

#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

InstancePositionRotationWidget::InstancePositionRotationWidget(dawn::Document* document, QWidget* parent)
    : QWidget(parent), ArchetypeObserver(*document), SceneGraphItemObserver(*document),
      m_position(new ThreeDoubleSpinBoxWidget(this)), m_rotation(new ThreeDoubleSpinBoxWidget(this)),
      m_document(document) {
    m_position->setSuffix(" m");
    m_rotation->setSuffix(QStringLiteral(" \u00B0"));
    for (ThreeDoubleSpinBoxWidget* editor : {m_position, m_rotation}) {
        editor->setSingleStep(0.01);
        editor->setDecimals(2);
        fitAxesToSidebar(editor);
    }
    // The coordinate limit applies to the position alone; the rotation editor keeps its own range.
    setCoordinateRange(m_position);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new SectionWidget(translate("Transform", "TXT_Position", "Position"), m_position, this));
    layout->addWidget(
        new SectionWidget(translate("Transform", "TXT_Rotation", "Rotation"), m_rotation, this));

    onComponentEdited(m_position, this, [this](int axis, float value) {
        if (isSceneGraphItem()) {
            dawn::SceneGraphItem item(m_entity, m_document);
            // The vector is read afresh from the item and one component replaced: with x stored as
            // 1.234 and shown as 1.23, typing y writes 1.234 back for x.
            glm::vec3 position = item.position();
            position[axis] = value;
            // A refused write leaves the typed number in the box, so the item's own position is
            // shown again.
            if (!item.setPosition(position)) {
                m_position->setValue(item.position());
            }
        }
    });
    onComponentEdited(m_rotation, this, [this](int axis, float value) {
        if (isSceneGraphItem()) {
            dawn::SceneGraphItem item(m_entity, m_document);
            glm::vec3 rotation = item.rotation();
            rotation[axis] = value;
            if (!item.setRotation(rotation)) {
                m_rotation->setValue(item.rotation());
            }
        }
    });
    // Nothing can be typed until setEntity names an entity.
    setEnabled(false);
}

InstancePositionRotationWidget::~InstancePositionRotationWidget() = default;

bool InstancePositionRotationWidget::isSceneGraphItem() const {
    return m_document->isOfType(Archetype::Type::SceneGraphItem, m_entity);
}

void InstancePositionRotationWidget::setEntity(dawn::Id entity) {
    // Set first, because the three calls below compare their entity with m_entity and would
    // otherwise ignore the new one.
    m_entity = entity;
    setEnabled(entity != entt::null);
    if (!isSceneGraphItem()) {
        return;
    }
    const dawn::SceneGraphItem item(m_entity, m_document);
    positionChanged(entity, item.position());
    rotationChanged(entity, item.rotation());
    lockChanged(entity, item.isLocked());
}

void InstancePositionRotationWidget::positionChanged(entt::entity entity, const glm::vec3& position) {
    // Changes to entities other than the one shown are passed over.
    if (entity == m_entity) {
        m_position->setValue(position);
    }
}

void InstancePositionRotationWidget::rotationChanged(entt::entity entity, const glm::vec3& rotation) {
    if (entity == m_entity) {
        m_rotation->setValue(rotation);
    }
}

void InstancePositionRotationWidget::lockChanged(entt::entity entity, bool locked) {
    if (entity == m_entity) {
        // The lock acts on the two editors and setEntity on the whole widget, so typing needs both
        // a set entity and an unlocked item.
        m_position->setEnabled(!locked);
        m_rotation->setEnabled(!locked);
    }
}

} // namespace quorin::dusk
