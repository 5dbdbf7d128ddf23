#pragma once

// The byte layouts of the values inside the project's binary archives, one write and one read
// operation per layout. The records of the registry snapshot, the thumbnail blob and the asset
// forms are built from these pairs only, in a fixed field order: nothing in the data says which
// layout comes next.
//
// A composite value that carries a version word writes it (always 1) each time it is written,
// just before its fields. Its reader reads the rest of the value only when the word is 1; for
// another word a lenient archive leaves the target as it was and reads on after the word, a
// strict one throws. Strings and lists are preceded by a u64 count; readers check the count
// against the data left before sizing anything. Readers fill existing objects in place.

#include "api/BoundingBox3.h"
#include "api/Transform.h"
#include "document/EntityEnums.h"
#include "document/ImporterOption.h"
#include "document/Uri.h"
#include "document/components/MaterialComponents.h"
#include "heliodon/Date.h"
#include "heliodon/Time.h"
#include "io/snapshot/BinaryArchives.h"

#include "entt/entt.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quorin::dawn {

class ThumbnailImpl;

// The version word every value is written with.
inline constexpr std::uint32_t kValueVersion = 1;

void writeVersion(OutputArchive& out);
// True when the word read is 1. Otherwise false from a lenient archive; a strict one throws.
[[nodiscard]] bool readVersion(InputArchive& in);

// u64 byte count, then the bytes as held: no terminator, no encoding mark.
void writeString(OutputArchive& out, std::string_view text);
void readString(InputArchive& in, std::string& text);
void writeStringList(OutputArchive& out, std::span<const std::string> texts);
void readStringList(InputArchive& in, std::vector<std::string>& texts);

// The path's text as a string, in the narrow encoding of the file-system interface (UTF-8).
void writePath(OutputArchive& out, const std::filesystem::path& path);
void readPath(InputArchive& in, std::filesystem::path& path);

// The full text of the address. A text that does not parse (the empty one among them) leaves
// the target untouched.
void writeUriText(OutputArchive& out, const Uri& uri);
void readUriText(InputArchive& in, Uri& uri);

void writeVec2(OutputArchive& out, const glm::vec2& value);
void readVec2(InputArchive& in, glm::vec2& value);
void writeVec3(OutputArchive& out, const glm::vec3& value);
void readVec3(InputArchive& in, glm::vec3& value);

void writeVersionedDouble(OutputArchive& out, double value);
void readVersionedDouble(InputArchive& in, double& value);
void writeVersionedVec3(OutputArchive& out, const glm::vec3& value);
void readVersionedVec3(InputArchive& in, glm::vec3& value);

// The bare 32-bit identifier (index and version); the null entity is 0xFFFFFFFF.
void writeEntityId(OutputArchive& out, entt::entity entity);
void readEntityId(InputArchive& in, entt::entity& entity);
// Version word, then the identifier.
void writeEntityLink(OutputArchive& out, entt::entity entity);
void readEntityLink(InputArchive& in, entt::entity& entity);
// Version word, then the entity link of the texture: 12 bytes.
void writeTextureReference(OutputArchive& out, const Reference& reference);
void readTextureReference(InputArchive& in, Reference& reference);
// Version word, the colour as a versioned vec3, the texture reference: 32 bytes.
void writeColorChannel(OutputArchive& out, const ColorChannel<Reference>& channel);
void readColorChannel(InputArchive& in, ColorChannel<Reference>& channel);
// Version word, the value as a versioned f64, the texture reference: 28 bytes.
void writeScalarChannel(OutputArchive& out, const ScalarChannel<Reference>& channel);
void readScalarChannel(InputArchive& in, ScalarChannel<Reference>& channel);

// A string list of flag names: "Public" alone for the empty set, else the names of the flags 1,
// 2 and 4 that are set, in that order. Reading ors the flags of the names; "Public" and names
// not in the table add nothing.
void writeVisibilityList(OutputArchive& out, MaterialVisibility flags);
void readVisibilityList(InputArchive& in, MaterialVisibility& flags);

// u64 count, then bare identifiers.
void writeEntityList(OutputArchive& out, std::span<const entt::entity> entities);
void readEntityList(InputArchive& in, std::vector<entt::entity>& entities);
// u64 count, then entity links, each with its own version word.
void writeEntityLinkList(OutputArchive& out, std::span<const entt::entity> entities);
void readEntityLinkList(InputArchive& in, std::vector<entt::entity>& entities);

// The value's name in its enumeration's table, as a string without a version word. The tables
// and their fallbacks are those of "document/EntityEnums.h".
void writeEnumName(OutputArchive& out, std::string_view name);
[[nodiscard]] std::string readEnumName(InputArchive& in);

// Version word, local position, Euler rotation in degrees, scale: 40 bytes. Reading recomputes
// the derived values as for a transform without a parent.
void writeTransform(OutputArchive& out, const Transform& transform);
void readTransform(InputArchive& in, Transform& transform);

// Version word, min, max: 28 bytes.
void writeBoundingBox(OutputArchive& out, const BoundingBox3& box);
void readBoundingBox(InputArchive& in, BoundingBox3& box);

// Version word, offset, rotation, scale, wrap along the first and the second axis: 34 bytes.
void writeTextureSettings(OutputArchive& out, const TextureSettingsComponent& settings);
void readTextureSettings(InputArchive& in, TextureSettingsComponent& settings);

// Version word; the date (version word, day, month, year); the time (version word, hours,
// minutes, seconds): 36 bytes.
void writeDateTime(OutputArchive& out, const Date& date, const Time& time);
void readDateTime(InputArchive& in, Date& date, Time& time);

// Texture coordinates by part key: u64 count, then per entry the u32 key, a u64 count and that
// many (u, v) pairs. Entries are written in the map's own order. Reading empties the map first;
// of two entries with one key the first stays.
using UvMap = std::unordered_map<std::uint32_t, std::vector<glm::vec2>>;
void writeUvMap(OutputArchive& out, const UvMap& map);
void readUvMap(InputArchive& in, UvMap& map);

// The whole record of a component without data: one byte, ignored on reading.
void writeTagByte(OutputArchive& out);
void readTagByte(InputArchive& in);

// Version word, u32 width, u32 height, u64 pixel count, then each pixel's four bytes (red,
// green, blue, alpha). Reading throws for a pixel count other than width times height and for a
// side longer than kMaxThumbnailSide; a timed thumbnail's time is neither written nor read.
void writeThumbnailBlob(OutputArchive& out, const ThumbnailImpl& thumbnail);
void readThumbnailBlob(InputArchive& in, ThumbnailImpl& thumbnail);

// An importer option's value: one byte, 1 for no value, else 0 followed by the i32 index of
// the alternative held (0 int, 1 float, 2 string) and the alternative. An index that names no
// alternative throws.
void writeOptionValue(OutputArchive& out, const std::optional<ImporterOption::Value>& value);
void readOptionValue(InputArchive& in, std::optional<ImporterOption::Value>& value);

} // namespace quorin::dawn
