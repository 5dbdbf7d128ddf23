// The byte layouts of values in the binary archives, and how their readers treat what they find.

#include "io/snapshot/ValueEncodings.h"

#include "document/components/Components.h"
#include "storage/support/ChunkBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::Bytes;
using test::cat;
using test::f32;
using test::f64;
using test::hex;
using test::i32;
using test::str;
using test::strList;
using test::u32;
using test::u64;
using test::u8;
using test::vw;

// Hands `write` an archive over a local buffer and returns what it put there, so a test can
// compare whole layouts byte for byte.
Bytes written(const std::function<void(OutputArchive&)>& write) {
    Bytes bytes;
    OutputArchive out(bytes);
    write(out);
    return bytes;
}

// Reads with `read` and checks that it took every byte.
void readAll(const Bytes& bytes, const std::function<void(InputArchive&)>& read,
             InputArchive::Versions versions = InputArchive::Versions::Lenient) {
    // The archive is built with the caller's version policy. Unless a test asks for another, a
    // version mismatch is skipped and not thrown.
    InputArchive in(bytes, versions);
    read(in);
    // Bytes left over would shift whatever follows the value in a real archive, so a reader that
    // stops early fails here even when its value is right.
    EXPECT_EQ(in.remaining(), 0u);
}

// A string, a string list and an entity list share one empty form, a 64-bit zero with nothing
// after it.
TEST(SnapshotEncodings, WritesEmptyStringsAndListsAsAZeroCount) {
    const Bytes zero = u64(0);
    EXPECT_EQ(written([](OutputArchive& out) { writeString(out, ""); }), zero);
    EXPECT_EQ(written([](OutputArchive& out) { writeStringList(out, std::vector<std::string>{}); }), zero);
    EXPECT_EQ(written([](OutputArchive& out) { writeEntityList(out, std::vector<entt::entity>{}); }), zero);

    // Both targets start filled. A reader that returned early on a zero count without clearing its
    // target would pass with fresh ones.
    std::string text = "left over";
    readAll(zero, [&](InputArchive& in) { readString(in, text); });
    EXPECT_EQ(text, "");
    std::vector<entt::entity> list{entt::entity{3}};
    readAll(zero, [&](InputArchive& in) { readEntityList(in, list); });
    EXPECT_TRUE(list.empty());
}

// One flag value, the names it is stored as, and the value those names give when read.
struct VisibilityCase {
    std::uint32_t value;
    Bytes bytes;
    // Differs from `value` where a bit has no name: 8 reads back as 0, and 12 (8 + 4) as 4.
    std::uint32_t readBack;
};

// Zero has a name of its own, "Public", while 8 gives an empty list: "Public" stands for no bits
// at all, not for no known bits. For 7 the names come in a fixed order, which the byte comparison
// pins too.
TEST(SnapshotEncodings, WritesVisibilityAsTheNamesOfItsFlags) {
    const VisibilityCase cases[] = {
        {0, strList({"Public"}), 0},   {7, strList({"OnlyPresets", "HideTexture", "Private"}), 7},
        {4, strList({"Private"}), 4},  {8, strList({}), 0},
        {12, strList({"Private"}), 4},
    };
    for (const VisibilityCase& c : cases) {
        const auto flags = MaterialVisibility{c.value};
        EXPECT_EQ(written([&](OutputArchive& out) { writeVisibilityList(out, flags); }), c.bytes) << c.value;
        // Starting from a set flag shows that the reader replaces the target. Were the names
        // merged into it, the cases that read back 0 would keep HideTexture.
        MaterialVisibility read = MaterialVisibility::HideTexture;
        readAll(c.bytes, [&](InputArchive& in) { readVisibilityList(in, read); });
        EXPECT_EQ(read, MaterialVisibility{c.readBack}) << c.value;
    }
    // A name the reader does not know is passed over. The known flag beside it still counts, and
    // the list is consumed to its end.
    MaterialVisibility read{};
    readAll(strList({"Private", "NotAFlag"}), [&](InputArchive& in) { readVisibilityList(in, read); });
    EXPECT_EQ(read, MaterialVisibility::Private);
}

// The 32 bytes are eight little-endian words: four versions, three floats and the link. Each
// nested value carries its own version word, so the channel, the colour, the reference and the
// link add 16 bytes to 16 of data.
TEST(SnapshotEncodings, WritesTheColourChannelInThirtyTwoBytes) {
    const ColorChannel<Reference> channel{{1.0f, 0.5f, 0.0f}, Reference{}};
    const Bytes expected = hex({0x01, 0x00, 0x00, 0x00,   // channel version word
                                0x01, 0x00, 0x00, 0x00,   // colour version word
                                0x00, 0x00, 0x80, 0x3F,   // 1.0
                                0x00, 0x00, 0x00, 0x3F,   // 0.5
                                0x00, 0x00, 0x00, 0x00,   // 0.0
                                0x01, 0x00, 0x00, 0x00,   // reference version word
                                0x01, 0x00, 0x00, 0x00,   // link version word
                                0xFF, 0xFF, 0xFF, 0xFF}); // no texture
    EXPECT_EQ(written([&](OutputArchive& out) { writeColorChannel(out, channel); }), expected);

    // The target holds another colour and a link to entity 4, so both parts have to be
    // overwritten, the link by the "no texture" value.
    ColorChannel<Reference> read{{0.0f, 0.0f, 0.0f}, Reference{entt::entity{4}}};
    readAll(expected, [&](InputArchive& in) { readColorChannel(in, read); });
    EXPECT_EQ(read, channel);
}

