// The catalogue records of the media store, the package information of media packages, and the
// media-store client's request paths.
#include "online/MediaManagerImpl.h"
#include "online/MediaPackageRecords.h"
#include "online/MediaStoreClient.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using nlohmann::json;
using Type = Archetype::Type;

// Each call starts from a fresh MediaInfo, so a member the text leaves out shows its default. When
// readMediaInfo throws, the half-filled record is lost with this frame; a test that wants to see
// what was read before a failure has to call readMediaInfo on an object of its own.
MediaInfo mediaOf(const std::string& text) {
    MediaInfo info;
    readMediaInfo(json::parse(text), info);
    return info;
}

MediaAssetInfo assetOf(const json& value) {
    MediaAssetInfo info;
    readAssetInfo(value, info);
    return info;
}

// Gives 0 when the action ends without an exception, which no error of the JSON library can be
// mistaken for, as its identifiers are three-digit numbers. An exception of another type is not
// caught here and fails the calling test.
template <typename Error> int errorIdOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.id;
    }
    return 0;
}

// --- catalogue records -------------------------------------------------------------------------

TEST(MediaRecords, ReadsAFullStoreRecordAndItsMediaMember) {
    // The values are chosen to need conversion: a fractional price, a number for a flag, a tag
    // count with letters behind its digits, both spellings of the creation date, a fractional
    // status and a translation given as plain text beside one given as an object.
    const std::string inner = R"({"id":"m-1","price":12.9,"owned":2,"illimited":true,"brand":{"name":"Oak & Co"},
        "tags":[{"id":"t1","translations":{"en":"Wood"},"count":"12ab"},{"id":"t2"}],
        "metadata":{"s":"text","n":3.9,"b":true,"a":[1]},"cover":"c.png","created_at":"x","createdAt":"2024-01-01",
        "updatedAt":"2024-02-02 10:00:00","mediaStatus":2.5,"type":"slno","version":1,
        "translations":{"en":{"label":"Chair","description":"A chair"},"fr":"Chaise"}})";
    const MediaInfo direct = mediaOf(inner);
    EXPECT_EQ(direct.id.uuid, "m-1");
    EXPECT_EQ(direct.price, 12);
    EXPECT_TRUE(direct.owned);
    EXPECT_TRUE(direct.illimited);
    EXPECT_EQ(direct.brand, "Oak & Co");
    ASSERT_EQ(direct.tags.size(), 2U);
    // The count is read from the digits the text starts with, so "12ab" gives 12. The second tag
    // has no count at all and keeps -1, which tells "not counted" from a count of 0.
    EXPECT_EQ(direct.tags[0].count, 12);
    EXPECT_EQ(direct.tags[0].labels.at("en"), "Wood");
    EXPECT_EQ(direct.tags[1].count, -1);
    // Only text and numbers survive in the metadata: 3.9 is cut to "3", while the boolean "b" and
    // the array "a" are left out without an error.
    EXPECT_EQ(direct.metadata, (std::map<std::string, std::string>{{"n", "3"}, {"s", "text"}}));
    EXPECT_EQ(direct.createdAt, "2024-01-01") << "the later of the two keys wins";
    EXPECT_EQ(direct.status, MediaStatus::Downloaded);
    EXPECT_EQ(direct.type, MediaType::Object);
    EXPECT_EQ(direct.translations.at("en"), (Translation{"Chair", "A chair"}));
    EXPECT_EQ(direct.translations.at("fr"), (Translation{"Chaise", ""}));
    EXPECT_EQ(direct.translations.size(), 2U);

    // A store reply may hold the record directly or inside a "media" member; both forms have to
    // give the same result.
    const MediaInfo wrapped = mediaOf(R"({"media":)" + inner + "}");
    EXPECT_EQ(wrapped.id.uuid, direct.id.uuid);
    EXPECT_EQ(wrapped.translations, direct.translations);
    EXPECT_EQ(wrapped.price, direct.price);
}

