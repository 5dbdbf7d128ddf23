/*
 * Shows the material slots of one object definition and carries edits both ways between a list and
 * the document. setEntity picks the definition and fills the list; the list's signals then turn
 * into document calls, and the document's notifications bring the result back to the list.
 * Notifications arrive for other entities too, so each handler first compares against m_entity.
 * Every path that refills the rows ends by fitting the list's height to them.
 */
#include "dusk/inspectors/ObjectDefinitionWidget.h"

#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/inspectors/MaterialListWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Mesh.h"
#include "api/ObjectDefinition.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

ObjectDefinitionWidget::ObjectDefinitionWidget(SelectionController* selectionController,
                                               dawn::Document* document, AssetManagerModel* model,
                                               QWidget* parent)
    : QWidget(parent), ArchetypeObserver(*document), ObjectDefinitionObserver(*document),
      m_list(new MaterialListWidget(document, model, this)), m_selectionController(selectionController),
      m_document(document) {
    // The list fits the sidebar's width; its columns share what there is.
    m_list->setSizePolicy(QSizePolicy::Ignored, m_list->sizePolicy().verticalPolicy());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionWidget(translate("Object", "TXT_Materials", "Materials"), m_list, this));
    // A direct connection runs the lambda inside the list's emit, so the assignment has been made
    // by the time the emit returns.
    connect(
        m_list, &MaterialListWidget::materialChanged, m_list,
        [this](int index, dawn::Id material) {
            // The sign is tested before the cast, because -1 as std::uint64_t would become a huge
            // slot number.
            if (isDefinition() && index >= 0) {
                m_document->assignMaterial(material, m_entity, std::uint64_t(index), false);
            }
        },
        Qt::DirectConnection);
    connect(
        m_list, &MaterialListWidget::slotNameChanged, m_list,
        [this](int index, const QString& name) { renameSlot(index, name); }, Qt::DirectConnection);
    connect(m_list, &MaterialListWidget::materialHovered, this, [this](int index) {
        if (isDefinition()) {
            emit m_selectionController->highlightSubmesh(m_entity, index);
        }
    });
    // Nothing can be edited until setEntity supplies an entity.
    setEnabled(false);
}

ObjectDefinitionWidget::~ObjectDefinitionWidget() = default;

// Asked of the document on each use rather than remembered, since m_entity may be null or of
// another type. An ObjectDefinition handle is built only once this holds.
bool ObjectDefinitionWidget::isDefinition() const {
    return m_document->isOfType(Archetype::Type::ObjectDefinition, m_entity);
}

// Does not check the type itself: callers must have passed isDefinition(). A definition without a
// mesh gives null.
dawn::Id ObjectDefinitionWidget::meshOf() const {
    const std::optional<dawn::Mesh> mesh = dawn::ObjectDefinition(m_entity, m_document).mesh();
    return mesh ? mesh->entity() : dawn::Id(entt::null);
}

// The document takes the slot names as a whole, so one rename reads them all, replaces one and
// writes them all back. With three names, index 3 or -1 is dropped.
void ObjectDefinitionWidget::renameSlot(int index, const QString& name) {
    if (!isDefinition()) {
        return;
    }
    dawn::ObjectDefinition definition(m_entity, m_document);
    std::vector<std::string> names = definition.materialSlots();
    if (index < 0 || std::size_t(index) >= names.size()) {
        return;
    }
    names[std::size_t(index)] = name.toStdString();
    definition.setMaterialSlots(names);
}

// m_entity is stored first because isDefinition() and meshOf() read it. A null entity disables the
// widget and leaves the rows as they were.
void ObjectDefinitionWidget::setEntity(dawn::Id entity) {
    m_entity = entity;
    setEnabled(entity != entt::null);
    if (!isDefinition()) {
        return;
    }
    const dawn::ObjectDefinition definition(m_entity, m_document);
    m_list->setMaterials(definition.materials(), meshOf());
    m_list->setSlotNames(definition.materialSlots());
    m_list->setEnabled(!definition.isLocked());
    // Must follow setMaterials, since the height is summed from the rows then present.
    fitListHeight();
}

// With a frame of 1, three rows of 30 and a hidden header the height is 2 + 90 = 92.
void ObjectDefinitionWidget::fitListHeight() {
    // The list is as tall as its slots, so that the section ends with the last one.
    int height = 2 * m_list->frameWidth();
    for (int row = 0; row < m_list->rowCount(); ++row) {
        height += m_list->rowHeight(row);
    }
    if (m_list->horizontalHeader()->isVisible()) {
        height += m_list->horizontalHeader()->height();
    }
    m_list->setFixedHeight(height);
}

void ObjectDefinitionWidget::lockChanged(entt::entity entity, bool locked) {
    if (entity == m_entity) {
        m_list->setEnabled(!locked);
    }
}

void ObjectDefinitionWidget::materialsChanged(entt::entity entity, const std::vector<entt::entity>& materials,
                                              const std::vector<entt::entity>&) {
    if (entity == m_entity && isDefinition()) {
        m_list->setMaterials(materials, meshOf());
        fitListHeight();
    }
}

// The notification names a single slot, but the whole list is read again and passed through the
// two handlers below and above. The previous materials are left empty because materialsChanged
// ignores them.
void ObjectDefinitionWidget::materialAssigned(entt::entity entity, entt::entity, entt::entity, std::size_t) {
    if (entity != m_entity || !isDefinition()) {
        return;
    }
    const dawn::ObjectDefinition definition(m_entity, m_document);
    materialsChanged(entity, definition.materials(), {});
    materialSlotsChanged(entity, definition.materialSlots());
}

void ObjectDefinitionWidget::materialSlotsChanged(entt::entity entity,
                                                  const std::vector<std::string>& names) {
    if (entity == m_entity) {
        m_list->setSlotNames(names);
    }
}

// A reset brings no names along, so they are read from the definition.
void ObjectDefinitionWidget::materialSlotsReset(entt::entity entity) {
    if (entity == m_entity && isDefinition()) {
        materialSlotsChanged(entity, dawn::ObjectDefinition(m_entity, m_document).materialSlots());
    }
}

} // namespace quorin::dusk
