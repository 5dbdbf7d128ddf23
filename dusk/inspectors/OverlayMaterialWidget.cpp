#include "dusk/inspectors/OverlayMaterialWidget.h"

#include "dusk/app/Translate.h"

#include <QVBoxLayout>

namespace quorin::dusk {

OverlayMaterialWidget::OverlayMaterialWidget(dawn::Document* document, QWidget* parent, bool admin)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    m_sections->color = new ChannelSectionWidget<ColorChannel>(translate("Material", "TXT_Color", "Color"),
                                                               new ColorChannel(this, document, admin), this);
    m_sections->transparency = new ChannelSectionWidget<TransparencyChannel>(
        translate("Material", "TXT_Transparency", "Transparency"),
        new TransparencyChannel(this, document, admin), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sections->color);
    layout->addWidget(m_sections->transparency);
}

OverlayMaterialWidget::~OverlayMaterialWidget() = default;

void OverlayMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::OverlayMaterial handle(entity, m_document);
    m_sections->color->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::OverlayMaterial::Channel::Color)));
    m_sections->transparency->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::OverlayMaterial::Channel::Transparency)));
}

} // namespace quorin::dusk
