/*
 * Checks that an asset descriptor keeps each constructor argument in its own field, that
 * describeAsset prints a descriptor in a fixed layout, and that the names of kinds and states are
 * read back, with a default for a name that is not known.
 */
#include "api/AssetDescriptor.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin::dawn {
namespace {

// Dereferenced at once, so the text has to be a valid identifier.
const foundation::Uid kImporter = *foundation::Uid::fromString("0123456789abcdef0123456789abcdef");

TEST(AssetDescriptor, TheConstructorFillsEveryFieldInItsOrder) {
    const AssetDescriptor descriptor(AssetType::Texture, Uri("importer", kImporter.toString(), "42"), "Brick",
                                     kImporter, true, AssetState::Unfound, "brick.png");

    EXPECT_EQ(descriptor.type, AssetType::Texture);
    EXPECT_EQ(descriptor.uri.toString(), "importer://" + kImporter.toString() + "#42");
    EXPECT_EQ(descriptor.name, "Brick");
    EXPECT_EQ(descriptor.importer, kImporter);
    EXPECT_TRUE(descriptor.isPrivate);
    EXPECT_EQ(descriptor.state, AssetState::Unfound);
    EXPECT_EQ(descriptor.ref, "brick.png");
}

struct DescribeCase {
    bool isPrivate;
    AssetType type;
    std::string expected;
};

TEST(AssetDescriptor, DescribeAssetPrintsEveryFieldBehindItsLabel) {
    const std::string id = kImporter.toString();
    // The second row joins two kinds, which have no common name and print as "Unknown"; the flag
    // prints as 1 or 0. The state is passed in but has no label in the expected text.
    const DescribeCase cases[] = {
        {true, AssetType::Material,
         "name [Oak] type [Material] uri [procedural://colour#1] importer [" + id + "] isPrivate [1] ref [r]"},
        {false, AssetType::Material | AssetType::Mesh,
         "name [Oak] type [Unknown] uri [procedural://colour#1] importer [" + id + "] isPrivate [0] ref [r]"},
    };
    for (const DescribeCase& c : cases) {
        const AssetDescriptor descriptor(c.type, Uri("procedural", "colour", "1"), "Oak", kImporter, c.isPrivate,
                                         AssetState::None, "r");
        EXPECT_EQ(describeAsset(descriptor), c.expected);
    }
}

TEST(AssetDescriptor, KindAndStateNamesReadBackAndUnknownNamesTakeTheDefaults) {
    EXPECT_EQ(AssetDescriptor::typeFromString(AssetDescriptor::typeToString(AssetType::CameraTargetGizmo)),
              AssetType::CameraTargetGizmo);
    // Kind names are case-sensitive. The defaults differ: an unknown kind reads as None, an
    // unknown state as Unknown.
    EXPECT_EQ(AssetDescriptor::typeFromString("texture"), AssetType::None);
    EXPECT_EQ(AssetDescriptor::stateFromString("Missing"), AssetState::Unknown);
    EXPECT_EQ(AssetDescriptor::stateToString(AssetState::Unknown), "Unknown");
    EXPECT_EQ(AssetDescriptor::stateToString(AssetState::Dirty), "Dirty");
}

} // namespace
} // namespace quorin::dawn
