#include "dusk/inspectors/WaterMaterialWidget.h"

#include "dusk/app/Translate.h"

#include <QVBoxLayout>

namespace quorin::dusk {

WaterMaterialWidget::WaterMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                         AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    m_sections->color = new ChannelSectionWidget<ColorChannel>(translate("Material", "TXT_Color", "Color"),
                                                               new ColorChannel(this, document, admin), this);
    m_sections->transmittance = new ChannelSectionWidget<TransmittanceChannel>(
        translate("Material", "TXT_Transmittance", "Transmittance"),
        new TransmittanceChannel(this, document, admin, false, DoublePresetsWidget::Presets{}), this);
    m_sections->ior = new ChannelSectionWidget<IorChannel>(translate("Material", "TXT_Ior", "Ior"),
                                                           new IorChannel(this, document, admin), this);
    m_sections->bump = new ChannelSectionWidget<BumpChannel>(
        translate("Material", "TXT_Bump", "Bump"), new BumpChannel(this, document, admin, model), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sections->color);
    layout->addWidget(m_sections->transmittance);
    layout->addWidget(m_sections->ior);
    layout->addWidget(m_sections->bump);
}

WaterMaterialWidget::~WaterMaterialWidget() = default;

void WaterMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::WaterMaterial handle(entity, m_document);
    m_sections->color->setMaterial(
        entity, m_admin, handle.visibility(static_cast<std::uint32_t>(dawn::WaterMaterial::Channel::Color)));
    m_sections->transmittance->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::WaterMaterial::Channel::Transmittance)));
    m_sections->ior->setMaterial(
        entity, m_admin, handle.visibility(static_cast<std::uint32_t>(dawn::WaterMaterial::Channel::Ior)));
    m_sections->bump->setMaterial(
        entity, m_admin, handle.visibility(static_cast<std::uint32_t>(dawn::WaterMaterial::Channel::Bump)));
}

} // namespace quorin::dusk
