/*
 * Implements the shading models behind a material asset: storing their channels, listing and
 * remapping their textures, and exchanging values with a material entity. One class template
 * serves four models, and overloads of writeChannels, readChannels, textureSlots and channelSlots
 * tell it which channels each has. channelSlots lays a model out as a list whose positions are the
 * channel numbers the document uses, so the same loops fill or read any of the four. The overlay
 * model instead swaps whole components with the registry.
 */
#include "asset/asset/MaterialModelAsset.h"

#include "asset/AssetEncodings.h"
#include "asset/AssetEntities.h"
#include "document/Archetypes.h"
#include "document/Document.h"
#include "document/Edits.h"
#include "document/MaterialChannelEdits.h"
#include "document/Registry.h"
#include "document/components/Components.h"
#include "io/snapshot/MaterialRecords.h"

namespace quorin::dawn {
namespace {

// The order is the stored form, and the matching readChannels must follow it step by step. Bump
// has no value of its own, so only its texture reference is written.
void writeChannels(OutputArchive& out, const RealisticMaterialComponent<Uri>& m) {
    writeAssetColorChannel(out, m.diffuse);
    writeAssetScalarChannel(out, m.transmission);
    writeAssetScalarChannel(out, m.reflectance);
    writeAssetScalarChannel(out, m.ior);
    writeAssetScalarChannel(out, m.glossiness);
    writeAssetTextureReference(out, m.bump);
}

void readChannels(InputArchive& in, RealisticMaterialComponent<Uri>& m) {
    readAssetColorChannel(in, m.diffuse);
    readAssetScalarChannel(in, m.transmission);
    readAssetScalarChannel(in, m.reflectance);
    readAssetScalarChannel(in, m.ior);
    readAssetScalarChannel(in, m.glossiness);
    readAssetTextureReference(in, m.bump);
}

// The pointers lead into `m`, so writing through them changes the channels, which is how remap
// works. A texture left out here would be neither reported as a dependency nor remapped.
std::vector<Uri*> textureSlots(RealisticMaterialComponent<Uri>& m) {
    return {&m.diffuse.texture, &m.transmission.texture, &m.reflectance.texture,
            &m.ior.texture,     &m.glossiness.texture,   &m.bump};
}

// Same scheme as the realistic model: one colour channel, then the scalar channels, then the bare
// bump texture.
void writeChannels(OutputArchive& out, const PbrMetallicMaterialComponent<Uri>& m) {
    writeAssetColorChannel(out, m.albedo);
    writeAssetScalarChannel(out, m.roughness);
    writeAssetScalarChannel(out, m.metalness);
    writeAssetScalarChannel(out, m.ao);
    writeAssetTextureReference(out, m.bump);
}

void readChannels(InputArchive& in, PbrMetallicMaterialComponent<Uri>& m) {
    readAssetColorChannel(in, m.albedo);
    readAssetScalarChannel(in, m.roughness);
    readAssetScalarChannel(in, m.metalness);
    readAssetScalarChannel(in, m.ao);
    readAssetTextureReference(in, m.bump);
}

std::vector<Uri*> textureSlots(PbrMetallicMaterialComponent<Uri>& m) {
    return {&m.albedo.texture, &m.roughness.texture, &m.metalness.texture, &m.ao.texture, &m.bump};
}

// Intensity takes no texture, so it is stored as a plain number instead of a scalar channel.
void writeChannels(OutputArchive& out, const EmissiveMaterialComponent<Uri>& m) {
    writeAssetColorChannel(out, m.color);
    writeVersionedDouble(out, m.intensity);
}

void readChannels(InputArchive& in, EmissiveMaterialComponent<Uri>& m) {
    readAssetColorChannel(in, m.color);
    readVersionedDouble(in, m.intensity);
}

std::vector<Uri*> textureSlots(EmissiveMaterialComponent<Uri>& m) {
    return {&m.color.texture};
}

// Colour, transmittance and IOR are plain values here; only bump refers to a texture, which is why
// textureSlots for water has a single entry.
void writeChannels(OutputArchive& out, const WaterMaterialComponent<Uri>& m) {
    writeVersionedVec3(out, m.color);
    writeVersionedDouble(out, m.transmittance);
    writeVersionedDouble(out, m.ior);
    writeAssetTextureReference(out, m.bump);
}

void readChannels(InputArchive& in, WaterMaterialComponent<Uri>& m) {
    readVersionedVec3(in, m.color);
    readVersionedDouble(in, m.transmittance);
    readVersionedDouble(in, m.ior);
    readAssetTextureReference(in, m.bump);
}

std::vector<Uri*> textureSlots(WaterMaterialComponent<Uri>& m) {
    return {&m.bump};
}

// One channel of a model as the material entity numbers it: what it holds (a colour, a number,
// a texture, each optional) and its visibility.
struct ChannelSlots {
    // All four pointers lead into a component and a visibility record that must outlive the slots.
    // The first three are null where the channel has no such part; `visibility` must be set in
    // every entry, since the loops below use it without a test.
    glm::vec3* color = nullptr;
    double* value = nullptr;
    Uri* texture = nullptr;
    MaterialVisibility* visibility = nullptr;
};

// The position in the list is the channel number, so reordering entries would send values to the
// wrong channel. Number 3 is the IOR, with a value and a texture; number 5 is bump, with a texture
// only.
std::vector<ChannelSlots> channelSlots(RealisticMaterialComponent<Uri>& m, RealisticMaterialVisibilityComponent& v) {
    return {{&m.diffuse.color, nullptr, &m.diffuse.texture, &v.diffuse},
            {nullptr, &m.transmission.value, &m.transmission.texture, &v.transmission},
            {nullptr, &m.reflectance.value, &m.reflectance.texture, &v.reflectance},
            {nullptr, &m.ior.value, &m.ior.texture, &v.ior},
            {nullptr, &m.glossiness.value, &m.glossiness.texture, &v.glossiness},
            {nullptr, nullptr, &m.bump, &v.bump}};
}

// Channel numbers mean something only together with a model: 3 is ambient occlusion `ao` here, but
// the IOR in the realistic model.
std::vector<ChannelSlots> channelSlots(PbrMetallicMaterialComponent<Uri>& m,
                                       PbrMetallicMaterialVisibilityComponent& v) {
    return {{&m.albedo.color, nullptr, &m.albedo.texture, &v.albedo},
            {nullptr, &m.roughness.value, &m.roughness.texture, &v.roughness},
            {nullptr, &m.metalness.value, &m.metalness.texture, &v.metalness},
            {nullptr, &m.ao.value, &m.ao.texture, &v.ao},
            {nullptr, nullptr, &m.bump, &v.bump}};
}

// Channel 0 has a colour and a texture, channel 1 just the intensity.
std::vector<ChannelSlots> channelSlots(EmissiveMaterialComponent<Uri>& m, EmissiveMaterialVisibilityComponent& v) {
    return {{&m.color.color, nullptr, &m.color.texture, &v.color}, {nullptr, &m.intensity, nullptr, &v.intensity}};
}

// Channels 0 to 2 have no texture slot, so populating and reading leave textures alone for them.
std::vector<ChannelSlots> channelSlots(WaterMaterialComponent<Uri>& m, WaterMaterialVisibilityComponent& v) {
    return {{&m.color, nullptr, nullptr, &v.color},
            {nullptr, &m.transmittance, nullptr, &v.transmittance},
            {nullptr, &m.ior, nullptr, &v.ior},
            {nullptr, nullptr, &m.bump, &v.bump}};
}

// The address of the texture entity a channel shows; empty for none.
Uri channelTextureUri(const Document& document, entt::entity material, MaterialModel model, std::uint32_t channel) {
    const entt::entity texture = materialChannelTexture(document, material, model, channel);
    const Registry& registry = document.registry();
    // A null or no longer valid entity must be ruled out before its components are asked for. A
    // texture entity without an address counts as no texture.
    if (texture == entt::null || !registry.valid(texture) || !registry.all_of<Uri>(texture)) {
        return Uri();
    }
    return archetypeUri(document, texture);
}

// Brings one channel's texture in line with `uri` with as few edits as possible: an empty address
// clears the channel, an address already shown changes nothing, and any other is looked up or
// created and then assigned.
void populateTexture(Document& document, entt::entity material, MaterialModel model, std::uint32_t channel,
                     const Uri& uri, ArchetypeLevel level) {
    if (!uri.isValid()) {
        // Clearing is skipped when the channel has no texture, so no edit is made for nothing.
        if (materialChannelTexture(document, material, model, channel) != entt::null) {
            static_cast<void>(editMaterialChannelTexture(document, material, model, channel, entt::null));
        }
        return;
    }
    // The comparison is by address alone, so a texture entity already in place is kept whatever
    // level it is at.
    if (channelTextureUri(document, material, model, channel) == uri) {
        return;
    }
    const entt::entity texture = ensureAssetEntity(document, uri, level);
    static_cast<void>(editMaterialChannelTexture(document, material, model, channel, texture));
}

// Sets the model first, since the channel edits after it address the channels of that model. The
// edits then run by kind, not channel by channel: for the realistic model the colour of 0 and the
// values of 1 to 4, then the textures of 0 to 5, then the visibility of 0 to 5.
void populateChannels(Document& document, entt::entity material, MaterialModel model,
                      const std::vector<ChannelSlots>& slots, ArchetypeLevel level) {
    static_cast<void>(editMaterialModel(document, material, model));
    for (std::uint32_t channel = 0; channel < slots.size(); ++channel) {
        if (slots[channel].color != nullptr) {
            static_cast<void>(editMaterialChannelColor(document, material, model, channel, *slots[channel].color));
        }
        if (slots[channel].value != nullptr) {
            static_cast<void>(editMaterialChannelValue(document, material, model, channel, *slots[channel].value));
        }
    }
    for (std::uint32_t channel = 0; channel < slots.size(); ++channel) {
        if (slots[channel].texture != nullptr) {
            populateTexture(document, material, model, channel, *slots[channel].texture, level);
        }
    }
    for (std::uint32_t channel = 0; channel < slots.size(); ++channel) {
        static_cast<void>(
            editMaterialChannelVisibility(document, material, model, channel, *slots[channel].visibility));
    }
}

// The reverse of populateChannels, writing the entity's state through the slots into the asset. A
// channel without a texture sets the address to empty, so an old address does not survive.
void readChannels(const Document& document, entt::entity material, MaterialModel model,
                  const std::vector<ChannelSlots>& slots) {
    for (std::uint32_t channel = 0; channel < slots.size(); ++channel) {
        const ChannelSlots& slot = slots[channel];
        if (slot.color != nullptr) {
            *slot.color = materialChannelColor(document, material, model, channel);
        }
        if (slot.value != nullptr) {
            *slot.value = materialChannelValue(document, material, model, channel);
        }
        if (slot.texture != nullptr) {
            *slot.texture = channelTextureUri(document, material, model, channel);
        }
        *slot.visibility = materialChannelVisibility(document, material, model, channel);
    }
}

} // namespace

template <typename Component, typename Visibility, MaterialModel Model>
void ChannelModelAsset<Component, Visibility, Model>::save(OutputArchive& out) const {
    // Two version words are written: the first covers the whole model, the second the channels
    // alone. load checks them separately.
    writeVersion(out);
    writeVersion(out);
    writeChannels(out, channels);
    writeRecord(out, visibility);
}

template <typename Component, typename Visibility, MaterialModel Model>
void ChannelModelAsset<Component, Visibility, Model>::load(InputArchive& in) {
    // A refused first word leaves the model untouched. A refused second word skips only the
    // channels, and the visibility is still read.
    if (!readVersion(in)) {
        return;
    }
    if (readVersion(in)) {
        readChannels(in, channels);
    }
    readRecord(in, visibility);
}

template <typename Component, typename Visibility, MaterialModel Model>
std::vector<Uri> ChannelModelAsset<Component, Visibility, Model>::textures() const {
    std::vector<Uri> uris;
    // textureSlots needs a modifiable component and this method is const, so it works on a copy.
    // An address used by two channels is listed twice.
    Component copy = channels;
    for (const Uri* texture : textureSlots(copy)) {
        if (texture->isValid()) {
            uris.push_back(*texture);
        }
    }
    return uris;
}

template <typename Component, typename Visibility, MaterialModel Model>
void ChannelModelAsset<Component, Visibility, Model>::remap(const std::unordered_map<Uri, Uri>& images) {
    for (Uri* texture : textureSlots(channels)) {
        // An address that the map lacks is cleared, not kept. To survive, an unchanged texture
        // needs an entry that maps it to itself.
        const auto found = images.find(*texture);
        *texture = found == images.end() ? Uri() : found->second;
    }
}

template <typename Component, typename Visibility, MaterialModel Model>
void ChannelModelAsset<Component, Visibility, Model>::populate(Document& document, entt::entity material,
                                                               ArchetypeLevel level) const {
    // The slots hold pointers to modifiable values, which a const method cannot give to its own
    // members, so they point to local copies that live until the call ends.
    Component values = channels;
    Visibility flags = visibility;
    populateChannels(document, material, Model, channelSlots(values, flags), level);
}

template <typename Component, typename Visibility, MaterialModel Model>
void ChannelModelAsset<Component, Visibility, Model>::updateFrom(const Document& document, entt::entity material) {
    // Here the slots point straight at the members, so reading the entity fills this asset
    // directly.
    readChannels(document, material, Model, channelSlots(channels, visibility));
}

// Only the model switch goes through an edit. The two components are then written straight into
// the registry, so the change marker has to be set by hand at the end.
void OverlayMaterialAsset::populate(Document& document, entt::entity material, ArchetypeLevel /*level*/) const {
    static_cast<void>(editMaterialModel(document, material, MaterialModel::Overlay));
    Registry& registry = document.registry();
    // replace requires the component to be present already, so this test covers an entity that did
    // not receive both from the model switch.
    if (!registry.all_of<OverlayMaterialComponent, OverlayMaterialVisibilityComponent>(material)) {
        return;
    }
    registry.replace<OverlayMaterialComponent>(material, channels);
    registry.replace<OverlayMaterialVisibilityComponent>(material, visibility);
    // Adds the marker or overwrites one that is already there, so populating twice in a row works.
    registry.emplace_or_replace<Changed<OverlayMaterialComponent>>(material);
}

void OverlayMaterialAsset::updateFrom(const Document& document, entt::entity material) {
    const Registry& registry = document.registry();
    // Without both components the asset keeps the values it has. When MaterialAsset::updateFrom
    // calls this, those are the defaults of a fresh model.
    if (!registry.all_of<OverlayMaterialComponent, OverlayMaterialVisibilityComponent>(material)) {
        return;
    }
    channels = registry.get<OverlayMaterialComponent>(material);
    visibility = registry.get<OverlayMaterialVisibilityComponent>(material);
}

// The template's member bodies are in this source file, so every combination used elsewhere has to
// be instantiated here. A further channel model needs its own line, as well as its overloads of
// the four helper functions above.
template class ChannelModelAsset<RealisticMaterialComponent<Uri>, RealisticMaterialVisibilityComponent,
                                 MaterialModel::Realistic>;
template class ChannelModelAsset<PbrMetallicMaterialComponent<Uri>, PbrMetallicMaterialVisibilityComponent,
                                 MaterialModel::PbrMetallic>;
template class ChannelModelAsset<EmissiveMaterialComponent<Uri>, EmissiveMaterialVisibilityComponent,
                                 MaterialModel::Emissive>;
template class ChannelModelAsset<WaterMaterialComponent<Uri>, WaterMaterialVisibilityComponent,
                                 MaterialModel::Water>;

// Each call gives a new object at its defaults, owned by the caller. None, or a value outside the
// listed ones, gives null, which is how a material comes to have no model object.
std::unique_ptr<MaterialModelAsset> makeMaterialModelAsset(MaterialModel model) {
    switch (model) {
    case MaterialModel::Realistic:
        return std::make_unique<RealisticMaterialAsset>();
    case MaterialModel::PbrMetallic:
        return std::make_unique<PbrMetallicMaterialAsset>();
    case MaterialModel::Emissive:
        return std::make_unique<EmissiveMaterialAsset>();
    case MaterialModel::Water:
        return std::make_unique<WaterMaterialAsset>();
    case MaterialModel::Overlay:
        return std::make_unique<OverlayMaterialAsset>();
    case MaterialModel::None:
        break;
    }
    return nullptr;
}

} // namespace quorin::dawn
