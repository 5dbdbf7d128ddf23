#pragma once

#include "api/Archetype.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorin::dawn {

// The identifier of a media of the media store: the name of its chunks in a media package.
using MediaId = std::string;

// The catalogue record of a media package. Packages record the version of their layout; this
// program reads packages up to kMediaPackageVersion.
struct MediaInfo {
    std::int64_t version = 1;
    std::string createdAt;
};

inline constexpr std::int64_t kMediaPackageVersion = 1;

// What a media package says of one asset it holds: the address that the package's other assets
// use for it, its name and kind, the addresses it depends on and its metadata.
struct MediaAssetInfo {
    std::string uri;
    std::string name;
    Archetype::Type type = Archetype::Type::None;
    std::vector<std::string> dependencies;
    std::map<std::string, std::string> metadata;
};

// The record read from `object`, or from its "media" member when it has one; a missing
// "version" reads as 0. Throws nlohmann::json's type errors for members of the wrong type.
[[nodiscard]] MediaInfo readMediaInfo(const nlohmann::json& object);
// "uri", "name", "type" (a kind's name, or one of the store's numbers 4096, 8192, 16384 and 2,
// read as Material, Mesh, Texture and ObjectDefinition; other values read as None),
// "dependencies" (an array of texts) and "metadata" (an object of texts). Missing members keep
// their defaults; members of the wrong type throw nlohmann::json's type errors.
[[nodiscard]] MediaAssetInfo readAssetInfo(const nlohmann::json& object);

// Turn a null `value` into an object and insert the record's members; a value of another type
// than null or object throws nlohmann::json's type error.
void writeAssetInfo(nlohmann::json& value, const MediaAssetInfo& info);
void writePackageInfo(nlohmann::json& value, const MediaInfo& info);

// The media id of a package that the media store keeps on disk: the third-to-last component of
// a path whose second-to-last is "mediastore.medx"; none for any other path.
[[nodiscard]] std::optional<MediaId> mediaIdFromPackagePath(const std::filesystem::path& path);

} // namespace quorin::dawn
