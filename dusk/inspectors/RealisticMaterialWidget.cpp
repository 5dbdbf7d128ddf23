#include "dusk/inspectors/RealisticMaterialWidget.h"

#include "dusk/app/Translate.h"
#include "dusk/inspectors/MaterialPresets.h"
#include <QVBoxLayout>

namespace quorin::dusk {

RealisticMaterialWidget::RealisticMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                                 AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    m_sections->diffuse =
        new ChannelSectionWidget<DiffuseChannel>(translate("Material", "TXT_Diffuse", "Diffuse"),
                                                 new DiffuseChannel(this, document, admin, model), this);
    m_sections->transmission = new ChannelSectionWidget<TransmissionChannel>(
        translate("Material", "TXT_Transmission", "Transmission"),
        new TransmissionChannel(this, document, admin, model, true, amountPresets()), this);
    m_sections->reflectance = new ChannelSectionWidget<ReflectanceChannel>(
        translate("Material", "TXT_Reflectance", "Reflectance"),
        new ReflectanceChannel(this, document, admin, model, true, amountPresets()), this);
    m_sections->glossiness = new ChannelSectionWidget<GlossinessChannel>(
        translate("Material", "TXT_Glossiness", "Glossiness"),
        new GlossinessChannel(this, document, admin, model, false, DoublePresetsWidget::Presets{}), this);
    m_sections->ior = new ChannelSectionWidget<IorChannel>(
        translate("Material", "TXT_Ior", "Ior"), new IorChannel(this, document, admin, model), this);
    m_sections->bump = new ChannelSectionWidget<BumpChannel>(
        translate("Material", "TXT_Bump", "Bump"), new BumpChannel(this, document, admin, model), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sections->diffuse);
    layout->addWidget(m_sections->transmission);
    layout->addWidget(m_sections->reflectance);
    layout->addWidget(m_sections->glossiness);
    layout->addWidget(m_sections->ior);
    layout->addWidget(m_sections->bump);
}

RealisticMaterialWidget::~RealisticMaterialWidget() = default;

void RealisticMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::RealisticMaterial handle(entity, m_document);
    m_sections->diffuse->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::RealisticMaterial::Channel::Diffuse)));
    m_sections->transmission->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::RealisticMaterial::Channel::Transmission)));
    m_sections->reflectance->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::RealisticMaterial::Channel::Reflectance)));
    m_sections->glossiness->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::RealisticMaterial::Channel::Glossiness)));
    m_sections->ior->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::RealisticMaterial::Channel::Ior)));
    m_sections->bump->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::RealisticMaterial::Channel::Bump)));
}

} // namespace quorin::dusk
