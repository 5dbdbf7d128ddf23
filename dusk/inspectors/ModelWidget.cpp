/*
 * Ties a combo box and a visibility control to one material of the document. A choice by the user
 * is written to the document, and the document's reports come back through the observer methods,
 * which update the controls and emit the one-argument modelChanged. The box is changed from code
 * only with its signals blocked, so a report is not written back as an edit.
 */
#include "dusk/inspectors/ModelWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/VisibilityWidget.h"

#include "api/Material.h"

#include <QComboBox>
#include <QFormLayout>

namespace quorin::dusk {

using dawn::MaterialModel;

ModelWidget::ModelWidget(QWidget* parent, dawn::Document* document, bool admin)
    : QWidget(parent), dawn::MaterialObserver(*document), m_comboBox(new QComboBox(this)),
      m_visibilityWidget(new VisibilityWidget(this, dawn::MaterialVisibility::Private, true)),
      m_document(document) {
    qRegisterMetaType<MaterialModel>("quorin::dawn::Material::Model");
    m_comboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_visibilityWidget->setVisible(admin);
    const std::pair<QString, MaterialModel> items[] = {
        {translate("Material", "TXT_Realistic", "Realistic"), MaterialModel::Realistic},
        {translate("Material", "TXT_PbrMetallic", "PBR metallic"), MaterialModel::PbrMetallic},
        {translate("Material", "TXT_Emissive", "Emissive"), MaterialModel::Emissive},
        {translate("Material", "TXT_Water", "Water"), MaterialModel::Water},
        {translate("Material", "TXT_Overlay", "Overlay"), MaterialModel::Overlay},
    };
    for (const auto& [text, model] : items) {
        m_comboBox->addItem(QIcon(), text, QVariant::fromValue(model));
    }
    auto* layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    layout->setHorizontalSpacing(8);
    layout->addRow(m_visibilityWidget);
    layout->addRow(translate("Material", "TXT_Model", "Model"), m_comboBox);

    // Connected after the items are in, because adding the first one moves the current index from
    // -1 to 0 and raises this signal.
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (isMaterial()) {
            dawn::Material(m_material, m_document)
                .setModel(m_comboBox->itemData(index).value<MaterialModel>());
        }
    });
    connect(m_visibilityWidget, &VisibilityWidget::valueChanged, this,
            [this](dawn::MaterialVisibility value) {
                if (isMaterial()) {
                    dawn::Material(m_material, m_document).setVisibility(0, value);
                }
            });
}

ModelWidget::~ModelWidget() = default;

// Asks the document each time, so an id that has stopped being a material since setMaterial no
// longer receives edits.
bool ModelWidget::isMaterial() const {
    return m_document->isOfType(dawn::Archetype::Type::Material, m_material);
}

// Loads the controls without emitting modelChanged, which follows only from a report of the
// document. An id that is no material is stored as null, so later reports about it are ignored.
void ModelWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    m_material = entity;
    if (!isMaterial()) {
        m_material = entt::null;
        return;
    }
    const dawn::Material material(entity, m_document);
    selectModel(material.model());
    m_visibilityWidget->setValue(material.visibility(0));
}

// Returns false and leaves the box as it was when the model is not among its items.
bool ModelWidget::selectModel(MaterialModel model) {
    const int index = m_comboBox->findData(QVariant::fromValue(model));
    if (index < 0) {
        return false;
    }
    const QSignalBlocker blocker(m_comboBox);
    m_comboBox->setCurrentIndex(index);
    return true;
}

void ModelWidget::modelChanged(entt::entity entity, MaterialModel model) {
    // With no material set, m_material is null too, so the comparison alone would let a null
    // entity through.
    if (entity != m_material || entity == entt::null) {
        return;
    }
    selectModel(model);
    emit modelChanged(model);
}

void ModelWidget::visibilityChanged(entt::entity entity, int field, dawn::MaterialVisibility visibility) {
    // The control stands for visibility field 0, the one that setMaterial reads; reports on other
    // fields are ignored.
    if (entity == m_material && entity != entt::null && field == 0) {
        m_visibilityWidget->setValue(visibility);
    }
}

} // namespace quorin::dusk
