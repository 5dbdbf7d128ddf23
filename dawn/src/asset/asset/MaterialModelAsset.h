#pragma once

#include "document/ArchetypeLevel.h"
#include "document/EntityEnums.h"
#include "document/Uri.h"
#include "document/components/MaterialComponents.h"

#include "entt/entt.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

class Document;
class InputArchive;
class OutputArchive;

// The shading model of a material asset: the model's channels, whose textures are texture asset
// addresses, and the editor visibility of each channel. A material asset owns exactly one.
class MaterialModelAsset {
public:
    virtual ~MaterialModelAsset() = default;

    [[nodiscard]] virtual MaterialModel model() const noexcept = 0;
    [[nodiscard]] virtual std::unique_ptr<MaterialModelAsset> clone() const = 0;
    // The model's data in the material's content: the model asset's version word, the channels
    // (with their own version word) and the channels' visibility. Overlay models write nothing.
    virtual void save(OutputArchive& out) const = 0;
    virtual void load(InputArchive& in) = 0;
    // The addresses of the channels' textures, channel by channel; channels without texture are
    // left out.
    [[nodiscard]] virtual std::vector<Uri> textures() const = 0;
    // Each texture takes its image in `images`; one missing from the map becomes empty.
    virtual void remap(const std::unordered_map<Uri, Uri>& images) = 0;

    // Writes the model into a material entity, each value through its undoable edit: the model,
    // the channels' values and colours, their textures, then their visibilities. A texture
    // address becomes the texture entity of the document's asset library (made at `level` when
    // the document has none); a channel already showing the texture of that address is left
    // alone, and a channel without address loses its texture.
    virtual void populate(Document& document, entt::entity material, ArchetypeLevel level) const = 0;
    // Copies the entity's channels back: values, colours, visibilities, and for each texture
    // entity the address it carries (no texture for a channel without one).
    virtual void updateFrom(const Document& document, entt::entity material) = 0;

protected:
    MaterialModelAsset() = default;
    MaterialModelAsset(const MaterialModelAsset&) = default;
    MaterialModelAsset& operator=(const MaterialModelAsset&) = default;
};

// A model with channels: its component over texture addresses and the visibility of its channels.
template <typename Component, typename Visibility, MaterialModel Model>
class ChannelModelAsset final : public MaterialModelAsset {
public:
    [[nodiscard]] MaterialModel model() const noexcept override { return Model; }
    [[nodiscard]] std::unique_ptr<MaterialModelAsset> clone() const override {
        return std::make_unique<ChannelModelAsset>(*this);
    }
    void save(OutputArchive& out) const override;
    void load(InputArchive& in) override;
    [[nodiscard]] std::vector<Uri> textures() const override;
    void remap(const std::unordered_map<Uri, Uri>& images) override;
    void populate(Document& document, entt::entity material, ArchetypeLevel level) const override;
    void updateFrom(const Document& document, entt::entity material) override;

    Component channels;
    Visibility visibility;
};

using RealisticMaterialAsset =
    ChannelModelAsset<RealisticMaterialComponent<Uri>, RealisticMaterialVisibilityComponent,
                      MaterialModel::Realistic>;
using PbrMetallicMaterialAsset =
    ChannelModelAsset<PbrMetallicMaterialComponent<Uri>, PbrMetallicMaterialVisibilityComponent,
                      MaterialModel::PbrMetallic>;
using EmissiveMaterialAsset = ChannelModelAsset<EmissiveMaterialComponent<Uri>,
                                                EmissiveMaterialVisibilityComponent, MaterialModel::Emissive>;
using WaterMaterialAsset =
    ChannelModelAsset<WaterMaterialComponent<Uri>, WaterMaterialVisibilityComponent, MaterialModel::Water>;

// The gizmos' material: never saved.
class OverlayMaterialAsset final : public MaterialModelAsset {
public:
    [[nodiscard]] MaterialModel model() const noexcept override { return MaterialModel::Overlay; }
    [[nodiscard]] std::unique_ptr<MaterialModelAsset> clone() const override {
        return std::make_unique<OverlayMaterialAsset>(*this);
    }
    void save(OutputArchive& /*out*/) const override {}
    void load(InputArchive& /*in*/) override {}
    [[nodiscard]] std::vector<Uri> textures() const override { return {}; }
    void remap(const std::unordered_map<Uri, Uri>& /*images*/) override {}
    // The model, then its colour and transparency, written straight into the entity: overlay
    // materials are the program's own and make no history.
    void populate(Document& document, entt::entity material, ArchetypeLevel level) const override;
    void updateFrom(const Document& document, entt::entity material) override;

    OverlayMaterialComponent channels;
    OverlayMaterialVisibilityComponent visibility;
};

// A fresh model asset of `model` at its defaults (a realistic one is diffuse (0.8, 0.6, 0.45)
// with IOR 1); null for a value that names no model.
[[nodiscard]] std::unique_ptr<MaterialModelAsset> makeMaterialModelAsset(MaterialModel model);

} // namespace quorin::dawn
