#include "dusk/inspectors/EmissiveMaterialWidget.h"

#include "dusk/app/Translate.h"

#include <QVBoxLayout>

namespace quorin::dusk {

EmissiveMaterialWidget::EmissiveMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                               AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    m_sections->color = new ChannelSectionWidget<ColorChannel>(
        translate("Material", "TXT_Color", "Color"), new ColorChannel(this, document, admin, model), this);
    m_sections->intensity = new ChannelSectionWidget<IntensityChannel>(
        translate("Material", "TXT_Intensity", "Intensity"),
        new IntensityChannel(this, document, admin, 10000.0, DoublePresetsWidget::Presets{}), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sections->color);
    layout->addWidget(m_sections->intensity);
}

EmissiveMaterialWidget::~EmissiveMaterialWidget() = default;

void EmissiveMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::EmissiveMaterial handle(entity, m_document);
    m_sections->color->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::EmissiveMaterial::Channel::Color)));
    m_sections->intensity->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::EmissiveMaterial::Channel::Intensity)));
}

} // namespace quorin::dusk