TEST(MediaRecords, DefaultsAndLabelFallbacks) {
    const MediaInfo empty = mediaOf("{}");
    EXPECT_EQ(empty.version, 1);
    EXPECT_EQ(empty.type, MediaType::None);
    EXPECT_EQ(empty.price, -1);
    EXPECT_EQ(empty.status, MediaStatus::Store);
    EXPECT_TRUE(empty.translations.empty());

    const MediaInfo labelled = mediaOf(R"({"label":"Lamp"})");
    // A record with a label but no translations gets that label under ten codes, the empty one
    // among them, each with an empty description. A lookup in one of those languages therefore
    // finds the label.
    ASSERT_EQ(labelled.translations.size(), 10U);
    for (const char* code : {"", "de", "en", "es", "fr", "it", "ja", "ko", "ru", "zh"}) {
        EXPECT_EQ(labelled.translations.at(code), (Translation{"Lamp", ""})) << code;
    }
    // An empty label counts as a missing one, so "name" takes its place. In the line below, the
    // record has translations of its own and the label is not spread: one entry remains instead of
    // ten.
    EXPECT_EQ(mediaOf(R"({"label":"","name":"Named"})").translations.at("en").label, "Named");
    EXPECT_EQ(mediaOf(R"({"label":"L","translations":{"en":"T"}})").translations.size(), 1U);

    struct Case {
        const char* type;
        MediaType expected;
    };
    // A known text and a known number both name a type. An unknown text gives Unset, whereas a
    // value that is neither text nor number gives None, the same as a record without a type.
    for (const Case& c : {Case{R"("slno")", MediaType::Object}, Case{R"("other")", MediaType::Unset},
                          Case{"3", MediaType::Texture}, Case{"true", MediaType::None}}) {
        EXPECT_EQ(mediaOf(std::string(R"({"type":)") + c.type + "}").type, c.expected) << c.type;
    }
    // Huge floating-point numbers are held within the range instead of overflowing.
    EXPECT_EQ(mediaOf(R"({"price":1e300})").price, std::numeric_limits<std::int32_t>::max());
}

TEST(MediaRecords, MembersOfTheWrongTypeRaiseTheLibrarysErrors) {
    using TypeError = json::type_error;
    // 302 is the library's error for a value of the wrong type and 305 the one for looking up a
    // key by name in something that is no object. A tag count without any leading digit ends in
    // std::invalid_argument instead, so callers have to expect more than the JSON library's
    // exceptions.
    EXPECT_EQ(errorIdOf<TypeError>([] { mediaOf(R"({"illimited":1})"); }), 302);
    EXPECT_EQ(errorIdOf<TypeError>([] { mediaOf(R"({"mediaStatus":true})"); }), 302);
    EXPECT_EQ(errorIdOf<TypeError>([] { mediaOf(R"({"cover":null})"); }), 302);
    EXPECT_EQ(errorIdOf<TypeError>([] { mediaOf(R"({"tags":{}})"); }), 302);
    EXPECT_EQ(errorIdOf<TypeError>([] { mediaOf(R"({"translations":{"en":["a","b"]}})"); }), 305);
    EXPECT_THROW(mediaOf(R"({"tags":[{"count":"none"}]})"), std::invalid_argument);
    // Fields read before the failure keep their values.
    MediaInfo info;
    // The identifier is read before the price. A price given as text raises an error, unlike a
    // tag's count, for which text is accepted.
    EXPECT_THROW(readMediaInfo(json::parse(R"({"id":"kept","price":"12"})"), info), TypeError);
    EXPECT_EQ(info.id.uuid, "kept");
}

// Arrays nested `depth` levels deep, around `inner`.
std::string nested(std::size_t depth, const std::string& inner = {}) {
    // A depth of 2 around "1" gives "[[1]]". With an empty inner text the innermost array is
    // simply empty.
    return std::string(depth, '[') + inner + std::string(depth, ']');
}

// Objects nested `depth` levels deep, each in the member "a" of the one around it.
std::string nestedObjects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"a":)";
    }
    return text + "1" + std::string(depth, '}');
}

