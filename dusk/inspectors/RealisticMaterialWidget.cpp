/*
 * Builds a column with one section per channel of a realistic material and points the sections at
 * a material on request. The constructor creates the sections once and keeps their pointers in a
 * shared struct; setMaterial later hands the same handle, entity and admin flag to each. The
 * widget writes nothing to the document itself.
 */
#include "dusk/inspectors/RealisticMaterialWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/MaterialPresets.h"

namespace quorin::dusk {

RealisticMaterialWidget::RealisticMaterialWidget(dawn::Document* document, QWidget* parent, bool admin,
                                                 AssetManagerModel* model)
    : QWidget(parent), m_sections(std::make_unique<Sections>()), m_document(document), m_admin(admin) {
    // The sections are created in the order in which they stand in the column, so moving a call
    // moves its section.
    auto* column = createChannelColumn(this);
    m_sections->diffuse = addChannelSection<DiffuseChannel>(
        column, translate("Material", "TXT_Diffuse", "Diffuse"), document, admin, model);
    m_sections->transmission = addChannelSection<TransmissionChannel>(
        column, translate("Material", "TXT_Transmission", "Transmission"), document, admin, model, true,
        amountPresets());
    m_sections->reflectance =
        addChannelSection<ReflectanceChannel>(column, translate("Material", "TXT_Reflectance", "Reflectance"),
                                              document, admin, model, true, amountPresets());
    // Glossiness passes an empty preset list where transmission and reflectance pass the amount
    // presets.
    m_sections->glossiness =
        addChannelSection<GlossinessChannel>(column, translate("Material", "TXT_Glossiness", "Glossiness"),
                                             document, admin, model, false, DoublePresetsWidget::Presets{});
    m_sections->ior = addChannelSection<IorChannel>(column, translate("Material", "TXT_Ior", "IOR"), document,
                                                    admin, model);
    m_sections->bump = addChannelSection<BumpChannel>(column, translate("Material", "TXT_Bump", "Bump"),
                                                      document, admin, model);
}

// The unique_ptr frees only the struct of pointers, not the section widgets they point to.
RealisticMaterialWidget::~RealisticMaterialWidget() = default;

// A null entity disables the whole column. An entity that is not a material returns before any
// section is touched, so the sections keep what they last showed.
void RealisticMaterialWidget::setMaterial(entt::entity entity) {
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(dawn::Archetype::Type::Material, entity)) {
        return;
    }
    // One handle serves the six calls; a channel added to Sections needs its own call here, or it
    // would stay on the earlier material.
    const dawn::RealisticMaterial handle(entity, m_document);
    m_sections->diffuse->setMaterial(entity, m_admin, handle);
    m_sections->transmission->setMaterial(entity, m_admin, handle);
    m_sections->reflectance->setMaterial(entity, m_admin, handle);
    m_sections->glossiness->setMaterial(entity, m_admin, handle);
    m_sections->ior->setMaterial(entity, m_admin, handle);
    m_sections->bump->setMaterial(entity, m_admin, handle);
}

} // namespace quorin::dusk
