#include "asset/AssetProvider.h"
#include "asset/ImageCodec.h"
#include "asset/ProceduralAssetFactory.h"
#include "asset/asset/MaterialAsset.h"
#include "asset/asset/MeshAsset.h"
#include "asset/asset/ObjectDefinitionAsset.h"
#include "asset/asset/TextureAsset.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorin;
using namespace quorin::dawn;

// A text that does not parse is recorded as a failure, but the case goes on with a default Uri,
// because EXPECT_TRUE does not return.
Uri parsed(const std::string& text) {
    const std::optional<Uri> uri = Uri::parse(text);
    EXPECT_TRUE(uri) << text;
    return uri.value_or(Uri());
}

// The factory as the asset library uses it: behind a provider, under its scheme, with a clock
// the test sets.
class ProceduralAssetFactoryTest : public ::testing::Test {
protected:
    ProceduralAssetFactoryTest() {
        // The lambda captures this and reads m_seconds at each call, so a case can move the clock
        // after the factory has been registered.
        m_provider.registerFactory(kProceduralScheme,
                                   std::make_shared<ProceduralAssetFactory>([this] { return m_seconds; }));
    }

    // Null comes back both when the provider makes nothing and when the asset is of another class.
    // Just the second is recorded as a failure here, so a case that expects an asset has to assert
    // on null itself.
    template <typename T> std::shared_ptr<T> make(const std::string& text) {
        const std::shared_ptr<BaseAsset> asset = m_provider.create(parsed(text));
        auto typed = std::dynamic_pointer_cast<T>(asset);
        EXPECT_TRUE(asset == nullptr || typed != nullptr) << text << " made an asset of another class";
        return typed;
    }

    // The grey bytes of a generated texture, row y at y * 256.
    static utils::PixelRows pixels(const TextureAsset& texture) {
        // These are EXPECT checks because the ASSERT macros return void and cannot stand in a
        // function with a result. Cases that index the rows therefore assert their size again.
        EXPECT_EQ(texture.format(), TextureFormat::R8);
        EXPECT_EQ(texture.size(), (glm::uvec2{256, 256}));
        utils::PixelRows rows = utils::decodeImage(texture.data(), texture.size(), TextureFormat::R8);
        EXPECT_EQ(rows.size(), 256u * 256u);
        return rows;
    }

    // Declared before the provider: members are destroyed in reverse order, so the counter is
    // still there as long as the provider and its factory are.
    std::int64_t m_seconds = 1'700'000'000;
    AssetProvider m_provider;
};

TEST_F(ProceduralAssetFactoryTest, GroundDefinitionNamesItsProceduralMaterialAndMesh) {
    const auto definition = make<ObjectDefinitionAsset>("procedural://ground");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(groundUri().toString(), "procedural://ground");
    const AssetDescriptor& descriptor = definition->descriptor();
    EXPECT_EQ(descriptor.type, AssetType::ObjectDefinition);
    EXPECT_EQ(descriptor.name, "Ground");
    EXPECT_EQ(descriptor.uri.toString(), "procedural://ground");
    EXPECT_EQ(descriptor.ref, "n/a");
    EXPECT_TRUE(descriptor.importer.isNull());
    EXPECT_FALSE(descriptor.isPrivate);
    EXPECT_EQ(descriptor.state, AssetDescriptor::State::None);
    ASSERT_EQ(definition->materials().size(), 1u);
    EXPECT_EQ(definition->materials()[0].toString(), "procedural://ground#material");
    EXPECT_EQ(definition->mesh().toString(), "procedural://ground#mesh");

    // The addresses it names are made by the same factory.
    EXPECT_NE(make<MaterialAsset>(definition->materials()[0].toString()), nullptr);
    // Going through make again proves that the definition holds addresses the factory can resolve,
    // not just strings of the right shape.
    EXPECT_NE(make<MeshAsset>(definition->mesh().toString()), nullptr);
}

TEST_F(ProceduralAssetFactoryTest, GroundMaterialIsBrownAndLetsOnlyItsTexturesBeMoved) {
    const auto material = make<MaterialAsset>("procedural://ground#material");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->descriptor().name, "Ground");
    EXPECT_EQ(material->descriptor().type, AssetType::Material);
    ASSERT_EQ(material->model(), MaterialModel::Realistic);
    const auto* model = dynamic_cast<const RealisticMaterialAsset*>(material->modelAsset());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->channels.diffuse.color, (glm::vec3{0.5f, 0.4f, 0.3f}));
    EXPECT_EQ(model->channels.glossiness.value, 0.0);
    EXPECT_EQ(model->channels.ior.value, 1.0);
    EXPECT_EQ(model->channels.reflectance.value, 0.0);
    EXPECT_EQ(model->channels.transmission.value, 0.0);
    // The material has a function called model that hides the field of the same name in this base,
    // so the fields are read through a reference to the base.
    const MaterialVisibilityComponent& sections = *material;
    EXPECT_EQ(sections.model, MaterialVisibility::Private);
    EXPECT_EQ(sections.textureSettings, MaterialVisibility::Public);
    EXPECT_EQ(sections.third, MaterialVisibility::Private);
}

