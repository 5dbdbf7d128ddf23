/*
 * Builds a column of four channel sections and points them at one material entity. The constructor
 * creates the sections once and keeps pointers to them; setMaterial then hands each the same
 * entity, admin flag and typed handle, so that they move to a new material together.
 */
#include "dusk/inspectors/WaterMaterialWidget.h"

#include "dusk/core/Translate.h"

namespace quorin::dusk {

WaterMaterialWidget::WaterMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                         AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    auto* column = createChannelColumn(this);
    m_sections->color =
        addChannelSection<ColorChannel>(column, translate("Material", "TXT_Color", "Color"), document, admin);
    m_sections->transmittance = addChannelSection<TransmittanceChannel>(
        column, translate("Material", "TXT_Transmittance", "Transmittance"), document, admin, false,
        DoublePresetsWidget::Presets{});
    m_sections->ior =
        addChannelSection<IorChannel>(column, translate("Material", "TXT_Ior", "IOR"), document, admin);
    m_sections->bump = addChannelSection<BumpChannel>(column, translate("Material", "TXT_Bump", "Bump"),
                                                      document, admin, model);
}

WaterMaterialWidget::~WaterMaterialWidget() = default;

void WaterMaterialWidget::setMaterial(entt::entity entity) {
    // Enabling looks only at null and comes before the type check: an entity that is not a
    // material returns below and leaves the sections on the one they had.
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::WaterMaterial handle(entity, m_document);
    m_sections->color->setMaterial(entity, m_admin, handle);
    m_sections->transmittance->setMaterial(entity, m_admin, handle);
    m_sections->ior->setMaterial(entity, m_admin, handle);
    m_sections->bump->setMaterial(entity, m_admin, handle);
}

} // namespace quorin::dusk
