#pragma once

// The components of material entities: one component per shading model with its channels, the
// public-visibility flags of each model's channels and of the material itself, and the texture
// settings. A channel holds a value (a number or a colour) followed by the texture that
// replaces it; a bump channel is a texture alone.
//
// The four models with textures are templates over how a texture is referred to: the document
// holds them over Reference (a texture entity), material assets over Uri (the texture asset's
// address).

#include "document/EntityEnums.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace quorin::dawn {

// The texture of a material channel in the document: a texture entity, or null for none. It
// is a counted link: only relinking changes it.
struct Reference {
    entt::entity entity = entt::null;

    [[nodiscard]] bool operator==(const Reference& other) const = default;
};

// A number and the texture that replaces it.
template <typename TextureRef> struct ScalarChannel {
    double value = 0.0;
    TextureRef texture{};

    [[nodiscard]] bool operator==(const ScalarChannel& other) const = default;
};

// A colour and the texture that replaces it.
template <typename TextureRef> struct ColorChannel {
    glm::vec3 color{0.0f};
    TextureRef texture{};

    [[nodiscard]] bool operator==(const ColorChannel& other) const = default;
};

template <typename TextureRef> struct RealisticMaterialComponent {
    TextureRef bump{};
    ScalarChannel<TextureRef> glossiness{0.0};
    ScalarChannel<TextureRef> ior{1.0};
    ScalarChannel<TextureRef> reflectance{0.0};
    ScalarChannel<TextureRef> transmission{0.0};
    ColorChannel<TextureRef> diffuse{{0.8f, 0.6f, 0.45f}};

    [[nodiscard]] bool operator==(const RealisticMaterialComponent& other) const = default;
};

template <typename TextureRef> struct PbrMetallicMaterialComponent {
    TextureRef bump{};
    ScalarChannel<TextureRef> ao{0.0};
    ScalarChannel<TextureRef> metalness{0.45};
    ScalarChannel<TextureRef> roughness{0.6};
    ColorChannel<TextureRef> albedo{{0.4f, 0.13f, 0.0f}};

    [[nodiscard]] bool operator==(const PbrMetallicMaterialComponent& other) const = default;
};

template <typename TextureRef> struct EmissiveMaterialComponent {
    double intensity = 1.0;
    ColorChannel<TextureRef> color{{0.7f, 0.7f, 0.7f}};

    [[nodiscard]] bool operator==(const EmissiveMaterialComponent& other) const = default;
};

template <typename TextureRef> struct WaterMaterialComponent {
    TextureRef bump{};
    double ior = 1.0;
    double transmittance = 0.06;
    glm::vec3 color{0.0f, 0.85f, 0.87f};

    [[nodiscard]] bool operator==(const WaterMaterialComponent& other) const = default;
};

// The material of the render engine's gizmos; never saved.
struct OverlayMaterialComponent {
    glm::vec3 transparency{0.0f, 0.0f, 0.0f};
    glm::vec3 color{0.7f, 0.7f, 0.7f};

    [[nodiscard]] bool operator==(const OverlayMaterialComponent& other) const = default;
};

// The material components as the document holds them, texture channels by entity, under short
// names for the code that handles every model in turn.
namespace documentMaterials {
using Realistic = RealisticMaterialComponent<Reference>;
using PbrMetallic = PbrMetallicMaterialComponent<Reference>;
using Emissive = EmissiveMaterialComponent<Reference>;
using Water = WaterMaterialComponent<Reference>;
using Overlay = OverlayMaterialComponent;
} // namespace documentMaterials

// How much the material editor offers of each channel of a model, one flag set per channel.
struct RealisticMaterialVisibilityComponent {
    MaterialVisibility diffuse = MaterialVisibility::Public;
    MaterialVisibility transmission = MaterialVisibility::Public;
    MaterialVisibility reflectance = MaterialVisibility::Public;
    MaterialVisibility ior = MaterialVisibility::Public;
    MaterialVisibility glossiness = MaterialVisibility::Public;
    MaterialVisibility bump = MaterialVisibility::Public;

    [[nodiscard]] bool operator==(const RealisticMaterialVisibilityComponent& other) const = default;
};

struct PbrMetallicMaterialVisibilityComponent {
    MaterialVisibility albedo = MaterialVisibility::Public;
    MaterialVisibility roughness = MaterialVisibility::Public;
    MaterialVisibility metalness = MaterialVisibility::Public;
    MaterialVisibility ao = MaterialVisibility::Public;
    MaterialVisibility bump = MaterialVisibility::Public;

    [[nodiscard]] bool operator==(const PbrMetallicMaterialVisibilityComponent& other) const = default;
};

struct EmissiveMaterialVisibilityComponent {
    MaterialVisibility color = MaterialVisibility::Public;
    MaterialVisibility intensity = MaterialVisibility::Public;

    [[nodiscard]] bool operator==(const EmissiveMaterialVisibilityComponent& other) const = default;
};

struct WaterMaterialVisibilityComponent {
    MaterialVisibility color = MaterialVisibility::Public;
    MaterialVisibility transmittance = MaterialVisibility::Public;
    MaterialVisibility ior = MaterialVisibility::Public;
    MaterialVisibility bump = MaterialVisibility::Public;

    [[nodiscard]] bool operator==(const WaterMaterialVisibilityComponent& other) const = default;
};

// Never saved, like the overlay material itself.
struct OverlayMaterialVisibilityComponent {
    MaterialVisibility color = MaterialVisibility::Public;
    MaterialVisibility transparency = MaterialVisibility::Public;

    [[nodiscard]] bool operator==(const OverlayMaterialVisibilityComponent& other) const = default;
};

// How much the material editor offers of the material's own sections: the model with its
// channels, the texture settings, and a third section that starts private.
struct MaterialVisibilityComponent {
    MaterialVisibility model = MaterialVisibility::Public;
    MaterialVisibility textureSettings = MaterialVisibility::Public;
    MaterialVisibility third = MaterialVisibility::Private;

    [[nodiscard]] bool operator==(const MaterialVisibilityComponent& other) const = default;
};

// How the textures of a material (or a texture's own) are laid on the surface.
struct TextureSettingsComponent {
    glm::vec2 offset{0.0f, 0.0f};
    glm::vec3 rotation{0.0f, 0.0f, 0.0f};
    glm::vec2 scale{1.0f, 1.0f};
    // Repeat along the first and the second texture axis.
    glm::bvec2 wrap{true, true};

    [[nodiscard]] bool operator==(const TextureSettingsComponent& other) const = default;
};

} // namespace quorin::dawn
