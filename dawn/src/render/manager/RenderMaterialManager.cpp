/*
 * Translates the document's material models into kit materials and into the real-time world's
 * materials. `setup` first has `collectTextures` fill a table of slot numbers and texture images
 * for the entity, then writes colours, values and images into the kit material.
 * `updateArtMaterials` later reads that same table and writes the world materials that belong to
 * the cached kit material. The slot numbers are therefore a contract between `slotSources`,
 * `setup` and `updateArtMaterials`. The tables also keep the textures held, so an entity's table
 * goes after its material.
 */
#include "render/manager/RenderMaterialManager.h"

#include "document/EntityEnums.h"
#include "document/Material.h"
#include "document/TextureSettings.h"
#include "document/components/KindMarkers.h"
#include "document/components/MaterialComponents.h"
#include "render/zavovi/REDhelpers.h"
#include "render/zavovi/World.h"

#include "ART/IMaterial.h"
#include "RED/IResourceManager.h"
#include "RED/LayerSet.h"

#include <array>
#include <utility>

namespace quorin::dawn {

namespace {

using namespace documentMaterials;

// One texture slot of a model: the texture entity and whether it holds colours.
struct SlotSource {
    // The key in the entity's `TextureSlots`; its meaning depends on the model, so 1 is
    // transmission for Realistic but roughness for PbrMetallic.
    int slot;
    // The null entity when the channel has no texture.
    entt::entity texture;
    // Handed on to the texture manager with the request; false for bumps and scalar channels.
    bool color;
};

// Lists the texture slots of a model. The entity must carry the component of that model, because
// `registry.get` does not check for it. Models without textures, such as Overlay, give an empty
// list.
std::vector<SlotSource> slotSources(const Registry& registry, entt::entity entity, MaterialModel model) {
    switch (model) {
    case MaterialModel::Realistic: {
        const auto& m = registry.get<Realistic>(entity);
        return {{0, m.diffuse.texture.entity, true},      {1, m.transmission.texture.entity, false},
                {2, m.reflectance.texture.entity, false}, {3, m.ior.texture.entity, false},
                {4, m.glossiness.texture.entity, false},  {5, m.bump.entity, false}};
    }
    case MaterialModel::PbrMetallic: {
        const auto& m = registry.get<PbrMetallic>(entity);
        return {{0, m.albedo.texture.entity, true},
                {1, m.roughness.texture.entity, false},
                {2, m.metalness.texture.entity, false},
                {3, m.ao.texture.entity, false},
                {4, m.bump.entity, false}};
    }
    case MaterialModel::Emissive:
        return {{0, registry.get<Emissive>(entity).color.texture.entity, true}};
    case MaterialModel::Water:
        // The only Water slot is number 3, not 0; `setup` and `updateArtMaterials` read it under
        // that number, so all three must change together.
        return {{3, registry.get<Water>(entity).bump.entity, false}};
    default:
        return {};
    }
}

RED::Color linear(const glm::vec3& color) {
    return zavovi::toLinearColor(zavovi::toColor(color));
}

RED::Color grey(double value) {
    return RED::Color(value);
}

// Null both for a slot the model does not have and for one without a texture, so callers can pass
// the answer straight on as "no image".
RED::Object* slotImage(const TextureSlots& slots, int slot) {
    const auto found = slots.find(slot);
    return found == slots.end() ? nullptr : found->second.get();
}

RED::Matrix textureMatrixOf(const Document& document, entt::entity entity) {
    return zavovi::textureMatrix(textureOffset(document, entity), textureRotation(document, entity),
                                 textureScale(document, entity));
}

// Sets a world material's texture of a channel when it differs from the one it holds, then
// the channel's wrap flags.
void setArtTexture(ART::IMaterial& material, ART::MATERIAL_CHANNEL channel, RED::Object* image,
                   const glm::bvec2& wrap) {
    if (material.GetTexture(channel) != image) {
        ZAVOVI_VERIFY(material.SetTexture(channel, image));
    }
    // Written even when the image is unchanged, because the wrap flags can change on their own.
    ZAVOVI_VERIFY(material.SetTextureWrap(channel, wrap.x, wrap.y));
}

} // namespace

// The texture manager is kept by address and asked again at each `setup`, so it must outlive the
// use of this manager.
RenderMaterialManager::RenderMaterialManager(Document& document, RenderTextureManager& textures)
    : BaseRenderMaterialManager(document), m_textures(&textures) {
    m_slots.max_load_factor(1.0f);
    m_slots.rehash(8);
}

// The explicit clear is needed because C++ destroys a derived class's members before its base:
// left alone, `m_slots` would go before the cached materials.
RenderMaterialManager::~RenderMaterialManager() {
    // The materials go before the textures they hold.
    BaseRenderMaterialManager::clear();
    m_slots.clear();
}

// `prune` comes through here too, so an unused material gives up its hold on its textures along
// with its cache entry.
void RenderMaterialManager::remove(entt::entity entity) {
    BaseRenderMaterialManager::remove(entity);
    m_slots.erase(entity);
}

void RenderMaterialManager::clear() {
    BaseRenderMaterialManager::clear();
    m_slots.clear();
}

// Works without an entity or textures, so the fallback gets no table in `m_slots`.
void RenderMaterialManager::setupDefault(RED::IMaterial& ptr) {
    ZAVOVI_VERIFY(ptr.SetupGenericDiffuseMaterial(true, RED::Color::MAGENTA, nullptr, RED::Matrix::IDENTITY,
                                                  RED::MESH_CHANNEL::MCL_TEX0, &RED::LayerSet::ALL_LAYERS,
                                                  nullptr, zavovi::ResourceManager::instance(),
                                                  zavovi::ResourceManager::state()));
}

// Rebuilds the entity's table in place and returns a reference into `m_slots`, good until the
// entity is removed or the tables are cleared. An entry is made even for a model without textures.
TextureSlots& RenderMaterialManager::collectTextures(entt::entity entity) {
    TextureSlots& slots = m_slots[entity];
    // Drops slots of an earlier model: after a change from Realistic to Water only slot 3 is left,
    // not 0 to 5.
    slots.clear();
    const MaterialModel model = materialModel(document(), entity);
    for (const SlotSource& source : slotSources(document().registry(), entity, model)) {
        // Each slot of the model gets a key, with a null image when no texture is assigned.
        slots[source.slot] = nullptr;
        if (source.texture != entt::null) {
            slots[source.slot] = m_textures->texture(source.texture, source.color);
        }
    }
    return slots;
}

// The textures are collected before the model is looked at, so the table is fresh even when the
// answer is false. The entity must be a live material, as `create` checks beforehand.
bool RenderMaterialManager::setup(RED::IMaterial& material, entt::entity entity) {
    const TextureSlots& slots = collectTextures(entity);
    const Registry& registry = document().registry();
    const auto slot = [&slots](int index) {
        return slotImage(slots, index);
    };
    switch (materialModel(document(), entity)) {
    case MaterialModel::Realistic: {
        const auto& m = registry.get<Realistic>(entity);
        zavovi::RealisticMaterialSetup setup;
        setup.matrix = textureMatrixOf(document(), entity);
        setup.diffuse = linear(m.diffuse.color);
        setup.diffuseTexture = slot(0);
        // The set-up takes a colour here, so the single value is spread over the channels as a
        // grey.
        setup.reflection = grey(m.reflectance.value);
        setup.reflectionTexture = slot(2);
        setup.glossiness = m.glossiness.value;
        setup.glossinessTexture = slot(4);
        setup.ior = static_cast<float>(m.ior.value);
        setup.iorTexture = slot(3);
        setup.transmission = grey(m.transmission.value);
        setup.transmissionTexture = slot(1);
        setup.bumpTexture = slot(5);
        zavovi::setupRealisticMaterial(&material, setup);
        return true;
    }
    // Uses the same kit set-up as Realistic: metalness goes in as a grey reflection, so 0.8
    // becomes a reflection of 0.8, and transmission is black. Slots 1 and 2 are roughness and
    // metalness here.
    case MaterialModel::PbrMetallic: {
        const auto& m = registry.get<PbrMetallic>(entity);
        zavovi::RealisticMaterialSetup setup;
        setup.matrix = textureMatrixOf(document(), entity);
        setup.diffuse = linear(m.albedo.color);
        setup.diffuseTexture = slot(0);
        setup.reflection = grey(m.metalness.value);
        setup.reflectionTexture = slot(2);
        // The roughness goes to the glossiness argument as it is.
        setup.glossiness = m.roughness.value;
        setup.glossinessTexture = slot(1);
        setup.ior = 0.0;
        setup.transmission = RED::Color::BLACK;
        setup.bumpTexture = slot(4);
        zavovi::setupRealisticMaterial(&material, setup);
        return true;
    }
    // Only the colour and its texture reach the kit material, as diffuse; the intensity is written
    // by `updateArtMaterials` alone.
    case MaterialModel::Emissive: {
        const auto& m = registry.get<Emissive>(entity);
        zavovi::RealisticMaterialSetup setup;
        setup.matrix = textureMatrixOf(document(), entity);
        setup.diffuse = linear(m.color.color);
        setup.diffuseTexture = slot(0);
        setup.reflection = RED::Color::BLACK;
        setup.glossiness = 0.0;
        setup.ior = 0.0;
        setup.transmission = RED::Color::BLACK;
        zavovi::setupRealisticMaterial(&material, setup);
        return true;
    }
    // Has no colour texture; the look comes from colour, index of refraction and transmittance,
    // with slot 3 as the bump.
    case MaterialModel::Water: {
        const auto& m = registry.get<Water>(entity);
        zavovi::RealisticMaterialSetup setup;
        setup.matrix = RED::Matrix::IDENTITY;
        setup.diffuse = linear(m.color);
        setup.reflection = RED::Color(0.0);
        setup.glossiness = 0.0;
        setup.ior = static_cast<float>(m.ior);
        setup.transmission = grey(m.transmittance);
        setup.bumpTexture = slot(3);
        zavovi::setupRealisticMaterial(&material, setup);
        return true;
    }
    case MaterialModel::Overlay: {
        const auto& m = registry.get<OverlayMaterialComponent>(entity);
        zavovi::GenericMaterialSetup setup;
        setup.matrix = RED::Matrix::IDENTITY;
        setup.emissiveColor = RED::Color::BLACK;
        setup.emissiveIntensity = 1.0;
        setup.ambientColor = linear(m.color);
        setup.diffuseColor = linear(m.color);
        // Opacity is the complement of transparency, channel by channel: (0.25, 0, 1) gives (0.75,
        // 1, 0).
        setup.opacityColor =
            RED::Color(1.0 - m.transparency.r, 1.0 - m.transparency.g, 1.0 - m.transparency.b);
        zavovi::setupGenericMaterial(&material, setup);
        return true;
    }
    default:
        return false;
    }
}

// Writes the entity's current values into the world materials of `geometry` and returns the
// indices it met. Images come from the table of the last `setup`, not from the document, so a
// newly assigned texture shows only once the slots have been collected again.
std::vector<std::uint32_t> RenderMaterialManager::updateArtMaterials(entt::entity entity,
                                                                     RED::ObjectRef geometry) {
    std::vector<std::uint32_t> touched;
    Pointer* material = cached(entity);
    if (material == nullptr || !isLiveEntity<MaterialComponent>(document(), entity)) {
        return touched;
    }
    const MaterialModel model = materialModel(document(), entity);
    // These four models have a case in the switch below; for others the list stays empty.
    if (model != MaterialModel::Realistic && model != MaterialModel::PbrMetallic &&
        model != MaterialModel::Emissive && model != MaterialModel::Water) {
        return touched;
    }
    // Stands in when the entity has no table. It lives as long as the program, so the reference
    // bound to it stays valid, and each lookup in it gives null.
    static const TextureSlots noSlots;
    const TextureSlots* held = textureSlots(entity);
    const TextureSlots& slots = held != nullptr ? *held : noSlots;
    const auto slot = [&slots](int index) {
        return slotImage(slots, index);
    };
    const glm::bvec2 wrap = textureWrap(document(), entity);
    const RED::Matrix matrix = textureMatrixOf(document(), entity);
    const Registry& registry = document().registry();

    for (const auto& [index, object] : zavovi::World::materialsOf(geometry, *material)) {
        auto* art = object != nullptr ? object->As<ART::IMaterial>() : nullptr;
        // Noted before the type check, so an index whose object is not a world material is still
        // reported.
        touched.push_back(static_cast<std::uint32_t>(index));
        if (art == nullptr) {
            continue;
        }
        switch (model) {
        case MaterialModel::Realistic: {
            const auto& m = registry.get<Realistic>(entity);
            // The kind is written on each pass, so a material whose model has changed switches
            // kind along with its values.
            ZAVOVI_VERIFY(art->SetKind(ART::MK_REALISTIC));
            ZAVOVI_VERIFY(art->SetTextureMatrix(matrix));
            ZAVOVI_VERIFY(art->SetColor(linear(m.diffuse.color)));
            setArtTexture(*art, ART::MC_COLOR, slot(0), wrap);
            ZAVOVI_VERIFY(art->SetValue(ART::MC_TRANSMISSION, m.transmission.value));
            setArtTexture(*art, ART::MC_TRANSMISSION, slot(1), wrap);
            ZAVOVI_VERIFY(art->SetValue(ART::MC_REFLECTANCE, m.reflectance.value));
            setArtTexture(*art, ART::MC_REFLECTANCE, slot(2), wrap);
            ZAVOVI_VERIFY(art->SetValue(ART::MC_IOR, m.ior.value));
            setArtTexture(*art, ART::MC_IOR, slot(3), wrap);
            ZAVOVI_VERIFY(art->SetValue(ART::MC_GLOSSINESS, m.glossiness.value));
            setArtTexture(*art, ART::MC_GLOSSINESS, slot(4), wrap);
            setArtTexture(*art, ART::MC_BUMP, slot(5), wrap);
            break;
        }
        case MaterialModel::Emissive: {
            const auto& m = registry.get<Emissive>(entity);
            ZAVOVI_VERIFY(art->SetKind(ART::MK_EMISSIVE));
            ZAVOVI_VERIFY(art->SetTextureMatrix(matrix));
            ZAVOVI_VERIFY(art->SetColor(linear(m.color.color)));
            // The world material has a channel of its own for the intensity, so the colour is not
            // scaled by it.
            ZAVOVI_VERIFY(art->SetValue(ART::MC_EMISSIVE_INTENSITY, m.intensity));
            setArtTexture(*art, ART::MC_COLOR, slot(0), wrap);
            break;
        }
        case MaterialModel::PbrMetallic: {
            const auto& m = registry.get<PbrMetallic>(entity);
            ZAVOVI_VERIFY(art->SetKind(ART::MK_PBR));
            ZAVOVI_VERIFY(art->SetTextureMatrix(matrix));
            ZAVOVI_VERIFY(art->SetColor(linear(m.albedo.color)));
            setArtTexture(*art, ART::MC_COLOR, slot(0), wrap);
            // Roughness has its own channel here, unlike in `setup`, where it takes the place of
            // glossiness.
            ZAVOVI_VERIFY(art->SetValue(ART::MC_ROUGHNESS, m.roughness.value));
            setArtTexture(*art, ART::MC_ROUGHNESS, slot(1), wrap);
            ZAVOVI_VERIFY(art->SetValue(ART::MC_METALNESS, m.metalness.value));
            setArtTexture(*art, ART::MC_METALNESS, slot(2), wrap);
            setArtTexture(*art, ART::MC_BUMP, slot(4), wrap);
            break;
        }
        case MaterialModel::Water: {
            const auto& m = registry.get<Water>(entity);
            ZAVOVI_VERIFY(art->SetKind(ART::MK_WATER));
            ZAVOVI_VERIFY(art->SetTextureMatrix(matrix));
            ZAVOVI_VERIFY(art->SetColor(linear(m.color)));
            ZAVOVI_VERIFY(art->SetValue(ART::MC_TRANSMITTANCE, m.transmittance));
            ZAVOVI_VERIFY(art->SetValue(ART::MC_IOR, m.ior));
            setArtTexture(*art, ART::MC_BUMP, slot(3), wrap);
            break;
        }
        default:
            break;
        }
    }
    return touched;
}

// The pointer leads into `m_slots` and dangles once the entity is removed or the manager cleared.
// Null means no slots were collected; a model without textures gives an empty table instead.
const TextureSlots* RenderMaterialManager::textureSlots(entt::entity entity) const {
    const auto found = m_slots.find(entity);
    return found == m_slots.end() ? nullptr : &found->second;
}

} // namespace quorin::dawn
