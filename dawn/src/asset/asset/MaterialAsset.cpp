/*
 * Moves a material between an archive, this asset and a material entity. Settings common to all
 * models sit in the component bases, while the channels belong to a separate model object that
 * saving, loading, populating and updating turn to last. setModel swaps that object, so load and
 * updateFrom call it first and then fill the fresh one. The model object may be null, and the
 * methods that use it test for that.
 */
#include "asset/asset/MaterialAsset.h"

#include "asset/AssetEncodings.h"
#include "document/Archetypes.h"
#include "document/CreateDestroy.h"
#include "document/Edits.h"
#include "document/Material.h"
#include "document/MaterialChannelEdits.h"
#include "document/Script.h"
#include "document/TextureSettings.h"
#include "io/snapshot/MaterialRecords.h"

#include <array>

namespace quorin::dawn {
namespace {

// The material's own visibility fields in the order the entity numbers them.
std::array<MaterialVisibility*, kMaterialVisibilityFields> visibilityFields(MaterialVisibilityComponent& fields) {
    // A field's place in the array is the number the document's edits take: 0 model, 1 texture
    // settings, 2 third. The pointers lead into `fields` and must not outlive it.
    return {&fields.model, &fields.textureSettings, &fields.third};
}

} // namespace

// m_model takes its value from its member initialiser, which has to name the same model as the
// object made here.
MaterialAsset::MaterialAsset(const AssetDescriptor& descriptor)
    : BaseAsset(descriptor), MaterialVisibilityComponent{MaterialVisibility::Private,
                                                         MaterialVisibility::Public,
                                                         MaterialVisibility::Public},
      m_modelAsset(makeMaterialModelAsset(MaterialModel::Realistic)) {}

// The model object has a single owner, so it is cloned: changing the channels of the copy leaves
// the original as it was. A null model stays null.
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
    // The name comes first because load must build the matching model object before it can read
    // that model's data.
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
    // Replaces the current model object, so channels set before loading are lost even if the
    // archive's model is the same.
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

entt::entity MaterialAsset::createEntity(Document& document, ArchetypeLevel level) {
    const entt::entity entity = addMaterial(document, level);
    if (entity != entt::null) {
        populate(document, entity);
    }
    return entity;
}

void MaterialAsset::populate(Document& document, entt::entity entity) {
    // The model object sets the model again before its channels; without a model object, this edit
    // is the only one that does.
    static_cast<void>(editMaterialModel(document, entity, m_model));
    static_cast<void>(editTextureOffset(document, entity, offset));
    static_cast<void>(editTextureRotation(document, entity, rotation));
    static_cast<void>(editTextureScale(document, entity, scale));
    static_cast<void>(editTextureWrap(document, entity, wrap));
    static_cast<void>(setScript(document, entity, code));
    MaterialVisibilityComponent fields = *this;
    const auto values = visibilityFields(fields);
    for (int field = 0; field < kMaterialVisibilityFields; ++field) {
        static_cast<void>(editMaterialVisibility(document, entity, field, *values[static_cast<std::size_t>(field)]));
    }
    if (m_modelAsset) {
        m_modelAsset->populate(document, entity, archetypeLevel(document, entity));
    }
}

void MaterialAsset::updateFrom(Document& document, entt::entity entity) {
    // Starts from a fresh model object, so nothing of the asset's earlier channels can remain.
    setModel(materialModel(document, entity));
    offset = textureOffset(document, entity);
    rotation = textureRotation(document, entity);
    scale = textureScale(document, entity);
    wrap = textureWrap(document, entity);
    code = script(document, entity);
    const auto values = visibilityFields(*this);
    for (int field = 0; field < kMaterialVisibilityFields; ++field) {
        *values[static_cast<std::size_t>(field)] = materialVisibility(document, entity, field);
    }
    if (m_modelAsset) {
        m_modelAsset->updateFrom(document, entity);
    }
}

// The object is built before m_model changes, so a failed allocation leaves both as they were.
// Pointers and references to the old model object are invalid afterwards.
void MaterialAsset::setModel(MaterialModel model) {
    m_modelAsset = makeMaterialModelAsset(model);
    m_model = model;
}

RealisticMaterialAsset& makeImportedRealistic(MaterialAsset& material, const glm::vec3& diffuse) {
    material.setModel(MaterialModel::Realistic);
    // The cast cannot fail, since setModel has just made a realistic model. The reference returned
    // below belongs to the material and lasts until its model is next replaced.
    auto& realistic = dynamic_cast<RealisticMaterialAsset&>(*material.modelAsset());
    realistic.channels.diffuse.color = diffuse;
    realistic.channels.reflectance.value = 0.0;
    realistic.channels.ior.value = 1.0;
    realistic.channels.glossiness.value = 0.0;
    realistic.visibility = RealisticMaterialVisibilityComponent{};
    // The cast is needed to reach the field `model`, which MaterialAsset's own method of that name
    // hides.
    auto& sections = static_cast<MaterialVisibilityComponent&>(material);
    sections.model = MaterialVisibility::Private;
    sections.third = MaterialVisibility::Private;
    return realistic;
}

} // namespace quorin::dawn