// The first version word belongs to the pair, the second to the date and the third to the time.
// The fields are compared as literals, so changing a default of the component fails here as well.
TEST(SnapshotEncodings, WritesTheDefaultDateAndTimeAsTheirFieldsBehindVersionWords) {
    const DateTimeComponent dateTime;
    EXPECT_EQ(written([&](OutputArchive& out) { writeDateTime(out, dateTime.date, dateTime.time); }),
              cat({vw(), vw(), u32(6), u32(5), u32(1987), vw(), u32(11), u32(30), u32(0)}));
}

// A lenient reader skips a value of another version after its four-byte version word and keeps
// what the target held; the next read starts right after that word. A strict reader refuses it.
TEST(SnapshotEncodings, AValueOfAnotherVersionConsumesOnlyItsVersionWord) {
    // Version 2 followed by a double makes 12 bytes. The lenient read takes 4 of them, which
    // leaves the 8 that the plain read below turns into 7.0.
    const Bytes bytes = cat({u32(2), f64(7.0)});
    double value = 3.0;
    InputArchive lenient(bytes);
    readVersionedDouble(lenient, value);
    EXPECT_EQ(value, 3.0);
    EXPECT_EQ(lenient.remaining(), 8u);
    EXPECT_EQ(lenient.read<double>(), 7.0);

    InputArchive strict(bytes, InputArchive::Versions::Strict);
    EXPECT_THROW(readVersionedDouble(strict, value), std::runtime_error);
}

// The stored spelling of Front is "Font", and these strings go into archives, so correcting it
// would change the bytes written. Values outside an enum still get a string: "Count" for the
// camera, "Unknown" for the render type.
TEST(SnapshotEncodings, NamesTheAuxiliaryViewsAndModesAsStored) {
    EXPECT_EQ(auxiliaryCameraToString(AuxiliaryCamera::Front), "Font");
    EXPECT_EQ(auxiliaryCameraToString(AuxiliaryCamera{9}), "Count");
    EXPECT_EQ(heliodonModeToString(HeliodonMode::None), "Unknown");
    EXPECT_EQ(renderTypeToString(RenderType::Panorama), "Panorama");
    EXPECT_EQ(renderTypeToString(RenderType{7}), "Unknown");
    // None of these is the spelling that gets written, yet each gives Front. Matching is exact in
    // case, and an unmatched name falls back to Front without an error.
    for (const char* name : {"Front", "Count", "font"}) {
        EXPECT_EQ(auxiliaryCameraFromString(name), AuxiliaryCamera::Front) << name;
    }
    EXPECT_EQ(heliodonModeFromString("Unknown"), HeliodonMode::None);
    EXPECT_EQ(written([](OutputArchive& out) { writeEnumName(out, "Font"); }), str("Font"));
}

TEST(SnapshotEncodings, AnAddressThatDoesNotParseLeavesTheTargetAsItWas) {
    Uri uri;
    // `readAll` also checks here that the text is consumed although it does not parse, so the
    // reader stays in step with the archive.
    readAll(str("no scheme here"), [&](InputArchive& in) { readUriText(in, uri); });
    EXPECT_FALSE(uri.isValid());

    readAll(str("importer://1234#56"), [&](InputArchive& in) { readUriText(in, uri); });
    EXPECT_EQ(uri.toString(), "importer://1234#56");
    EXPECT_EQ(uri.fragment(), "56");
    // The target now holds a valid address, which tells keeping the old value apart from resetting
    // it.
    readAll(str(""), [&](InputArchive& in) { readUriText(in, uri); });
    EXPECT_EQ(uri.toString(), "importer://1234#56");
}

// The 40 bytes are too few for even one 4x4 float matrix, so the matrix and its inverse cannot
// come from the archive and have to be rebuilt by the reader.
TEST(SnapshotEncodings, ATransformReadsBackItsLocalValuesAndRecomputesTheRest) {
    Transform original;
    original.setPosition({1.0f, -2.0f, 3.5f});
    original.setRotation({10.0f, 20.0f, 30.0f});
    original.setScale({2.0f, 1.0f, 0.5f});
    const Bytes bytes = written([&](OutputArchive& out) { writeTransform(out, original); });
    EXPECT_EQ(bytes.size(), 40u);

    Transform read;
    readAll(bytes, [&](InputArchive& in) { readTransform(in, read); });
    EXPECT_EQ(read, original);
    // `original` is brought up to date by hand before the comparison. `read` gets no such call,
    // because reading must leave its matrices ready for use.
    original.updateMatrix(nullptr);
    EXPECT_EQ(read.matrix(), original.matrix());
    EXPECT_EQ(read.inverse(), original.inverse());
}

