/*
 * Checks how the JSON records of a media package become structs and back: the asset information,
 * the media version and the media id held in a store path. The tests feed literal values to free
 * functions and share no state, so their order does not matter.
 */
#include "online/MediaPackageRecords.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quorin::dawn {
namespace {

using Type = Archetype::Type;

TEST(MediaPackageRecords, ReadsAssetKindsByNameAndByTheStoreNumbers) {
    struct Case {
        nlohmann::json type;
        Type expected;
    };
    // A kind may come as a name or as a number: "Material" and 4096 both give Type::Material. The
    // last two rows, 64 and "NoSuchKind", give Type::None without an exception.
    const Case cases[] = {
        {"Material", Type::Material},  {"ObjectDefinition", Type::ObjectDefinition},
        {4096, Type::Material},        {8192, Type::Mesh},
        {16384, Type::Texture},        {2, Type::ObjectDefinition},
        {64, Type::None},              {"NoSuchKind", Type::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.dump());
        const MediaAssetInfo info = readAssetInfo({{"uri", "storage://a"}, {"name", "n"}, {"type", c.type}});
        EXPECT_EQ(info.type, c.expected);
        EXPECT_EQ(info.uri, "storage://a");
    }
}

TEST(MediaPackageRecords, RefusesDependenciesThatAreNoList) {
    try {
        static_cast<void>(readAssetInfo({{"dependencies", "storage://b"}}));
        // FAIL() leaves the test here, so a call that returns normally cannot pass for a refusal.
        FAIL() << "no error";
    } catch (const nlohmann::json::type_error& error) {
        EXPECT_EQ(error.id, 302);
        EXPECT_NE(std::string(error.what()).find("type must be array, but is string"), std::string::npos);
    }
}

TEST(MediaPackageRecords, WritesAssetInformationInKeyOrderAndReadsItBack) {
    MediaAssetInfo info;
    info.uri = "storage://abc";
    info.name = "Chaise \u00e9t\u00e9";
    info.type = Type::ObjectDefinition;
    info.dependencies = {"storage://m", "storage://n"};
    info.metadata = {{"nb_materiaux", "2"}};
    nlohmann::json value;
    writeAssetInfo(value, info);

    // nlohmann::json sorts object keys by default, so the expected text does not depend on the
    // order in which the members are written.
    EXPECT_EQ(value.dump(), "{\"dependencies\":[\"storage://m\",\"storage://n\"],\"metadata\":{\"nb_materiaux\":\"2\"},"
                            "\"name\":\"Chaise \u00e9t\u00e9\",\"type\":\"ObjectDefinition\",\"uri\":\"storage://abc\"}");
    const MediaAssetInfo back = readAssetInfo(value);
    EXPECT_EQ(back.dependencies, info.dependencies);
    EXPECT_EQ(back.metadata, info.metadata);
    EXPECT_EQ(back.name, info.name);

    // An array has no string keys, so writing named members into it must throw instead of
    // replacing the list.
    nlohmann::json list = nlohmann::json::array();
    EXPECT_THROW(writeAssetInfo(list, info), nlohmann::json::type_error);
}

TEST(MediaPackageRecords, ReadsTheVersionFromTheMediaMemberWhenThereIsOne) {
    EXPECT_EQ(readMediaInfo(nlohmann::json::parse(R"({"version":3})")).version, 3);
    // With both versions present the nested one wins: 2, not 1. With neither, the next line
    // expects 0.
    EXPECT_EQ(readMediaInfo(nlohmann::json::parse(R"({"media":{"version":2},"version":1})")).version, 2);
    EXPECT_EQ(readMediaInfo(nlohmann::json::parse(R"({"title":"x"})")).version, 0);
}

TEST(MediaPackageRecords, FindsTheMediaIdOfAStorePath) {
    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    // The id is the directory right before mediastore.medx. A path that starts with
    // mediastore.medx has no such directory, and other.medx does not mark a store path, so both
    // give nullopt.
    const Case cases[] = {
        {"/data/store/4f2a/mediastore.medx/package", "4f2a"},
        {"4f2a/mediastore.medx/package", "4f2a"},
        {"mediastore.medx/package", std::nullopt},
        {"/data/store/4f2a/other.medx/package", std::nullopt},
        {"/data/chair.medx", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mediaIdFromPackagePath(c.path), c.expected);
    }
}

} // namespace
} // namespace quorin::dawn
