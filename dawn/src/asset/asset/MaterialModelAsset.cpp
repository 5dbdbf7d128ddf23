#include "asset/asset/MaterialModelAsset.h"

#include "asset/AssetEncodings.h"
#include "io/snapshot/MaterialRecords.h"

namespace quorin::dawn {
namespace {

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

std::vector<Uri*> textureSlots(RealisticMaterialComponent<Uri>& m) {
    return {&m.diffuse.texture, &m.transmission.texture, &m.reflectance.texture,
            &m.ior.texture,     &m.glossiness.texture,   &m.bump};
}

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

} // namespace

template <typename Component, typename Visibility, MaterialModel Model>
void ChannelModelAsset<Component, Visibility, Model>::save(OutputArchive& out) const {
    writeVersion(out);
    writeVersion(out);
    writeChannels(out, channels);
    writeRecord(out, visibility);
}

template <typename Component, typename Visibility, MaterialModel Model>
void ChannelModelAsset<Component, Visibility, Model>::load(InputArchive& in) {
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
        const auto found = images.find(*texture);
        *texture = found == images.end() ? Uri() : found->second;
    }
}

template class ChannelModelAsset<RealisticMaterialComponent<Uri>, RealisticMaterialVisibilityComponent,
                                 MaterialModel::Realistic>;
template class ChannelModelAsset<PbrMetallicMaterialComponent<Uri>, PbrMetallicMaterialVisibilityComponent,
                                 MaterialModel::PbrMetallic>;
template class ChannelModelAsset<EmissiveMaterialComponent<Uri>, EmissiveMaterialVisibilityComponent,
                                 MaterialModel::Emissive>;
template class ChannelModelAsset<WaterMaterialComponent<Uri>, WaterMaterialVisibilityComponent,
                                 MaterialModel::Water>;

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