// Key 3 comes twice, first with one pair and then with none; the later, empty entry is consumed
// but does not replace the first. Key 9, held by the target before, is gone, so reading replaces
// the map and does not merge into it.
TEST(SnapshotEncodings, AUvMapKeepsTheFirstEntryOfARepeatedKey) {
    const Bytes bytes = cat({u64(2), u32(3), u64(1), f32(0.5f), f32(0.25f), u32(3), u64(0)});
    UvMap map{{9, {{1.0f, 1.0f}}}};
    readAll(bytes, [&](InputArchive& in) { readUvMap(in, map); });
    EXPECT_EQ(map, (UvMap{{3, {{0.5f, 0.25f}}}}));
}

// The leading byte says that the value is absent: 1 for nothing, 0 for a value. A 32-bit index
// follows, 0 for int, 1 for float and 2 for string, so the order of the variant's alternatives is
// part of the format.
TEST(SnapshotEncodings, WritesOptionValuesAsOptionalAndVariant) {
    using Value = std::optional<ImporterOption::Value>;
    struct Case {
        Value value;
        Bytes bytes;
    };
    const Case cases[] = {
        {std::nullopt, u8(1)},
        {ImporterOption::Value{5}, cat({u8(0), i32(0), i32(5)})},
        {ImporterOption::Value{1.5f}, cat({u8(0), i32(1), f32(1.5f)})},
        {ImporterOption::Value{std::string("up")}, cat({u8(0), i32(2), str("up")})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written([&](OutputArchive& out) { writeOptionValue(out, c.value); }), c.bytes);
        // An old string in the target makes the empty case meaningful, since reading nothing has
        // to clear it.
        Value read = ImporterOption::Value{std::string("old")};
        readAll(c.bytes, [&](InputArchive& in) { readOptionValue(in, read); });
        EXPECT_EQ(read, c.value);
    }

    Value read;
    // Index 3 is one past the string alternative. Four bytes follow it, so the refusal comes from
    // the index and not from data running out.
    const Bytes badIndex = cat({u8(0), i32(3), i32(5)});
    InputArchive in(badIndex);
    try {
        readOptionValue(in, read);
        ADD_FAILURE() << "an index of no alternative was read";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid 'index' selector when deserializing std::variant");
    }
}

// Counts are checked against the data left before anything is sized by them.
TEST(SnapshotEncodings, RefusesCountsLargerThanTheDataLeft) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::function<void(InputArchive&)> read;
    };
    // The cases capture these targets by reference and share them, which lets the checks after the
    // loop see whether a refused read left anything behind.
    std::string text;
    std::vector<std::string> texts;
    std::vector<entt::entity> entities;
    UvMap map;
    // The last case guards the arithmetic of the check. A pair takes 8 bytes, and 2^61 pairs times
    // 8 is 2^64, which wraps to 0 in 64 bits and would look as if it fitted. The entity list is
    // one entry short: two entities need 8 bytes and 4 are left.
    const Case cases[] = {
        {"string", u64(~std::uint64_t{0}),
         [&](InputArchive& in) {
             readString(in, text);
         }},
        {"string one byte short", cat({u64(4), hex({'a', 'b', 'c'})}),
         [&](InputArchive& in) {
             readString(in, text);
         }},
        {"string list", u64(3),
         [&](InputArchive& in) {
             readStringList(in, texts);
         }},
        {"entity list", cat({u64(2), u32(1)}),
         [&](InputArchive& in) {
             readEntityList(in, entities);
         }},
        {"entity link list", cat({u64(1), u32(1)}),
         [&](InputArchive& in) {
             readEntityLinkList(in, entities);
         }},
        {"UV map", u64(1),
         [&](InputArchive& in) {
             readUvMap(in, map);
         }},
        {"UV pairs", cat({u64(1), u32(0), u64(std::uint64_t{1} << 61)}),
         [&](InputArchive& in) {
             readUvMap(in, map);
         }},
    };
    for (const Case& c : cases) {
        InputArchive in(c.bytes);
        EXPECT_THROW(c.read(in), std::runtime_error) << c.name;
    }
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(entities.empty());
}

// The last two bytes are the wrap flags. A 7 has to become a proper `true`, as copying the raw
// byte into a bool would give it an invalid representation.
TEST(SnapshotEncodings, ReadsAnyNonZeroByteAsTrue) {
    TextureSettingsComponent settings;
    const Bytes bytes = cat({vw(), f32(0), f32(0), f32(0), f32(0), f32(0), f32(1), f32(1), u8(0), u8(7)});
    readAll(bytes, [&](InputArchive& in) { readTextureSettings(in, settings); });
    EXPECT_EQ(settings.wrap, glm::bvec2(false, true));
}

} // namespace
} // namespace quorin::dawn
