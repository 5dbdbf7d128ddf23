/*
 * Builds four channel sections in a column and points them all at one material. setMaterial makes
 * a single PbrMetallicMaterial handle and passes it to each section with the admin flag, so the
 * sections always change material together.
 */
#include "dusk/inspectors/PbrMetallicMaterialWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/MaterialPresets.h"

namespace quorin::dusk {

PbrMetallicMaterialWidget::PbrMetallicMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                                     AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    auto* column = createChannelColumn(this);
    m_sections->diffuse = addChannelSection<DiffuseChannel>(
        column, translate("Material", "TXT_Diffuse", "Diffuse"), document, admin, model);
    // Roughness and metalness are both edited as normalized numbers and share the amountPresets()
    // choices; diffuse and bump are given none.
    m_sections->roughness =
        addChannelSection<RoughnessChannel>(column, translate("Material", "TXT_Roughness", "Roughness"),
                                            document, admin, model, true, amountPresets());
    m_sections->metalness =
        addChannelSection<MetalnessChannel>(column, translate("Material", "TXT_Metalness", "Metalness"),
                                            document, admin, model, true, amountPresets());
    m_sections->bump = addChannelSection<BumpChannel>(column, translate("Material", "TXT_Bump", "Bump"),
                                                      document, admin, model);
}

PbrMetallicMaterialWidget::~PbrMetallicMaterialWidget() = default;

void PbrMetallicMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    // The handle is built only for an entity the document knows as a material. For null the widget
    // is already disabled, and the sections keep what they showed.
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::PbrMetallicMaterial handle(entity, m_document);
    m_sections->diffuse->setMaterial(entity, m_admin, handle);
    m_sections->roughness->setMaterial(entity, m_admin, handle);
    m_sections->metalness->setMaterial(entity, m_admin, handle);
    m_sections->bump->setMaterial(entity, m_admin, handle);
}

} // namespace quorin::dusk
