/*
 * Reduces a document material to two flat colours, a main colour and a transparency, and writes
 * them into a kit material. The full set-up and the refresh start from the same lookup, so they
 * accept the same material models. The set-up rebuilds the whole generic material and works out
 * the opacity here, while the refresh only edits properties of a material that has already been
 * set up and leaves that step to the kit helper.
 */
#include "render/manager/RenderWireframeMaterialManager.h"

#include "document/Document.h"
#include "document/EntityEnums.h"
#include "document/Material.h"
#include "document/Registry.h"
#include "document/components/MaterialComponents.h"
#include "render/zavovi/REDhelpers.h"

#include <array>
#include <optional>

namespace quorin::dawn {

namespace {

// The colour A and transparency B a wireframe shows for a material; none for an unknown model.
std::optional<std::array<RED::Color, 2>> wireframeColors(const Document& document, entt::entity entity) {
    const Registry& registry = document.registry();
    RED::Color color(1.0, 1.0, 1.0, 1.0);
    RED::Color transparency(0.0, 0.0, 0.0, 1.0);
    // The model decides which component is read, so the entity must carry the component that
    // belongs to its model. Models that assign no transparency keep the black default, which comes
    // out as fully opaque.
    switch (materialModel(document, entity)) {
    case MaterialModel::Realistic: {
        const auto& m = registry.get<RealisticMaterialComponent<Reference>>(entity);
        color = zavovi::toColor(m.diffuse.color);
        transparency = RED::Color(m.transmission.value);
        break;
    }
    case MaterialModel::PbrMetallic:
        color = zavovi::toColor(registry.get<PbrMetallicMaterialComponent<Reference>>(entity).albedo.color);
        break;
    case MaterialModel::Emissive:
        color = zavovi::toColor(registry.get<EmissiveMaterialComponent<Reference>>(entity).color.color);
        break;
    case MaterialModel::Water:
        color = zavovi::toColor(registry.get<WaterMaterialComponent<Reference>>(entity).color);
        break;
    case MaterialModel::Overlay: {
        const auto& m = registry.get<OverlayMaterialComponent>(entity);
        color = zavovi::toColor(m.color);
        transparency = zavovi::toColor(m.transparency);
        break;
    }
    default:
        return std::nullopt;
    }
    return std::array<RED::Color, 2>{color, transparency};
}

// Works channel by channel: a transparency of (0.25, 0.5, 1) gives an opacity of (0.75, 0.5, 0).
// The alpha of the input is ignored.
RED::Color opacityOf(const RED::Color& transparency) {
    return RED::Color(1.0 - transparency.R, 1.0 - transparency.G, 1.0 - transparency.B, 1.0);
}

} // namespace

void RenderWireframeMaterialManager::setupDefault(RED::IMaterial& material) {
    zavovi::GenericMaterialSetup setup;
    setup.matrix = RED::Matrix::IDENTITY;
    setup.emissiveColor = RED::Color::BLACK;
    setup.emissiveIntensity = 0.0;
    setup.ambientColor = RED::Color::BLACK;
    setup.diffuseColor = RED::Color::BLACK;
    setup.opacityColor = RED::Color::WHITE;
    zavovi::setupGenericMaterial(&material, setup);
}

bool RenderWireframeMaterialManager::setup(RED::IMaterial& material, entt::entity entity) {
    const auto colors = wireframeColors(document(), entity);
    if (!colors) {
        return false;
    }
    zavovi::GenericMaterialSetup setup;
    setup.matrix = RED::Matrix::IDENTITY;
    setup.emissiveColor = RED::Color::BLACK;
    setup.emissiveIntensity = 0.0;
    setup.ambientColor = (*colors)[0];
    setup.diffuseColor = (*colors)[0];
    setup.opacityColor = opacityOf((*colors)[1]);
    zavovi::setupGenericMaterial(&material, setup);
    return true;
}

bool RenderWireframeMaterialManager::refresh(RED::IMaterial& material, entt::entity entity) {
    const auto colors = wireframeColors(document(), entity);
    if (!colors) {
        return false;
    }
    // Slot 0 writes the diffuse and ambient colours, slot 1 the opacity. The raw transparency is
    // passed because updateGenericMaterial inverts it itself; applying opacityOf first would
    // invert it twice.
    zavovi::updateGenericMaterial(&material, 0, *colors);
    zavovi::updateGenericMaterial(&material, 1, *colors);
    return true;
}

} // namespace quorin::dawn
