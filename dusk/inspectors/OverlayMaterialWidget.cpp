/*
 * Builds one section for colour and one for transparency, and points both at the same material.
 * setMaterial wraps the entity in a single OverlayMaterial handle and gives it to each section
 * together with the admin flag.
 */
#include "dusk/inspectors/OverlayMaterialWidget.h"

#include "dusk/core/Translate.h"

namespace quorin::dusk {

OverlayMaterialWidget::OverlayMaterialWidget(dawn::Document* document, QWidget* parent, bool admin)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    auto* column = createChannelColumn(this);
    m_sections->color =
        addChannelSection<ColorChannel>(column, translate("Material", "TXT_Color", "Color"), document, admin);
    m_sections->transparency = addChannelSection<TransparencyChannel>(
        column, translate("Material", "TXT_Transparency", "Transparency"), document, admin);
}

OverlayMaterialWidget::~OverlayMaterialWidget() = default;

void OverlayMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    // Null has disabled the widget by now; the sections keep the material they had.
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::OverlayMaterial handle(entity, m_document);
    m_sections->color->setMaterial(entity, m_admin, handle);
    m_sections->transparency->setMaterial(entity, m_admin, handle);
}

} // namespace quorin::dusk
