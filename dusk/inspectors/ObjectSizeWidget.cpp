/*
 * Translates between an entity's scale and the size and mirroring a user edits. refresh reads the
 * scale and splits it: its magnitude times the box's extent is the size, its sign the mirroring.
 * applySize and applySymmetry go the other way and meet in writeScale. A successful change returns
 * as scaleChanged, which refreshes the editors, so the document stays the one source of the values
 * shown.
 */
#include "dusk/inspectors/ObjectSizeWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/inspectors/ThreeCheckBoxWidget.h"
#include "dusk/inspectors/ThreeDoubleSpinBoxWidget.h"
#include "dusk/inspectors/ThreeSizeWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/BoundingBox3.h"
#include "api/Instance.h"
#include "api/ObjectDefinition.h"
#include "api/ObjectInstance.h"

#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

#include <glm/common.hpp>
#include <glm/gtc/epsilon.hpp>
#include <glm/vector_relational.hpp>

namespace quorin::dusk {

using dawn::Archetype;

ObjectSizeWidget::ObjectSizeWidget(dawn::Document* document, QWidget* parent)
    : QWidget(parent), ArchetypeObserver(*document), SceneGraphItemObserver(*document),
      m_size(new ThreeSizeWidget(this)), m_symmetry(new ThreeCheckBoxWidget(this)), m_document(document) {
    m_size->spinBoxes()->setMaximum(100000.0);
    fitAxesToSidebar(m_size->spinBoxes());
    // Qt emits customContextMenuRequested, which opens the restore menu, only under this policy.
    setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionWidget(translate("Object", "TXT_Size", "Size"), m_size, this));
    layout->addWidget(
        new SectionWidget(translate("Transform", "TXT_Symmetry", "Symmetry"), m_symmetry, this));
    connect(m_size, &ThreeSizeWidget::axisEdited, this, &ObjectSizeWidget::applySize);
    connect(m_symmetry, &ThreeCheckBoxWidget::valueChanged, this, &ObjectSizeWidget::applySymmetry);
    connect(this, &QWidget::customContextMenuRequested, this, &ObjectSizeWidget::showRestoreMenu);
    setEnabled(false);
}

ObjectSizeWidget::~ObjectSizeWidget() = default;

void ObjectSizeWidget::setEntity(dawn::Id entity) {
    m_entity = entity;
    setEnabled(entity != entt::null);
    refresh();
}

std::optional<dawn::BoundingBox3> ObjectSizeWidget::sizedBox() const {
    if (m_document->isOfType(Archetype::Type::ObjectInstance, m_entity)) {
        if (const auto definition = dawn::ObjectInstance(m_entity, m_document).definition()) {
            return definition->boundingBox();
        }
        // An instance without a definition has no box, so refresh disables its editors.
        return std::nullopt;
    }
    if (m_document->isOfType(Archetype::Type::GroupInstance, m_entity)) {
        return dawn::Instance(m_entity, m_document).boundingBox();
    }
    return std::nullopt;
}

void ObjectSizeWidget::refresh() {
    const std::optional<dawn::BoundingBox3> box = sizedBox();
    // Without a box there is no extent to multiply, so both editors are cleared as well as
    // disabled.
    if (!box) {
        m_size->setAxesEnabled(glm::bvec3(false));
        m_symmetry->setEnabled(false);
        m_size->setValue(glm::vec3(0.0f));
        m_symmetry->setValue(glm::bvec3(false));
        return;
    }
    const dawn::SceneGraphItem item(m_entity, m_document);
    const glm::vec3 scale = item.scale();
    const glm::vec3 extent = box->max - box->min;
    const bool locked = item.isLocked();
    // A flat axis has no size a scale could change. An unlocked entity with extent (2, 0, 1) gets
    // x and z enabled and y disabled.
    m_size->setAxesEnabled(glm::greaterThan(extent, glm::vec3(0.0f)) && glm::bvec3(!locked));
    m_symmetry->setEnabled(!locked);
    // An extent of 2 at scale -1.5 shows as size 3 with that axis ticked as mirrored.
    m_size->setValue(extent * glm::abs(scale));
    m_symmetry->setValue(glm::lessThan(scale, glm::vec3(0.0f)));
}

