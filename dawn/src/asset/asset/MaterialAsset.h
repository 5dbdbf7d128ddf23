#pragma once

#include "asset/BaseAsset.h"
#include "asset/asset/MaterialModelAsset.h"
#include "document/components/MaterialComponents.h"
#include "document/components/SharedComponents.h"

#include <memory>

namespace quorin::dawn {

// A material as a material entity holds it: the texture settings, the script, the editor
// visibility of its sections and one shading model with its channels, whose textures are
// texture asset addresses.
class MaterialAsset final : public BaseAsset,
                            public TextureSettingsComponent,
                            public ScriptComponent,
                            public MaterialVisibilityComponent {
public:
    // Realistic at its defaults; the model section private, the other two public.
    explicit MaterialAsset(const AssetDescriptor& descriptor);
    // Copies the model too.
    MaterialAsset(const MaterialAsset& other);

    // A new material entity at `level`, populated.
    [[nodiscard]] entt::entity createEntity(Document& document, ArchetypeLevel level) override;
    // Writes the model, the texture settings, the script and the three visibility fields, each
    // through its undoable edit, then the model's channels (textures through the library, at the
    // entity's own level).
    void populate(Document& document, entt::entity entity) override;
    // Takes the entity's model (starting from its defaults), texture settings, script, visibility
    // fields and channels, each texture by the address its entity carries.
    void updateFrom(Document& document, entt::entity entity) override;

    // Empty: the models carry no facts of their own yet.
    [[nodiscard]] AssetInfo info() const override { return {}; }
    // The textures of the model's channels.
    [[nodiscard]] std::vector<Uri> dependencies() const override;
    void remap(const UriMap& images) override;
    // The model's name, the texture settings, the script, the sections' visibility, then the
    // model's data (nothing for the overlay model).
    void save(OutputArchive& out, std::uint32_t version) const override;
    void load(InputArchive& in, std::uint32_t version) override;
    [[nodiscard]] std::uint32_t version() const override { return 1; }

    [[nodiscard]] MaterialModel model() const noexcept { return m_model; }
    // Null only for a material read with no model.
    [[nodiscard]] MaterialModelAsset* modelAsset() const noexcept { return m_modelAsset.get(); }
    // Replaces the model by a fresh one of `model` at its defaults.
    void setModel(MaterialModel model);

private:
    MaterialModel m_model = MaterialModel::Realistic;
    std::unique_ptr<MaterialModelAsset> m_modelAsset;
};

// Gives an imported material the realistic model as the importers start it: the diffuse colour,
// no reflectance and no gloss, IOR 1, every channel shown, and the model and third sections of
// the editor hidden. Returns the model for the importer's own values.
RealisticMaterialAsset& makeImportedRealistic(MaterialAsset& material, const glm::vec3& diffuse);

} // namespace quorin::dawn
