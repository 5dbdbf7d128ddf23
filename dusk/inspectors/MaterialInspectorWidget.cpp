/*
 * Frames the editing of one material: name, source and model on top, then the one editor that fits
 * the model, then the texture settings. All model editors are created up front and kept hidden;
 * showModel reveals one and hands it the material. It is reached from setSelection and from the
 * model widget's modelChanged signal, and it reads m_entity, so the entity has to be stored before
 * it runs.
 */
#include "dusk/inspectors/MaterialInspectorWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/ChannelWidget.h"
#include "dusk/inspectors/EmissiveMaterialWidget.h"
#include "dusk/inspectors/ModelWidget.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/OverlayMaterialWidget.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/inspectors/PbrMetallicMaterialWidget.h"
#include "dusk/inspectors/RealisticMaterialWidget.h"
#include "dusk/inspectors/SourceWidget.h"
#include "dusk/inspectors/TextureSettingsWidget.h"
#include "dusk/inspectors/WaterMaterialWidget.h"

#include "api/Material.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;
using dawn::MaterialModel;

MaterialInspectorWidget::MaterialInspectorWidget(dawn::Document* document, AssetManagerModel* model,
                                                 bool admin, QWidget* parent)
    : Inspector(parent), ArchetypeObserver(*document), m_name(createNameEdit(this)),
      m_source(new SourceWidget(document, this)),
      m_modelSection(new ChannelSectionWidget<ModelWidget>(translate("Material", "TXT_Model", "Model"),
                                                           new ModelWidget(this, document, admin), this)),
      m_realistic(new RealisticMaterialWidget(document, this, admin, model)),
      m_pbrMetallic(new PbrMetallicMaterialWidget(document, this, admin, model)),
      m_emissive(new EmissiveMaterialWidget(document, this, admin, model)),
      m_water(new WaterMaterialWidget(document, this, admin, model)),
      m_overlay(new OverlayMaterialWidget(document, this, admin)),
      m_textureSettings(new TextureSettingsWidget(this, document, admin)), m_document(document),
      m_admin(admin) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(m_source);
    layout->addWidget(m_modelSection);
    // Each editor keeps a fixed place in the layout and starts hidden, so shownEditor returns null
    // until showModel has picked one.
    for (QWidget* editor :
         std::initializer_list<QWidget*>{m_realistic, m_pbrMetallic, m_emissive, m_water, m_overlay}) {
        layout->addWidget(editor);
        editor->hide();
    }
    layout->addWidget(m_textureSettings);
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        // Leaving the name field also finishes the edit, so the entity is checked once more to be
        // a material before the name is committed.
        if (m_document->isOfType(Archetype::Type::Material, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
    // The model widget tells every change of the material's model, undo and redo included.
    connect(m_modelSection->widget(), qOverload<MaterialModel>(&ModelWidget::modelChanged), this,
            &MaterialInspectorWidget::showModel);
}

MaterialInspectorWidget::~MaterialInspectorWidget() = default;

void MaterialInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    // Stored before the early returns: with an empty selection or an entity that is not a
    // material, the editors keep their last contents, while name edits and notifications already
    // go by the new entity.
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    if (!m_document->isOfType(Archetype::Type::Material, m_entity)) {
        return;
    }
    const dawn::Material material(m_entity, m_document);
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    m_source->setEntity(m_entity);
    // The model section and the texture settings each get their own visibility entry, 0 here and 1
    // below, together with the admin flag.
    m_modelSection->setMaterial(m_entity, m_admin, material.visibility(0));
    // Called directly, so the right editor appears even if filling the model section emits no
    // modelChanged, for instance when two materials in a row share a model.
    showModel(material.model());
    m_textureSettings->setMaterial(m_entity, m_admin, material.visibility(1));
}

// Visibility is set on every editor, but only the matching one receives the material. The hidden
// ones keep whichever material they had last, until their model is chosen and they are given the
// current one.
void MaterialInspectorWidget::showModel(MaterialModel model) {
    m_realistic->setVisible(model == MaterialModel::Realistic);
    m_pbrMetallic->setVisible(model == MaterialModel::PbrMetallic);
    m_emissive->setVisible(model == MaterialModel::Emissive);
    m_water->setVisible(model == MaterialModel::Water);
    m_overlay->setVisible(model == MaterialModel::Overlay);
    // Tests for Overlay alone, so a material whose model has no editor here still shows its
    // texture settings.
    m_textureSettings->setVisible(model != MaterialModel::Overlay);
    switch (model) {
    case MaterialModel::Realistic:
        m_realistic->setMaterial(m_entity);
        break;
    case MaterialModel::PbrMetallic:
        m_pbrMetallic->setMaterial(m_entity);
        break;
    case MaterialModel::Emissive:
        m_emissive->setMaterial(m_entity);
        break;
    case MaterialModel::Water:
        m_water->setMaterial(m_entity);
        break;
    case MaterialModel::Overlay:
        m_overlay->setMaterial(m_entity);
        break;
    // Such a model leaves all five editors hidden, and shownEditor then returns null.
    default:
        break;
    }
}

QWidget* MaterialInspectorWidget::shownEditor() const {
    for (QWidget* editor :
         std::initializer_list<QWidget*>{m_realistic, m_pbrMetallic, m_emissive, m_water, m_overlay}) {
        // isHidden() reflects the setVisible calls in showModel. isVisible() would also be false
        // while the page itself is off screen, and no editor would be found.
        if (!editor->isHidden()) {
            return editor;
        }
    }
    return nullptr;
}

void MaterialInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    // Renames of other entities are reported here as well; only the shown material's name is
    // filled in again.
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

} // namespace quorin::dusk
