#include "dusk/inspectors/PbrMetallicMaterialWidget.h"

#include "dusk/app/Translate.h"
#include "dusk/inspectors/MaterialPresets.h"
#include <QVBoxLayout>

namespace quorin::dusk {

PbrMetallicMaterialWidget::PbrMetallicMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                                     AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    m_sections->diffuse =
        new ChannelSectionWidget<DiffuseChannel>(translate("Material", "TXT_Diffuse", "Diffuse"),
                                                 new DiffuseChannel(this, document, admin, model), this);
    m_sections->roughness = new ChannelSectionWidget<RoughnessChannel>(
        translate("Material", "TXT_Roughness", "Roughness"),
        new RoughnessChannel(this, document, admin, model, true, amountPresets()), this);
    m_sections->metalness = new ChannelSectionWidget<MetalnessChannel>(
        translate("Material", "TXT_Metalness", "Metalness"),
        new MetalnessChannel(this, document, admin, model, true, amountPresets()), this);
    m_sections->bump = new ChannelSectionWidget<BumpChannel>(
        translate("Material", "TXT_Bump", "Bump"), new BumpChannel(this, document, admin, model), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sections->diffuse);
    layout->addWidget(m_sections->roughness);
    layout->addWidget(m_sections->metalness);
    layout->addWidget(m_sections->bump);
}

PbrMetallicMaterialWidget::~PbrMetallicMaterialWidget() = default;

void PbrMetallicMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::PbrMetallicMaterial handle(entity, m_document);
    m_sections->diffuse->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::PbrMetallicMaterial::Channel::Diffuse)));
    m_sections->roughness->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::PbrMetallicMaterial::Channel::Roughness)));
    m_sections->metalness->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::PbrMetallicMaterial::Channel::Metalness)));
    m_sections->bump->setMaterial(
        entity, m_admin,
        handle.visibility(static_cast<std::uint32_t>(dawn::PbrMetallicMaterial::Channel::Bump)));
}

} // namespace quorin::dusk