TEST_F(ProceduralAssetFactoryTest, GroundMeshIsOneLargeSquareWithNormalsLeaningOutwards) {
    const auto mesh = make<MeshAsset>("procedural://ground#mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->descriptor().name, "Ground");
    ASSERT_EQ(mesh->sections().size(), 1u);
    const auto* square = dynamic_cast<const SubMesh*>(mesh->sections()[0].get());
    ASSERT_NE(square, nullptr);
    ASSERT_EQ(square->vertices.size(), 4u);
    // Both triangles share the diagonal from corner 0 to corner 2 and turn the same way. For the
    // first, (5000, 0, 0) cross (5000, 0, 5000) points along -y, the side the normals lean to as
    // well.
    EXPECT_EQ(square->triangles, (std::vector<glm::uvec3>{{0, 1, 2}, {0, 2, 3}}));
    const std::vector<glm::vec3> corners{
        {-2500.0f, 0.0f, -2500.0f}, {2500.0f, 0.0f, -2500.0f}, {2500.0f, 0.0f, 2500.0f}, {-2500.0f, 0.0f, 2500.0f}};
    EXPECT_EQ(square->vertices, corners);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const glm::vec3& p = corners[i];
        // The texture coordinates are the position's own x and z, so they run from -2500 to 2500
        // and not from 0 to 1.
        EXPECT_EQ(square->uvs[i], (glm::vec2{p.x, p.z}));
        // Straight down plus 0.15 of the unit vector from the centre to the corner. For corner 0
        // that is (-0.106, -1, -0.106), which normalizes to about (-0.105, -0.989, -0.105).
        const glm::vec3 expected = glm::normalize(glm::vec3{0.0f, -1.0f, 0.0f} + 0.15f * p / glm::length(p));
        EXPECT_NEAR(glm::distance(square->normals[i], expected), 0.0f, 1e-6f) << i;
        EXPECT_NEAR(glm::length(square->normals[i]), 1.0f, 1e-6f);
    }
}

TEST_F(ProceduralAssetFactoryTest, ColourMaterialReadsTheFragmentAsHexadecimalRgb) {
    // The highest of the three bytes is red: ff8000 splits into 255, 128 and 0, each divided by
    // 255. A fragment with no hexadecimal digit at the start, such as zz, reads as 0 and gives
    // black, not a refusal.
    const struct {
        std::string fragment;
        glm::vec3 diffuse;
    } cases[] = {
        {"ff8000", {1.0f, 128 / 255.0f, 0.0f}},
        {"zz", {0.0f, 0.0f, 0.0f}},
        {"00FF00", {0.0f, 1.0f, 0.0f}},
        // Reading stops at the first character that is not a hexadecimal digit.
        {"0000ffzz", {0.0f, 0.0f, 1.0f}},
        // Only the lowest 24 bits are the colour.
        {"123456789", {0x45 / 255.0f, 0x67 / 255.0f, 0x89 / 255.0f}},
        // Beyond 64 bits every bit reads as set.
        {"123456789abcdef0123", {1.0f, 1.0f, 1.0f}},
    };
    for (const auto& testCase : cases) {
        const auto material = make<MaterialAsset>("procedural://material#" + testCase.fragment);
        ASSERT_NE(material, nullptr) << testCase.fragment;
        EXPECT_EQ(material->descriptor().name, "Material");
        EXPECT_EQ(material->descriptor().uri.toString(), "procedural://material#" + testCase.fragment);
        const auto* model = dynamic_cast<const RealisticMaterialAsset*>(material->modelAsset());
        ASSERT_NE(model, nullptr);
        // Compared without a tolerance, so the factory's division has to give the very same float
        // as byte / 255.0f.
        EXPECT_EQ(model->channels.diffuse.color, testCase.diffuse) << testCase.fragment;
    }
}

TEST_F(ProceduralAssetFactoryTest, CheckerboardAlternatesCellsOfTheGivenSize) {
    // The light grey is 256 minus the cell size: 248 for 8, 240 for 16, 224 for 32. The address
    // without a query expects the same picture as h=8&w=8, which makes 8 the default for both
    // axes.
    const struct {
        std::string address;
        std::uint32_t cell;
        std::uint8_t light;
    } cases[] = {
        {"procedural://texture#checkerboard", 8, 248},
        {"procedural://texture#checkerboard?h=8&w=8", 8, 248},
        {"procedural://texture#checkerboard?h=16&w=16", 16, 240},
        {"procedural://texture#checkerboard?h=32&w=32", 32, 224},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.address);
        const auto texture = make<TextureAsset>(testCase.address);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->descriptor().name, "Checkerboard");
        const utils::PixelRows rows = pixels(*texture);
        ASSERT_EQ(rows.size(), 256u * 256u);
        for (std::uint32_t y = 0; y < 256; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) {
                // The cell at the origin is dark and a cell is light when its column and row add
                // up to an odd number. With cells of 8, pixel (8, 0) gives 1 + 0 and is light,
                // while (8, 8) gives 1 + 1 and is dark.
                const bool lit = ((x / testCase.cell) + (y / testCase.cell)) % 2 == 1;
                ASSERT_EQ(rows[y * 256 + x], lit ? testCase.light : 0) << x << ", " << y;
            }
        }
    }
}