// Copying, comparing or dumping a value recurses once per level: a text nested deeper than any
// record is refused as it is parsed, from a reply's text and from a chunk's bytes alike, with a
// message that says why. The parser counts objects and arrays alike.
TEST(MediaRecords, JsonNestedDeeperThanAnyRecordIsRefusedAsItIsParsed) {
    struct Case {
        const char* name;
        std::string text;
        bool refused;
    };
    const Case cases[] = {
        {"20,000 arrays in a record's metadata", R"({"id":"m","metadata":)" + nested(20'000) + "}", true},
        {"20,000 arrays as a record's media member", R"({"media":)" + nested(20'000) + "}", true},
        {"objects as deep as arrays", nestedObjects(static_cast<std::size_t>(kMaxJsonDepth) + 1), true},
        {"the deepest level allowed", nested(static_cast<std::size_t>(kMaxJsonDepth), "1"), false},
        {"one level more", nested(static_cast<std::size_t>(kMaxJsonDepth) + 1, "1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes(c.text.begin(), c.text.end());
        // The accepted text goes through both parsers and has to give equal values. The refused
        // ones are run separately below, because an exception from the first parser would keep the
        // second from being tried.
        if (!c.refused) {
            EXPECT_EQ(parseJsonText(c.text), parseJsonBytes(bytes));
            continue;
        }
        for (const auto& parse : std::vector<std::function<json()>>{[&] { return parseJsonText(c.text); },
                                                                    [&] {
                                                                        return parseJsonBytes(bytes);
                                                                    }}) {
            try {
                static_cast<void>(parse());
                ADD_FAILURE() << "accepted";
            } catch (const JsonTooDeep& error) {
                // The message spells out the limit, so a change of kMaxJsonDepth has to go
                // together with the 64 in this text.
                EXPECT_NE(std::string(error.what()).find("nests more than 64 levels"), std::string::npos)
                    << error.what();
            }
        }
    }
    // A record read where it stands, through its "media" member, as deep as allowed.
    MediaInfo info;
    // Three of the allowed levels are used up by the outer object, the media object and the
    // metadata object. With a limit of 64 that leaves 61 arrays, and the value sits exactly at the
    // limit. The array itself is then dropped from the metadata, as it is neither text nor number.
    readMediaInfo(parseJsonText(R"({"media":{"id":"m","metadata":{"k":"v","deep":)" +
                                nested(static_cast<std::size_t>(kMaxJsonDepth) - 3, "1") + "}}}"),
                  info);
    EXPECT_EQ(info.id.uuid, "m");
    EXPECT_EQ(info.metadata, (std::map<std::string, std::string>{{"k", "v"}}));
}

TEST(MediaRecords, TagsRankByCountThenBySelection) {
    TagInfo many{{}, MediaId("many"), 5};
    TagInfo few{{}, MediaId("few"), 1};
    TagInfo selectedFew{{}, MediaId("sel"), 1};
    const std::vector<std::string> selected{"sel"};
    EXPECT_TRUE(tagRankBefore(many, few, selected));
    EXPECT_FALSE(tagRankBefore(few, many, selected));
    EXPECT_TRUE(tagRankBefore(selectedFew, few, selected));
    EXPECT_FALSE(tagRankBefore(few, selectedFew, selected));
    // Never each before the other: a selected tag with fewer media ranks after one with more.
    EXPECT_FALSE(tagRankBefore(selectedFew, many, selected));
    EXPECT_TRUE(tagRankBefore(many, selectedFew, selected));
}

// --- package and asset information -------------------------------------------------------------

TEST(MediaRecords, ReadsAssetKindsByNameAndByTheStoreNumbers) {
    struct Case {
        json type;
        Type expected;
    };
    const Case cases[] = {
        {"Material", Type::Material},  {"ObjectDefinition", Type::ObjectDefinition},
        {4096, Type::Material},        {8192, Type::Mesh},
        {16384, Type::Texture},        {2, Type::ObjectDefinition},
        {5, Type::None},               {"NoSuchKind", Type::None},
    };
    // An unknown number or name gives None and raises nothing. A missing type is different: the
    // record without one below ends with error 403, the library's answer to a key that is not
    // there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.dump());
        const MediaAssetInfo info = assetOf({{"uri", "storage://a"}, {"name", "n"}, {"type", c.type}});
        EXPECT_EQ(info.type, c.expected);
        EXPECT_EQ(info.uri, "storage://a");
    }
    EXPECT_EQ(errorIdOf<json::out_of_range>([] { assetOf({{"uri", "storage://a"}}); }), 403);
    EXPECT_EQ(errorIdOf<json::type_error>([] { assetOf(json::array()); }), 304);
    EXPECT_EQ(errorIdOf<json::type_error>([] { assetOf({{"type", 2}, {"dependencies", "storage://b"}}); }), 302);
    // Metadata of an asset has to be text throughout. A number raises an error here, while the
    // metadata of a media record converts it.
    EXPECT_EQ(errorIdOf<json::type_error>([] { assetOf({{"type", 2}, {"metadata", {{"k", 1}}}}); }), 302);
}

TEST(MediaRecords, WritesInformationInKeyOrderAndReadsItBack) {
    for (const Type type : {Type::Material, Type::Mesh, Type::Texture, Type::ObjectDefinition}) {
        MediaAssetInfo info;
        info.uri = "storage://abc";
        info.name = "Chaise \u00e9t\u00e9";
        info.type = type;
        info.dependencies = {"storage://m", "storage://n"};
        info.metadata = {{"nb_materiaux", "2"}};
        json value;
        writeAssetInfo(value, info);
        const MediaAssetInfo back = assetOf(value);
        EXPECT_EQ(back.type, type);
        EXPECT_EQ(back.dependencies, info.dependencies);
        EXPECT_EQ(back.metadata, info.metadata);
        EXPECT_EQ(back.name, info.name);
        if (type == Type::ObjectDefinition) {
            // The exact bytes are compared for one kind. The keys come out in alphabetical order
            // because the library keeps an object's members sorted, and the accented letters stay
            // UTF-8 instead of turning into escape sequences.
            const auto bytes = compactJsonBytes(value);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
                      "{\"dependencies\":[\"storage://m\",\"storage://n\"],\"metadata\":{\"nb_materiaux\":\"2\"},"
                      "\"name\":\"Chaise \u00e9t\u00e9\",\"type\":\"ObjectDefinition\",\"uri\":\"storage://abc\"}");
        }
    }
    MediaInfo package;
    package.createdAt = "2026-01-02T03:04:05+01:00";
    json record;
    writePackageInfo(record, package);
    // Only the creation time and the version are written; the default price, status and type are
    // not. Read back, they therefore take their defaults again.
    EXPECT_EQ(record.dump(), R"({"createdAt":"2026-01-02T03:04:05+01:00","version":1})");
    const MediaInfo read = mediaOf(record.dump());
    EXPECT_EQ(read.version, 1);
    EXPECT_EQ(read.createdAt, package.createdAt);
    EXPECT_EQ(read.type, MediaType::None);
    EXPECT_TRUE(read.translations.empty());

    json list = json::array();
    EXPECT_EQ(errorIdOf<json::type_error>([&] { writeAssetInfo(list, MediaAssetInfo{}); }), 311);
}

TEST(MediaRecords, FindsTheMediaIdOfAPackagePath) {
    struct Case {
        const char* path;
        std::optional<std::string> expected;
    };
    // The identifier is the path element right before one named exactly "mediastore.medx". A
    // different letter case does not count, and neither does a path that starts with that element,
    // as nothing stands before it.
    const Case cases[] = {
        {"/data/store/4f2a/mediastore.medx/package", "4f2a"},
        {"4f2a/mediastore.medx/Chair.medx", "4f2a"},
        {"mediastore.medx/package", std::nullopt},
        {"4f2a/MediaStore.medx/package", std::nullopt},
        {"/data/chair.medx", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<MediaId> id = MediaManagerImpl::mediaIdOfPackagePath(c.path);
        EXPECT_EQ(id ? std::optional<std::string>(id->uuid) : std::nullopt, c.expected);
    }
}

TEST(MediaRecords, PathSegmentsAreEncodedSoThatTheyStayOneSegment) {
    EXPECT_EQ(percentEncodeSegment("abc-DEF_1.2~"), "abc-DEF_1.2~");
    // The slashes are encoded, so the dots between them can no longer act as a path step and may
    // stay. A segment made of dots alone, as on the next line, has no such protection and its dots
    // are encoded themselves.
    EXPECT_EQ(percentEncodeSegment("a/../b?c#d e"), "a%2F..%2Fb%3Fc%23d%20e");
    EXPECT_EQ(percentEncodeSegment(".."), "%2E%2E");
    EXPECT_EQ(percentEncodeSegment("\xc3\xa9"), "%C3%A9");
}

} // namespace
} // namespace quorin::dawn
