#include "asset/asset/ObjectDefinitionAsset.h"

#include "asset/AssetEncodings.h"

namespace quorin::dawn {
namespace {

Uri imageOf(const UriMap& images, const Uri& uri) {
    const auto found = images.find(uri);
    return found == images.end() ? Uri() : found->second;
}

} // namespace

AssetInfo ObjectDefinitionAsset::info() const {
    return {{"nb_materiaux", std::to_string(m_materials.size())}};
}

std::vector<Uri> ObjectDefinitionAsset::dependencies() const {
    std::vector<Uri> uris = m_materials;
    uris.push_back(m_mesh);
    return uris;
}

void ObjectDefinitionAsset::remap(const UriMap& images) {
    m_mesh = imageOf(images, m_mesh);
    std::vector<Uri> materials;
    materials.reserve(m_materials.size());
    for (const Uri& material : m_materials) {
        materials.push_back(imageOf(images, material));
    }
    setMaterials(materials);
}

void ObjectDefinitionAsset::save(OutputArchive& out, std::uint32_t version) const {
    if (version != 1) {
        return;
    }
    writeUriText(out, m_mesh);
    writeStringList(out, m_slotNames);
    out.write(static_cast<std::uint64_t>(m_materials.size()));
    for (const Uri& material : m_materials) {
        writeUriText(out, material);
    }
}

void ObjectDefinitionAsset::load(InputArchive& in, std::uint32_t version) {
    if (version != 1) {
        return;
    }
    readUriText(in, m_mesh);
    readStringList(in, m_slotNames);
    // Each address takes at least its length word.
    m_materials.assign(static_cast<std::size_t>(readCount(in, 8)), Uri());
    for (Uri& material : m_materials) {
        readUriText(in, material);
    }
}

void ObjectDefinitionAsset::setMesh(const Uri& mesh) {
    m_mesh = mesh;
}

void ObjectDefinitionAsset::setMaterials(const std::vector<Uri>& materials) {
    m_materials = materials;
    for (std::size_t slot = m_slotNames.size(); slot < m_materials.size(); ++slot) {
        m_slotNames.push_back("Slot-" + std::to_string(slot));
    }
}

void ObjectDefinitionAsset::setSlotNames(const std::vector<std::string>& names) {
    m_slotNames = names;
}

} // namespace quorin::dawn