TEST_F(ProceduralAssetFactoryTest, CellSizesOfDifferentAxesAreTheirOwn) {
    // The expected bytes are 256 minus the masked value: 256 - 16 = 240, 256 - 4 = 252 and 256 -
    // 20 = 236. With unequal sizes the two bits no longer cancel, so (16, 4) is light although
    // both its cell indices are odd.
    const auto texture = make<TextureAsset>("procedural://texture#checkerboard?h=4&w=16");
    ASSERT_NE(texture, nullptr);
    const utils::PixelRows rows = pixels(*texture);
    ASSERT_EQ(rows.size(), 256u * 256u);
    // w masks x, h masks y: (16 xor 0) for (16, 0), (0 xor 4) for (0, 4), (16 xor 4) for (16, 4).
    EXPECT_EQ(rows[0 * 256 + 16], 240);
    EXPECT_EQ(rows[4 * 256 + 0], 252);
    EXPECT_EQ(rows[4 * 256 + 16], 236);
    EXPECT_EQ(rows[3 * 256 + 15], 0);
}

TEST_F(ProceduralAssetFactoryTest, NoiseDependsOnlyOnTheSecondItIsMadeIn) {
    const auto first = make<TextureAsset>("procedural://texture#noise");
    const auto sameSecond = make<TextureAsset>("procedural://texture#noise");
    // Moved only after both textures of the first second exist, as the clock is read when a
    // texture is made.
    m_seconds += 1;
    const auto nextSecond = make<TextureAsset>("procedural://texture#noise");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(sameSecond, nullptr);
    ASSERT_NE(nextSecond, nullptr);
    EXPECT_EQ(first->descriptor().name, "Noise");

    const utils::PixelRows pixelsOfFirst = pixels(*first);
    EXPECT_EQ(pixels(*sameSecond), pixelsOfFirst);
    EXPECT_NE(pixels(*nextSecond), pixelsOfFirst);

    // Values run from 0 to 254 and are spread over that range.
    std::vector<int> counts(256, 0);
    // 65536 pixels over 255 values make about 257 of each, so the bound of 100 below leaves wide
    // room. The second is fixed by the fixture, so the counts do not vary from run to run.
    for (const std::uint8_t value : pixelsOfFirst) {
        ++counts[value];
    }
    EXPECT_EQ(counts[255], 0);
    for (int value = 0; value < 255; ++value) {
        EXPECT_GT(counts[value], 100) << value;
    }
}

TEST_F(ProceduralAssetFactoryTest, UnknownTextureFragmentGivesABlackUnnamedTexture) {
    // An unknown fragment under texture still yields an asset, unlike an unknown fragment under
    // ground, which is refused.
    const auto texture = make<TextureAsset>("procedural://texture#bricks");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->descriptor().name, "n/a");
    EXPECT_EQ(texture->descriptor().type, AssetType::Texture);
    const utils::PixelRows rows = pixels(*texture);
    EXPECT_EQ(rows, utils::PixelRows(256u * 256u, 0));
}

TEST_F(ProceduralAssetFactoryTest, AddressesOfNothingItMakesAreRefusedWithoutThrowing) {
    // Paths are matched by case, so Ground is not ground. The last three addresses are built from
    // their parts, so the query values do not go through Uri::parse. A size has to be a number
    // from its first to its last character and has to fit: 12abc, an empty value, a leading space
    // and 99999999999 are each refused.
    const std::vector<Uri> refused{
        parsed("procedural://ground#sky"),
        parsed("procedural://other"),
        parsed("procedural://Ground"),
        parsed("procedural://texture#checkerboard?h=abc"),
        parsed("procedural://texture#checkerboard?w=99999999999"),
        Uri("procedural", "texture", "checkerboard", {{"h", "12abc"}}),
        Uri("procedural", "texture", "checkerboard", {{"w", ""}}),
        Uri("procedural", "texture", "checkerboard", {{"w", " 8"}}),
    };
    for (const Uri& uri : refused) {
        // Declared outside the macro, which wraps its statement in a block of its own, so that the
        // result can be checked afterwards.
        std::shared_ptr<BaseAsset> asset;
        EXPECT_NO_THROW(asset = m_provider.create(uri)) << uri.toString();
        EXPECT_EQ(asset, nullptr) << uri.toString();
    }
}

} // namespace