void ObjectSizeWidget::applySize(int axis, float size) {
    const std::optional<dawn::BoundingBox3> box = sizedBox();
    if (!box) {
        return;
    }
    const glm::vec3 extent = box->max - box->min;
    // Protects the divisions below from a zero extent; written as a negation, it turns away NaN as
    // well.
    if (!(extent[axis] > 0.0f)) {
        return;
    }
    dawn::SceneGraphItem item(m_entity, m_document);
    glm::vec3 scale = item.scale();
    // The ratio to the size the entity has, not to the size shown at two decimals, so that the
    // lock keeps the proportions exactly.
    const float ratio = size / (extent[axis] * std::abs(scale[axis]));
    // A current scale of 0 makes the ratio infinite and a typed 0 makes it 0. Both skip the
    // proportional step, so the other axes keep their scales. For extent (2, 1, 0) and scale (1.5,
    // -1, 1), typing 6 for x gives ratio 6 / 3 = 2 and scale (3, -2, 1): a positive ratio keeps
    // each sign, and the flat z stays.
    if (m_size->isLocked() && std::isfinite(ratio) && ratio > 0.0f) {
        for (int other = 0; other < 3; ++other) {
            if (extent[other] > 0.0f) {
                scale[other] *= ratio;
            }
        }
    }
    // The typed size has no sign, so mirroring is taken from the old scale. signbit also counts
    // -0.0 as negative, which is what a mirrored axis given size 0 produces here.
    const float sign = std::signbit(scale[axis]) ? -1.0f : 1.0f;
    // Set straight from the size, replacing the value the loop may have reached through the ratio.
    scale[axis] = sign * size / extent[axis];
    writeScale(scale);
}

void ObjectSizeWidget::applySymmetry(const glm::bvec3& mirrored) {
    if (!sizedBox()) {
        return;
    }
    dawn::SceneGraphItem item(m_entity, m_document);
    glm::vec3 scale = item.scale();
    for (int axis = 0; axis < 3; ++axis) {
        // The magnitude is taken first, so the result depends on the tick alone: an axis already
        // at -2 and still ticked stays at -2.
        scale[axis] = mirrored[axis] ? -std::abs(scale[axis]) : std::abs(scale[axis]);
    }
    writeScale(scale);
}

void ObjectSizeWidget::writeScale(const glm::vec3& scale) {
    // An edit that changes nothing brings no notification: the editors, which the lock may have
    // moved, show the entity again.
    if (!dawn::SceneGraphItem(m_entity, m_document).setScale(scale)) {
        refresh();
    }
}

void ObjectSizeWidget::showRestoreMenu(const QPoint& position) {
    // Asks for the type only, not for a box, so the scale can be restored even while the box is
    // unknown.
    if (!m_document->isOfType(Archetype::Type::ObjectInstance, m_entity) &&
        !m_document->isOfType(Archetype::Type::GroupInstance, m_entity)) {
        return;
    }
    QMenu menu(this);
    QAction* restore = menu.addAction(translate("ContextualMenu", "TXT_RestoreSize", "Restore size"));
    const glm::vec3 scale = dawn::SceneGraphItem(m_entity, m_document).scale();
    // Within 0.001 of 1 counts as restored, so 1.0005 leaves the action greyed out. A scale of -1
    // does not count, and restoring it also removes the mirroring.
    restore->setEnabled(!glm::all(glm::epsilonEqual(scale, glm::vec3(1.0f), 0.001f)));
    // exec blocks until the menu closes and returns null when it is dismissed, which does not
    // equal restore.
    if (menu.exec(mapToGlobal(position)) == restore) {
        dawn::SceneGraphItem(m_entity, m_document).setScale(glm::vec3(1.0f));
    }
}

void ObjectSizeWidget::scaleChanged(entt::entity entity, const glm::vec3&) {
    if (entity == m_entity) {
        refresh();
    }
}

// The lock affects only which editors are enabled, but refresh works that out together with the
// values.
void ObjectSizeWidget::lockChanged(entt::entity entity, bool) {
    if (entity == m_entity) {
        refresh();
    }
}

} // namespace quorin::dusk
