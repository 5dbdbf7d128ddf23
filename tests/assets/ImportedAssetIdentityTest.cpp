/*
 * Pins how an importer names, keys and addresses the assets it makes. The key is hashed from kind
 * and name and becomes the fragment of the asset's address, while the importer's identifier
 * becomes the path. createAsset then carries that address and identifier into the asset's
 * descriptor. Each test builds its own importers, so no name or asset carries over from one test
 * to the next.
 */
#include "support/ScriptedImporter.h"

#include "asset/AssetKey.h"
#include "asset/asset/TextureAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::descriptorOfType;
using quorin::test::ScriptedImporter;

struct NameCase {
    const char* title;
    std::vector<std::pair<AssetType, std::string>> requests;
    std::vector<std::string> expected;
};

TEST(ImportedAssetIdentity, UniqueNamesCountPerKindAndSkipNamesTaken) {
    const NameCase cases[] = {
        {"three of one name",
         {{AssetType::Mesh, "N"}, {AssetType::Mesh, "N"}, {AssetType::Mesh, "N"}},
         {"N", "N_1", "N_2"}},
        {"suffixed name taken first",
         {{AssetType::Mesh, "N_1"}, {AssetType::Mesh, "N"}, {AssetType::Mesh, "N"}},
         {"N_1", "N", "N_2"}},
        {"per kind", {{AssetType::Mesh, "N"}, {AssetType::Material, "N"}}, {"N", "N"}},
        {"empty name", {{AssetType::Texture, ""}, {AssetType::Texture, ""}}, {"", "_1"}},
    };
    for (const NameCase& c : cases) {
        // Each case needs a new importer, because the names given out so far are remembered inside
        // it. In the second case the last N finds both N and N_1 taken and becomes N_2.
        ScriptedImporter importer(descriptorOfType(ImporterType::WavefrontObj), nullptr);
        std::vector<std::string> names;
        for (const auto& [kind, name] : c.requests) {
            names.push_back(importer.makeUniqueName(kind, name));
        }
        EXPECT_EQ(names, c.expected) << c.title;
    }
}

TEST(ImportedAssetIdentity, AssetKeyIsTheHashOfKindNameUnderscoreAndName) {
    // One name gives two different keys for two kinds, so the kind is part of what is hashed. The
    // values are literals because addresses contain them as decimal text.
    EXPECT_EQ(assetKey(AssetType::Texture, "brick"), 9070891174080586302ull);
    EXPECT_EQ(assetKey(AssetType::Mesh, "brick"), 6203300529437828758ull);
    // With no input the hash is just its starting value, the 64-bit FNV-1a offset basis.
    EXPECT_EQ(fnv1a64(""), 14695981039346656037ull);
}

TEST(ImportedAssetIdentity, AddressesNameTheImportAndTheKey) {
    ScriptedImporter first(descriptorOfType(ImporterType::WavefrontObj), nullptr);
    ScriptedImporter second(descriptorOfType(ImporterType::WavefrontObj), nullptr);
    const Uri uri = first.makeAssetUri(AssetType::Texture, "brick");
    EXPECT_EQ(uri.toString(), "importer://" + first.descriptor().id.toString() + "#9070891174080586302");
    EXPECT_EQ(uri.scheme(), "importer");
    EXPECT_TRUE(uri.parameters().empty());

    const Uri other = second.makeAssetUri(AssetType::Texture, "brick");
    // The path holds the import's identifier and so differs, while the fragment depends on kind
    // and name and is the same for both imports.
    EXPECT_NE(other.path(), uri.path());
    EXPECT_EQ(other.fragment(), uri.fragment());
    EXPECT_NE(first.makeAssetUri(AssetType::Texture, "stone").fragment(), uri.fragment());
}

TEST(ImportedAssetIdentity, CreatedAssetsCarryTheImportsIdentity) {
    ScriptedImporter importer(descriptorOfType(ImporterType::WavefrontObj), nullptr);
    const Uri uri = importer.makeAssetUri(AssetType::Texture, "t");
    const auto texture =
        importer.createAsset<TextureAsset>(AssetType::Texture, uri, "t", true, AssetState::Dirty, "r");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->descriptor().importer, importer.descriptor().id);
    EXPECT_EQ(texture->descriptor().uri, uri);
    EXPECT_TRUE(texture->descriptor().isPrivate);
    EXPECT_EQ(texture->descriptor().ref, "r");

    // A kind that does not make the class asked for gives nothing and adds nothing.
    EXPECT_EQ(importer.createAsset<TextureAsset>(AssetType::Mesh, uri, "m", false, AssetState::None, "n/a"),
              nullptr);
    EXPECT_EQ(importer.assets().size(), 1u);
}

} // namespace
