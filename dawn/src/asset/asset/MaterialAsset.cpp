#include "asset/asset/MaterialAsset.h"

#include "asset/AssetEncodings.h"
#include "io/snapshot/MaterialRecords.h"

namespace quorin::dawn {

MaterialAsset::MaterialAsset(const AssetDescriptor& descriptor)
    : BaseAsset(descriptor), MaterialVisibilityComponent{MaterialVisibility::Private,
                                                         MaterialVisibility::Public,
                                                         MaterialVisibility::Public},
      m_modelAsset(makeMaterialModelAsset(MaterialModel::Realistic)) {}

MaterialAsset::MaterialAsset(const MaterialAsset& other)
    : BaseAsset(other), TextureSettingsComponent(other), ScriptComponent(other),
      MaterialVisibilityComponent(other), m_model(other.m_model),
      m_modelAsset(other.m_modelAsset ? other.m_modelAsset->clone() : nullptr) {}

std::vector<Uri> MaterialAsset::dependencies() const {
    return m_modelAsset ? m_modelAsset->textures() : std::vector<Uri>{};
}

void MaterialAsset::remap(const UriMap& images) {
    if (m_modelAsset) {
        m_modelAsset->remap(images);
    }
}

void MaterialAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    writeEnumName(out, materialModelToString(m_model));
    writeRecord(out, static_cast<const TextureSettingsComponent&>(*this));
    writeVersion(out);
    writeString(out, code);
    writeRecord(out, static_cast<const MaterialVisibilityComponent&>(*this));
    if (m_modelAsset) {
        m_modelAsset->save(out);
    }
}

void MaterialAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    setModel(materialModelFromString(readEnumName(in)));
    readRecord(in, static_cast<TextureSettingsComponent&>(*this));
    if (readVersion(in)) {
        readString(in, code);
    }
    readRecord(in, static_cast<MaterialVisibilityComponent&>(*this));
    if (m_modelAsset) {
        m_modelAsset->load(in);
    }
}

void MaterialAsset::setModel(MaterialModel model) {
    m_modelAsset = makeMaterialModelAsset(model);
    m_model = model;
}

} // namespace quorin::dawn
