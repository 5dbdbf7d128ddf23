/*
 * Builds the generated assets on demand from their address. create() picks a builder by the path;
 * the builder then reads the fragment, and for the checkerboard the parameters, and an address
 * that is turned down gives a null pointer. The ground is three separate assets: its definition
 * only names the addresses of the material and the mesh, which are made when create() is called
 * for those addresses in turn. The clock is the one piece of state, and only the noise texture
 * reads it.
 */
#include "asset/ProceduralAssetFactory.h"

#include "api/AssetDescriptor.h"
#include "asset/ImageCodec.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/TextureAsset.h"

#include <glm/geometric.hpp>

#include <charconv>
#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

// create() compares the path with this value, while groundUri() and groundPartUri() build
// addresses from it, so a change moves both sides together.
constexpr std::string_view kGroundPath = "ground";
constexpr std::string_view kMaterialPath = "material";
constexpr std::string_view kTexturePath = "texture";
constexpr std::string_view kNoiseFragment = "noise";
constexpr std::string_view kCheckerboardFragment = "checkerboard";

constexpr float kGroundSide = 5000.0f;
// How far the ground's normals lean away from its centre, so that its edges catch the light.
constexpr float kGroundNormalTilt = 0.15f;
// The checkerboard's cell size when the address does not give one.
constexpr std::int32_t kDefaultCell = 8;

// `T` must match what createAsset() makes for `type`: a mismatch makes the cast give null, and the
// builders here use the result without testing it.
template <typename T> std::shared_ptr<T> makeAsset(AssetType type, const Uri& uri) {
    return std::dynamic_pointer_cast<T>(createAsset(generatedAssetDescriptor(type, uri)));
}

Uri groundPartUri(std::string_view fragment) {
    return Uri(std::string(kProceduralScheme), std::string(kGroundPath), std::string(fragment));
}

// Null when the material's current model is not a realistic one, so the model has to be chosen
// before this is called.
RealisticMaterialAsset* realisticModel(MaterialAsset& material) {
    return dynamic_cast<RealisticMaterialAsset*>(material.modelAsset());
}

std::shared_ptr<BaseAsset> makeGroundDefinition(const Uri& uri) {
    auto definition = makeAsset<ObjectDefinitionAsset>(AssetType::ObjectDefinition, uri);
    definition->setMaterials({groundPartUri(ProceduralAssetFactory::kMaterialFragment)});
    definition->setMesh(groundPartUri(ProceduralAssetFactory::kMeshFragment));
    definition->setName("Ground");
    return definition;
}

std::shared_ptr<BaseAsset> makeGroundMaterial(const Uri& uri) {
    auto material = makeAsset<MaterialAsset>(AssetType::Material, uri);
    material->setModel(MaterialModel::Realistic);
    RealisticMaterialAsset* model = realisticModel(*material);
    model->channels.diffuse.color = {0.5f, 0.4f, 0.3f};
    model->channels.glossiness.value = 0.0;
    model->channels.ior.value = 1.0;
    model->channels.reflectance.value = 0.0;
    model->channels.transmission.value = 0.0;
    // The user may move and scale the ground's textures but not change what it is made of.
    static_cast<MaterialVisibilityComponent&>(*material) = {
        MaterialVisibility::Private, MaterialVisibility::Public, MaterialVisibility::Private};
    material->setName("Ground");
    return material;
}

std::shared_ptr<BaseAsset> makeGroundMesh(const Uri& uri) {
    auto section = std::make_shared<SubMesh>(SubMesh::square(kGroundSide, glm::vec3{0.0f}));
    for (std::size_t i = 0; i < section->vertices.size(); ++i) {
        const glm::vec3& p = section->vertices[i];
        glm::vec3& n = section->normals[i];
        // The unit direction from the origin is scaled by 0.15 and added, so the lean does not
        // grow with distance: a normal perpendicular to that direction tips by about 8.5 degrees
        // (atan 0.15). No vertex may sit at the origin, where the length is zero.
        n = glm::normalize(n + kGroundNormalTilt * p / glm::length(p));
    }
    auto mesh = makeAsset<MeshAsset>(AssetType::Mesh, uri);
    mesh->addSection(std::move(section));
    mesh->setName("Ground");
    return mesh;
}

std::shared_ptr<BaseAsset> makeGround(const Uri& uri) {
    if (uri.fragment().empty()) {
        return makeGroundDefinition(uri);
    }
    if (uri.fragment() == ProceduralAssetFactory::kMaterialFragment) {
        return makeGroundMaterial(uri);
    }
    if (uri.fragment() == ProceduralAssetFactory::kMeshFragment) {
        return makeGroundMesh(uri);
    }
    return nullptr;
}

// The leading hexadecimal digits of the text as a number, 0 when it starts with none; a number
// beyond 64 bits reads as all ones.
std::uint64_t leadingHex(std::string_view text) {
    std::uint64_t value = 0;
    // Base 16 takes no "0x" prefix here, so "0x12" stops after its first 0 and reads as 0, while
    // "ff8000zz" reads as 0xFF8000.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error == std::errc::result_out_of_range) {
        return ~std::uint64_t{0};
    }
    return error == std::errc{} ? value : 0;
}

