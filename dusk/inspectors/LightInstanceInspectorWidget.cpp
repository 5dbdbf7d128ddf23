/*
 * Lets the user rename, place and aim one selected light, with the settings of its definition
 * below. setSelection stores the entity and fills the parts; the observer methods refresh them
 * when the document reports a change to that entity or to its definition. The target point is read
 * through showTarget and written through aim, which raises m_aiming so that notifications caused
 * by its own edit do not refill the boxes midway. The target section is shown for spot lights
 * only.
 */
#include "dusk/inspectors/LightInstanceInspectorWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/inspectors/InstancePositionRotationWidget.h"
#include "dusk/inspectors/LightDefinitionWidget.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "foundation/command/CommandBatch.h"

#include "api/LightDefinition.h"
#include "api/LightInstance.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

LightInstanceInspectorWidget::LightInstanceInspectorWidget(dawn::Document* document, QWidget* parent)
    : Inspector(parent), InstanceObserver(*document), LightDefinitionObserver(*document),
      m_name(createNameEdit(this)), m_placement(new InstancePositionRotationWidget(document, this)),
      m_target(new ThreeDoubleSpinBoxWidget(this)),
      m_targetSection(new SectionWidget(translate("Sidebar", "TXT_Target", "Target"), m_target, this)),
      m_settings(new LightDefinitionWidget(document, this)), m_document(document) {
    m_target->setSuffix(" m");
    setCoordinateRange(m_target);
    fitAxesToSidebar(m_target);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(m_placement);
    layout->addWidget(m_targetSection);
    layout->addWidget(
        new SectionWidget(translate("Sidebar", "TXT_Definition", "Definition"), m_settings, this));
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_document->isOfType(Archetype::Type::Instance, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
    // Reports one component at a time, as an axis index and its value; aim takes the other two
    // from the light, not from the boxes.
    onComponentEdited(m_target, this, [this](int axis, float value) { aim(axis, value); });
}

LightInstanceInspectorWidget::~LightInstanceInspectorWidget() = default;

bool LightInstanceInspectorWidget::isLightInstance() const {
    return m_document->isOfType(Archetype::Type::LightInstance, m_entity);
}

// Null stands both for an entity that is not a light instance and for a light without a
// definition, so callers need a single test.
dawn::Id LightInstanceInspectorWidget::shownDefinition() const {
    if (!isLightInstance()) {
        return entt::null;
    }
    const std::optional<dawn::LightDefinition> definition =
        dawn::LightInstance(m_entity, m_document).definition();
    return definition ? definition->entity() : dawn::Id(entt::null);
}

void LightInstanceInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    // Name and placement need only an instance, whereas the definition and target parts further
    // down need a light instance.
    if (m_document->isOfType(Archetype::Type::Instance, m_entity)) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
        m_placement->setEntity(m_entity);
    }
    if (!isLightInstance()) {
        return;
    }
    const dawn::Id definition = shownDefinition();
    // A null definition is passed on as well; the settings widget then drops the previous light
    // and disables its editors.
    m_settings->setEntity(definition);
    // The null test comes first so that a definition handle is made only for an existing id.
    const bool spot = definition != entt::null &&
                      dawn::LightDefinition(definition, m_document).type() == dawn::LightType::Spot;
    if (spot) {
        showTarget();
    }
    m_target->setEnabled(!Archetype(m_entity, m_document).isLocked());
    m_targetSection->setVisible(spot);
}

void LightInstanceInspectorWidget::showTarget() {
    // Keeps the refill from being taken for typing, which would call aim with the light's own
    // target.
    const QSignalBlocker blocker(m_target);
    m_target->setValue(dawn::LightInstance(m_entity, m_document).target());
}

void LightInstanceInspectorWidget::aim(int axis, float value) {
    if (!isLightInstance()) {
        return;
    }
    dawn::LightInstance light(m_entity, m_document);
    glm::vec3 point = light.target();
    // With a target of (1, 2, 3), axis 1 and value 5, the point to aim at becomes (1, 5, 3).
    point[axis] = value;
    bool aimed = false;
    const bool atItself = aimsAtItself(point, light.transform().position());
    if (!atItself) {
        // Set around the whole batch, whose scope closes before the flag is cleared. A refresh
        // between the two edits would show a target worked out from a new rotation and an old
        // distance, or the reverse.
        m_aiming = true;
        {
            // The distance and the rotation are two edits: the user made one.
            const foundation::CommandBatch batch(m_document->commandStack(), true);
            aimed = light.setTarget(point);
        }
        m_aiming = false;
    }
    // A point the light cannot aim at, such as its own position, does not stay on show: the
    // next component typed is added to the target the light has.
    if (!aimed) {
        showTarget();
    }
    // Comes after showTarget has restored the boxes, so the message is attached to a field that
    // already holds the valid target again.
    if (atItself) {
        refuseComponent(m_target, axis,
                        translate("Sidebar", "TXT_TargetAtLight", "A light cannot aim at its own position."));
    }
}

void LightInstanceInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

void LightInstanceInspectorWidget::lockChanged(entt::entity entity, bool locked) {
    // The definition's lock is told here too; only the shown light's own lock counts.
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
        // Only the target is switched here; the definition settings follow the lock of the
        // definition, which their own widget observes.
        m_target->setEnabled(!locked);
    }
}

void LightInstanceInspectorWidget::positionChanged(entt::entity entity, const glm::vec3&) {
    // Moving the light from outside aim can move its target, so the point is read again. The type
    // check comes last and keeps showTarget from reading a target off another kind of instance.
    if (entity == m_entity && !m_aiming && isLightInstance()) {
        showTarget();
    }
}

void LightInstanceInspectorWidget::rotationChanged(entt::entity entity, const glm::vec3&) {
    if (entity == m_entity && !m_aiming && isLightInstance()) {
        showTarget();
    }
}

void LightInstanceInspectorWidget::lightTypeChanged(entt::entity entity, dawn::LightType type) {
    // Only the shown light's definition decides; the notification comes before the cone angle is
    // rewritten, so the type it carries is the one to go by.
    if (entity == entt::null || entity != shownDefinition()) {
        return;
    }
    // The target is filled before the section appears, as setSelection does, since it is not
    // refilled there while the light is a point light.
    if (type == dawn::LightType::Spot) {
        showTarget();
    }
    m_targetSection->setVisible(type == dawn::LightType::Spot);
}

} // namespace quorin::dusk
