#include "document/Material.h"

#include "asset/AssetLibrary.h"
#include "document/ArchetypeNames.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Links.h"
#include "document/Registry.h"
#include "document/observers/EntityObservers.h"

namespace quorin::dawn {
namespace {

using namespace documentMaterials;

// A texture channel names no texture when its link is null.
bool isSet(const Reference& texture) {
    return texture.entity != entt::null;
}

void appendIfSet(std::vector<entt::entity>& textures, const Reference& texture) {
    if (isSet(texture)) {
        textures.push_back(texture.entity);
    }
}

// The thumbnail of a live texture entity's image, from the asset library; empty for anything
// else.
ThumbnailImpl textureThumbnail(Document& document, entt::entity texture, double transparency) {
    const Registry& registry = registryOf(document);
    if (!registry.valid(texture) || !registry.all_of<TextureComponent, Uri>(texture) ||
        registry.all_of<UndeadComponent>(texture)) {
        return {};
    }
    return document.assetLibrary().textureThumbnail(registry.get<Uri>(texture), transparency);
}

// The picture of a colour channel: its texture's thumbnail when it has one, else a swatch.
ThumbnailImpl channelThumbnail(Document& document, const ColorChannel<Reference>& channel,
                               double transparency) {
    if (isSet(channel.texture)) {
        return textureThumbnail(document, channel.texture.entity, transparency);
    }
    return makeColorThumbnail(channel.color, transparency);
}

bool namesModel(MaterialModel model) {
    switch (model) {
    case MaterialModel::Realistic:
    case MaterialModel::PbrMetallic:
    case MaterialModel::Emissive:
    case MaterialModel::Water:
    case MaterialModel::Overlay:
        return true;
    default:
        return false;
    }
}

// Adds a model's component and its visibility with their defaults and marks the model changed.
template <typename Model, typename Visibility> void addModel(Registry& registry, entt::entity entity) {
    registry.emplace<Model>(entity);
    registry.emplace<Visibility>(entity);
    registry.emplace_or_replace<Changed<Model>>(entity);
}

// The overlay material is the render engine's own: it is never saved.
void addOverlayModel(Registry& registry, entt::entity entity) {
    registry.emplace<Overlay>(entity);
    registry.emplace<SkipSaveComponent>(entity);
    registry.emplace<OverlayMaterialVisibilityComponent>(entity);
    registry.emplace_or_replace<Changed<Overlay>>(entity);
}

void addModelComponents(Registry& registry, entt::entity entity, MaterialModel model) {
    switch (model) {
    case MaterialModel::Realistic:
        return addModel<Realistic, RealisticMaterialVisibilityComponent>(registry, entity);
    case MaterialModel::PbrMetallic:
        return addModel<PbrMetallic, PbrMetallicMaterialVisibilityComponent>(registry, entity);
    case MaterialModel::Emissive:
        return addModel<Emissive, EmissiveMaterialVisibilityComponent>(registry, entity);
    case MaterialModel::Water:
        return addModel<Water, WaterMaterialVisibilityComponent>(registry, entity);
    case MaterialModel::Overlay:
        return addOverlayModel(registry, entity);
    default:
        return;
    }
}

// Leaves the material without a model, with an empty script and default texture settings.
// The channels' texture links must have been released before.
void stripModel(Registry& registry, entt::entity entity) {
    registry.remove<Realistic, PbrMetallic, Emissive, Water, Overlay>(entity);
    registry.remove<RealisticMaterialVisibilityComponent, PbrMetallicMaterialVisibilityComponent,
                    EmissiveMaterialVisibilityComponent, WaterMaterialVisibilityComponent,
                    OverlayMaterialVisibilityComponent>(entity);
    registry.remove<SkipSaveComponent>(entity);
    registry.emplace_or_replace<ScriptComponent>(entity);
    if (registry.all_of<TextureSettingsComponent>(entity)) {
        registry.replace<TextureSettingsComponent>(entity);
    } else {
        registry.emplace<TextureSettingsComponent>(entity);
    }
}

// Calls `visit` with each texture link of the material's current model, channel by channel in
// the model's order. `registry` may be const; the links are then const too.
template <typename AnyRegistry, typename Visit>
void forEachTextureLink(AnyRegistry& registry, entt::entity entity, Visit visit) {
    if (!registry.valid(entity)) {
        return;
    }
    if (auto* material = registry.template try_get<Realistic>(entity)) {
        for (auto* texture : {&material->diffuse.texture, &material->transmission.texture,
                              &material->reflectance.texture, &material->ior.texture,
                              &material->glossiness.texture, &material->bump}) {
            visit(*texture);
        }
    } else if (auto* pbr = registry.template try_get<PbrMetallic>(entity)) {
        for (auto* texture : {&pbr->albedo.texture, &pbr->roughness.texture, &pbr->metalness.texture,
                              &pbr->ao.texture, &pbr->bump}) {
            visit(*texture);
        }
    } else if (auto* emissive = registry.template try_get<Emissive>(entity)) {
        visit(emissive->color.texture);
    } else if (auto* water = registry.template try_get<Water>(entity)) {
        visit(water->bump);
    }
}

} // namespace

entt::entity createMaterial(Document& document, ArchetypeLevel level) {
    Registry& registry = registryOf(document);
    const entt::entity entity = registry.create();
    registry.emplace<Realistic>(entity);
    registry.emplace<RealisticMaterialVisibilityComponent>(entity);
    registry.emplace<MaterialVisibilityComponent>(entity);
    registry.emplace<MaterialComponent>(entity);
    registry.emplace<ScriptComponent>(entity);
    registry.emplace<TextureSettingsComponent>(entity);
    emplaceArchetypeBase(document, entity, makeArchetypeName("Material-"), level);
    return entity;
}

MaterialModel materialModel(const Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    if (!registry.valid(entity)) {
        return MaterialModel::None;
    }
    if (registry.all_of<Realistic>(entity)) {
        return MaterialModel::Realistic;
    }
    if (registry.all_of<PbrMetallic>(entity)) {
        return MaterialModel::PbrMetallic;
    }
    if (registry.all_of<Emissive>(entity)) {
        return MaterialModel::Emissive;
    }
    if (registry.all_of<Water>(entity)) {
        return MaterialModel::Water;
    }
    if (registry.all_of<Overlay>(entity)) {
        return MaterialModel::Overlay;
    }
    return MaterialModel::None;
}

// A value that names no model is refused before anything is removed: stripping the material
// first would lose its channels with no model to show and no edit to undo.
bool setMaterialModel(Document& document, entt::entity entity, MaterialModel model) {
    Registry& registry = registryOf(document);
    if (!registry.valid(entity) || !registry.all_of<MaterialComponent>(entity)) {
        return false;
    }
    if (model == materialModel(document, entity) || !namesModel(model)) {
        return false;
    }
    releaseMaterialTextures(document, entity);
    stripModel(registry, entity);
    addModelComponents(registry, entity, model);
    document.notify<MaterialObserver>(&MaterialObserver::modelChanged, entity, model);
    return true;
}

std::vector<entt::entity> materialTextures(const Document& document, entt::entity entity) {
    std::vector<entt::entity> textures;
    forEachTextureLink(registryOf(document), entity, [&](const Reference& texture) { appendIfSet(textures, texture); });
    return textures;
}

void releaseMaterialTextures(Document& document, entt::entity entity) {
    forEachTextureLink(registryOf(document), entity, [&](Reference& texture) {
        if (isSet(texture)) {
            relink(texture.entity, document, entt::null);
        }
    });
}

// The links are put back as null and linked again, so that a texture destroyed meanwhile leaves
// a null link instead of an id that names nothing.
void claimMaterialTextures(Document& document, entt::entity entity) {
    forEachTextureLink(registryOf(document), entity, [&](Reference& texture) {
        const entt::entity target = texture.entity;
        texture.entity = entt::null;
        relink(texture.entity, document, target);
    });
}

ThumbnailImpl makeMaterialThumbnail(Document& document, entt::entity entity) {
    const Registry& registry = registryOf(document);
    switch (materialModel(document, entity)) {
    case MaterialModel::Realistic: {
        const auto& material = registry.get<Realistic>(entity);
        // A transmission texture varies over the surface: the swatch shows it half transparent.
        const double transparency = isSet(material.transmission.texture) ? 0.5 : material.transmission.value;
        return channelThumbnail(document, material.diffuse, transparency);
    }
    case MaterialModel::PbrMetallic:
        return channelThumbnail(document, registry.get<PbrMetallic>(entity).albedo, 0.0);
    case MaterialModel::Emissive:
        return makeColorThumbnail(registry.get<Emissive>(entity).color.color, 0.0);
    case MaterialModel::Water: {
        const auto& material = registry.get<Water>(entity);
        return makeColorThumbnail(material.color, material.transmittance);
    }
    default:
        return {};
    }
}

void clearMaterialChanged(Document& document, entt::entity entity) {
    Registry& registry = registryOf(document);
    if (!registry.valid(entity)) {
        return;
    }
    registry.remove<Changed<Realistic>, Changed<PbrMetallic>, Changed<Emissive>, Changed<Water>,
                    Changed<Overlay>, Changed<TextureSettingsComponent>>(entity);
}

} // namespace quorin::dawn
