#pragma once

#include "api/Archetype.h"
#include "document/MediaEnums.h"
#include "online/JsonText.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {

// The identifier of one media of the media store, as the store writes it: the name of the
// media's chunks in a media package and in the local package store. Nothing checks its form;
// whoever puts it into a request path or a file name must.
class MediaId {
public:
    MediaId() = default;
    MediaId(std::string text) : uuid(std::move(text)) {} // NOLINT(google-explicit-constructor)
    MediaId(const char* text) : uuid(text) {}             // NOLINT(google-explicit-constructor)
    MediaId(const MediaId&) = default;
    MediaId(MediaId&&) noexcept = default;
    MediaId& operator=(const MediaId&) = default;
    MediaId& operator=(MediaId&&) noexcept = default;
    virtual ~MediaId() = default;

    [[nodiscard]] bool operator==(const MediaId& other) const { return uuid == other.uuid; }
    [[nodiscard]] bool operator<(const MediaId& other) const { return uuid < other.uuid; }

    std::string uuid;
};

// The texts of a media in one language.
struct Translation {
    std::string label;
    std::string description;

    [[nodiscard]] bool operator==(const Translation&) const = default;
};

// One tag of the catalogue: its label per language code, its identifier and how many media carry
// it.
struct TagInfo {
    std::map<std::string, std::string> labels;
    MediaId id;
    std::int32_t count = -1;
};

// The status of a media as the media store and the local package store give it: 1 is the store's
// default, 2 a media whose package is in the user's local store, 3 one whose local package is
// older than the store's record; the others are the store's affair.
enum class MediaStatus : std::int32_t {
    Local = 0,
    Store = 1,
    Downloaded = 2,
    Outdated = 3,
};

// Everything known of one media of the store, or of a package's own media.
struct MediaInfo {
    std::map<std::string, Translation> translations;
    MediaId id;
    MediaType type = MediaType::None;
    std::int32_t price = -1;
    bool owned = false;
    bool illimited = false;
    std::string brand;
    std::vector<TagInfo> tags;
    std::map<std::string, std::string> metadata;
    std::string createdAt;
    std::string updatedAt;
    std::string cover;
    MediaStatus status = MediaStatus::Store;
    // The format version of the media's package.
    std::int32_t version = 1;

    // The label in the language of `code` ("en", "fr"...), else the English one, else empty.
    [[nodiscard]] std::string localizedName(const std::string& code) const;
};

// The highest package version this program reads.
inline constexpr std::int32_t kMediaPackageVersion = 1;

// What a media package says of one asset it holds: the address that the package's other assets
// use for it, its name and kind, the addresses it depends on and its metadata. (Named apart from
// the asset classes' own AssetInfo, the metadata map of an asset.)
struct MediaAssetInfo {
    std::string uri;
    std::string name;
    Archetype::Type type = Archetype::Type::None;
    std::vector<std::string> dependencies;
    std::map<std::string, std::string> metadata;
};

// The readers fill a record from a JSON value and change only the fields whose keys they find;
// keys are looked up only in objects. A value of the wrong JSON type throws nlohmann::json's
// type_error (302 for a member of the wrong type), a "count" text without digits std::stoi's
// errors; the fields read before keep their new values.

// A number as a 32-bit integer: integers as they are, floating-point numbers cut toward zero (held
// within the range), booleans as 0 or 1; any other value is the type error 302.
[[nodiscard]] std::int32_t readInt32(const nlohmann::json& value);
// The value must be a string.
void readMediaId(const nlohmann::json& value, MediaId& id);
// "id", "translations" (an object of strings, replacing the labels) and "count" (a number, or a
// text read like std::stoi).
void readTagInfo(const nlohmann::json& value, TagInfo& tag);
// The value must be an array; each element is read into a fresh TagInfo.
void readTagList(const nlohmann::json& value, std::vector<TagInfo>& tags);
// Strings as they are and numbers as their 32-bit decimal text, keyed by member name (object),
// index (array) or the empty key (any other value); other items are skipped, and a key already
// in the map is never replaced.
void readMetadata(const nlohmann::json& value, std::map<std::string, std::string>& metadata);
// A catalogue object of the store, or its "media" member when it has one.
void readMediaInfo(const nlohmann::json& value, MediaInfo& info);
// Ten translations, the empty code and the nine languages, with `label` and no description.
[[nodiscard]] std::map<std::string, Translation> translationsFromLabel(const std::string& label);
// Whether tag `a` ranks before tag `b`: the higher count first; between equal counts, a selected
// tag before one that is not.
[[nodiscard]] bool tagRankBefore(const TagInfo& a, const TagInfo& b, const std::vector<std::string>& selected);

// "uri" and "name" (strings), "type" (required: a kind's name, or one of the store's numbers
// 4096, 8192, 16384 and 2 for Material, Mesh, Texture and ObjectDefinition; other numbers leave
// it), "dependencies" (an array of strings) and "metadata" (an object of strings). Throws
// nlohmann::json's out_of_range 403 without "type", its type_error 304 for a value that is not
// an object.
void readAssetInfo(const nlohmann::json& value, MediaAssetInfo& info);

// Turn a null `value` into an object and set the record's members; a value of another type than
// null or object throws nlohmann::json's type error.
void writeAssetInfo(nlohmann::json& value, const MediaAssetInfo& info);
// "version" and "createdAt".
void writePackageInfo(nlohmann::json& value, const MediaInfo& info);

} // namespace quorin::dawn