// Uses the low 24 bits: "ff8000" gives red 1.0, green 128/255 (about 0.50) and blue 0. Short text
// is not padded on the right, so "fff" is 0x000FFF: no red, 15/255 green and full blue. Text
// without leading digits gives black, a number past 64 bits white.
std::shared_ptr<BaseAsset> makeColourMaterial(const Uri& uri) {
    const std::uint64_t rgb = leadingHex(uri.fragment());
    const auto channel = [rgb](int shift) { return static_cast<float>(((rgb >> shift) & 0xFFu) / 255.0); };
    auto material = makeAsset<MaterialAsset>(AssetType::Material, uri);
    // No setModel() call precedes this, so it relies on a new material starting out with the
    // realistic model.
    realisticModel(*material)->channels.diffuse.color = {channel(16), channel(8), channel(0)};
    material->setName("Material");
    return material;
}

// A whole decimal number within 32 bits, or nothing.
std::optional<std::int32_t> parseCell(const Uri& uri, const std::string& key) {
    const auto found = uri.parameters().find(key);
    if (found == uri.parameters().end()) {
        return kDefaultCell;
    }
    const std::string& text = found->second;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check turns down trailing text such as "8px", and empty text fails as no number. A
    // leading minus is accepted, a leading plus is not.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

using Pixels = std::vector<std::uint8_t>;

Pixels noisePixels(std::int64_t seconds) {
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seconds));
    Pixels pixels(std::size_t{ProceduralAssetFactory::kTextureSide} * ProceduralAssetFactory::kTextureSide);
    for (std::uint8_t& pixel : pixels) {
        // The remainder gives greys from 0 to 254; 255 does not occur.
        pixel = static_cast<std::uint8_t>(generator() % 255);
    }
    return pixels;
}

// Cells of w by h pixels (for powers of two) whose grey alternates between 0 and 256 - w.
Pixels checkerboardPixels(std::int32_t h, std::int32_t w) {
    constexpr std::uint32_t side = ProceduralAssetFactory::kTextureSide;
    Pixels pixels(std::size_t{side} * side);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            // With w = h = 8, pixel (8, 0) gives cell 8 and grey 256 - 8 = 248, while (8, 8) gives
            // 8 ^ 8 = 0, black. Unequal sizes such as w = 8 and h = 16 yield four greys: 0, 248,
            // 240 and 232. A size of 256 shares no bit with coordinates up to 255, so that axis
            // does not alternate.
            const std::uint32_t cell = (x & static_cast<std::uint32_t>(w)) ^ (y & static_cast<std::uint32_t>(h));
            pixels[std::size_t{y} * side + x] = static_cast<std::uint8_t>((0u - cell) & 0xFFu);
        }
    }
    return pixels;
}

std::shared_ptr<BaseAsset> makeTexture(const Uri& uri, const ProceduralAssetFactory::SecondsClock& clock) {
    constexpr std::uint32_t side = ProceduralAssetFactory::kTextureSide;
    Pixels pixels;
    std::string name;
    if (uri.fragment() == kNoiseFragment) {
        pixels = noisePixels(clock());
        name = "Noise";
    } else if (uri.fragment() == kCheckerboardFragment) {
        const std::optional<std::int32_t> h = parseCell(uri, "h");
        const std::optional<std::int32_t> w = parseCell(uri, "w");
        // One bad size rejects the whole address before any asset is created.
        if (!h || !w) {
            return nullptr;
        }
        pixels = checkerboardPixels(*h, *w);
        name = "Checkerboard";
    } else {
        pixels.assign(std::size_t{side} * side, 0);
    }
    const glm::uvec2 size{side, side};
    auto texture = makeAsset<TextureAsset>(AssetType::Texture, uri);
    texture->setImage(size, utils::encodeImage(pixels, size, TextureFormat::R8), TextureFormat::R8);
    if (!name.empty()) {
        texture->setName(name);
    }
    return texture;
}

} // namespace

ProceduralAssetFactory::ProceduralAssetFactory()
    : ProceduralAssetFactory([] { return static_cast<std::int64_t>(std::time(nullptr)); }) {}

ProceduralAssetFactory::ProceduralAssetFactory(SecondsClock clock) : m_clock(std::move(clock)) {}

std::shared_ptr<BaseAsset> ProceduralAssetFactory::create(const Uri& uri) {
    if (uri.path() == kGroundPath) {
        return makeGround(uri);
    }
    if (uri.path() == kMaterialPath) {
        return makeColourMaterial(uri);
    }
    if (uri.path() == kTexturePath) {
        return makeTexture(uri, m_clock);
    }
    return nullptr;
}

Uri groundUri() { return Uri(std::string(kProceduralScheme), std::string(kGroundPath)); }

} // namespace quorin::dawn
