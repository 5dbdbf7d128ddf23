/*
 * Stacks a colour section and an intensity section in one column and points both at the same
 * material. The constructor builds the sections once; setMaterial then only hands them another
 * entity, so it can be called for each new selection.
 */
#include "dusk/inspectors/EmissiveMaterialWidget.h"

#include "dusk/core/Translate.h"

namespace quorin::dusk {

EmissiveMaterialWidget::EmissiveMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                               AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    auto* column = createChannelColumn(this);
    m_sections->color = addChannelSection<ColorChannel>(column, translate("Material", "TXT_Color", "Color"),
                                                        document, admin, model);
    m_sections->intensity =
        addChannelSection<IntensityChannel>(column, translate("Material", "TXT_Intensity", "Intensity"),
                                            document, admin, 10000.0, DoublePresetsWidget::Presets{});
}

EmissiveMaterialWidget::~EmissiveMaterialWidget() = default;

void EmissiveMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    // The enabled state is set before this check, so a null entity still greys the widget out. On
    // an early return the sections keep the material they were last given.
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    const dawn::EmissiveMaterial handle(entity, m_document);
    m_sections->color->setMaterial(entity, m_admin, handle);
    m_sections->intensity->setMaterial(entity, m_admin, handle);
}

} // namespace quorin::dusk
