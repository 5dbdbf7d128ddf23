/*
 * Turns parsed JSON from the media store and from packages into tag, media and asset records, and
 * writes asset and package information back as JSON. The readers fill a record passed by
 * reference: an absent optional member leaves its field as it was, while a member of an unusable
 * type mostly throws a json exception. Fields are assigned one after another, so a throw can leave
 * a record partly filled. `readMediaInfo` uses the tag, metadata and translation readers for its
 * nested members, and integers pass through a shared conversion that bounds floating-point input.
 */
#include "online/MediaPackageRecords.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::dawn {
namespace {

using nlohmann::json;

// A member of an object; null when the value is not an object or lacks it.
const json* member(const json& value, const char* name) {
    if (!value.is_object()) {
        return nullptr;
    }
    const auto found = value.find(name);
    // A member that holds null still gives a pointer, so it does not count as absent: "cover":
    // null makes the later string read throw, where a missing "cover" is skipped.
    return found == value.end() ? nullptr : &*found;
}

// Throws the JSON library's own exception type and appends the name of the value's actual type, so
// a caller handles these errors like those the library raises itself.
[[noreturn]] void typeError(int id, const std::string& what, const json& value) {
    throw json::type_error::create(id, what + value.type_name(), &value);
}

std::int32_t clampedFloat(double number) {
    // NaN compares false with both bounds below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(number)) {
        return 0;
    }
    const double cut = std::trunc(number);
    // Both limits are exactly representable as double, so these comparisons lose nothing. For
    // example, -2.7 is cut to -2 and 3e9 is held at 2147483647.
    if (cut <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (cut >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(cut);
}

// A number as a 32-bit integer: integers as they are (kept to their low 32 bits), floating-point
// numbers cut toward zero (and held within the range, so that no conversion is undefined),
// booleans as 0 or 1 when `booleans` allows them; anything else is the type error 302.
std::int32_t toInt32(const json& value, bool booleans) {
    if (value.is_number_float()) {
        return clampedFloat(value.get<double>());
    }
    if (value.is_number_unsigned()) {
        // Integers wrap where floating-point numbers are clamped: 4294967295 becomes -1, but
        // 4294967295.0 becomes 2147483647.
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) {
        return static_cast<std::int32_t>(value.get<std::int64_t>());
    }
    if (booleans && value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    typeError(302, "type must be number, but is ", value);
}

// The kinds as the media store numbers them; None for another number.
Archetype::Type typeFromStoreNumber(std::int64_t number) {
    switch (number) {
    case 4096:
        return Archetype::Type::Material;
    case 8192:
        return Archetype::Type::Mesh;
    case 16384:
        return Archetype::Type::Texture;
    case 2:
        return Archetype::Type::ObjectDefinition;
    default:
        return Archetype::Type::None;
    }
}

// Each item is either plain text, taken as the label, or an object of exactly two members,
// "description" and "label". An object of any other size goes to the text branch and throws there,
// as does a pair that lacks one of the two names.
void readTranslations(const json& value, std::map<std::string, Translation>& translations) {
    for (const auto& item : value.items()) {
        const json& entry = item.value();
        Translation translation;
        if ((entry.is_object() || entry.is_array()) && entry.size() == 2) {
            if (entry.is_array()) {
                typeError(305, "cannot use operator[] with a string argument with ", entry);
            }
            translation.description = entry.at("description").get<std::string>();
            translation.label = entry.at("label").get<std::string>();
        } else {
            translation.label = entry.get<std::string>();
        }
        // `emplace` keeps an entry that the map already holds for this key.
        translations.emplace(item.key(), std::move(translation));
    }
}

// A label read from "label" or "name" when present and not empty.
std::string fallbackLabel(const json& value) {
    for (const char* name : {"label", "name"}) {
        if (const json* found = member(value, name)) {
            std::string label = found->get<std::string>();
            if (!label.empty()) {
                return label;
            }
        }
    }
    return {};
}

} // namespace

// Also accepts booleans, so true reads as 1; text and null throw.
std::int32_t readInt32(const json& value) {
    return toInt32(value, true);
}

void readMediaId(const json& value, MediaId& id) {
    id.uuid = value.get<std::string>();
}

void readTagInfo(const json& value, TagInfo& tag) {
    if (const json* id = member(value, "id")) {
        readMediaId(*id, tag.id);
    }
    if (const json* translations = member(value, "translations")) {
        tag.labels = translations->get<std::map<std::string, std::string>>();
    }
    if (const json* count = member(value, "count")) {
        if (count->is_number()) {
            tag.count = toInt32(*count, false);
        } else if (count->is_string()) {
            // `std::stoi` reads leading digits ("12 items" gives 12) and throws
            // std::invalid_argument or std::out_of_range otherwise. These are not json exceptions,
            // so a caller catching only those would let them through.
            tag.count = std::stoi(count->get<std::string>());
        }
    }
}

void readTagList(const json& value, std::vector<TagInfo>& tags) {
    const auto elements = value.get<std::vector<json>>();
    // The list is built aside and moved in at the end, so an element that throws leaves `tags`
    // unchanged.
    std::vector<TagInfo> read;
    read.reserve(elements.size());
    for (const json& element : elements) {
        TagInfo tag;
        readTagInfo(element, tag);
        read.push_back(std::move(tag));
    }
    tags = std::move(read);
}

// Keeps text as it is and numbers as whole numbers in text (2.9 becomes "2"); entries of other
// types are skipped without an error.
void readMetadata(const json& value, std::map<std::string, std::string>& metadata) {
    for (const auto& item : value.items()) {
        const json& entry = item.value();
        if (entry.is_string()) {
            metadata.emplace(item.key(), entry.get<std::string>());
        } else if (entry.is_number()) {
            metadata.emplace(item.key(), std::to_string(toInt32(entry, false)));
        }
    }
}

// Accepts the record itself or an object that wraps it in "media". A value that is no object
// changes nothing, since each lookup then finds no member.
void readMediaInfo(const json& input, MediaInfo& info) {
    // The record is read where it stands: copying a value recurses once per level.
    const json* record = &input;
    if (const json* media = member(input, "media")) {
        record = media;
    }
    const json& value = *record;
    if (const json* id = member(value, "id")) {
        readMediaId(*id, info.id);
    }
    if (const json* tags = member(value, "tags")) {
        readTagList(*tags, info.tags);
    }
    if (const json* price = member(value, "price")) {
        info.price = readInt32(*price);
    }
    if (const json* metadata = member(value, "metadata")) {
        readMetadata(*metadata, info.metadata);
    }
    if (const json* cover = member(value, "cover")) {
        info.cover = cover->get<std::string>();
    }
    if (const json* date = member(value, "created_at")) {
        info.createdAt = date->get<std::string>();
    }
    if (const json* date = member(value, "updated_at")) {
        info.updatedAt = date->get<std::string>();
    }
    // Read after the underscore spelling, so when a record carries both, "createdAt" and
    // "updatedAt" win.
    if (const json* date = member(value, "createdAt")) {
        info.createdAt = date->get<std::string>();
    }
    if (const json* date = member(value, "updatedAt")) {
        info.updatedAt = date->get<std::string>();
    }
    if (const json* status = member(value, "mediaStatus")) {
        info.status = static_cast<MediaStatus>(toInt32(*status, false));
    }
    if (const json* translations = member(value, "translations")) {
        readTranslations(*translations, info.translations);
    }
    // Must follow the reading of "translations": the single label is only a substitute when no
    // translation is there, including any that `info` held before the call.
    if (info.translations.empty()) {
        const std::string label = fallbackLabel(value);
        if (!label.empty()) {
            info.translations = translationsFromLabel(label);
        }
    }
    if (const json* type = member(value, "type")) {
        if (type->is_number()) {
            info.type = static_cast<MediaType>(toInt32(*type, false));
        } else if (type->is_string()) {
            info.type = mediaTypeFromStoreCode(type->get<std::string>());
        }
    }
    if (const json* owned = member(value, "owned")) {
        if (owned->is_number()) {
            // Compared as a double, not cut to an integer, so 0.5 counts as owned.
            info.owned = owned->get<double>() != 0.0;
        } else if (owned->is_boolean()) {
            info.owned = owned->get<bool>();
        }
    }
    if (const json* illimited = member(value, "illimited")) {
        info.illimited = illimited->get<bool>();
    }
    if (const json* brand = member(value, "brand")) {
        if (const json* name = member(*brand, "name")) {
            info.brand = name->get<std::string>();
        }
    }
    if (const json* version = member(value, "version")) {
        info.version = readInt32(*version);
    }
}

// Falls back from the asked language to "en", then to empty text. An entry found with an empty
// label is returned as it is, without trying the next.
std::string MediaInfo::localizedName(const std::string& code) const {
    if (const auto found = translations.find(code); found != translations.end()) {
        return found->second.label;
    }
    if (const auto english = translations.find("en"); english != translations.end()) {
        return english->second.label;
    }
    return {};
}

std::map<std::string, Translation> translationsFromLabel(const std::string& label) {
    std::map<std::string, Translation> translations;
    translations.emplace("", Translation{label, {}});
    // The loop casts each number from 0 up to `Language::Zh`, so the enumeration has to stay
    // without gaps and a language added after `Zh` would get no entry.
    for (std::int32_t language = 0; language <= static_cast<std::int32_t>(Language::Zh); ++language) {
        translations.emplace(languageCode(static_cast<Language>(language)), Translation{label, {}});
    }
    return translations;
}

// The higher count decides first, the selection only between equal counts: ranking a selected
// tag before every unselected one whatever the counts would make the order contradict itself
// (each of two tags before the other), which sorting cannot work with.
bool tagRankBefore(const TagInfo& a, const TagInfo& b, const std::vector<std::string>& selected) {
    if (a.count != b.count) {
        return a.count > b.count;
    }
    const auto isSelected = [&](const TagInfo& tag) {
        return std::find(selected.begin(), selected.end(), tag.id.uuid) != selected.end();
    };
    // With counts 5 and 3 the tag of 5 comes first even if only the other is selected; at 5 and 5
    // the selected one does. Two tags alike in both give false either way, as sorting requires.
    return isSelected(a) && !isSelected(b);
}

void readAssetInfo(const json& value, MediaAssetInfo& info) {
    if (const json* uri = member(value, "uri")) {
        info.uri = uri->get<std::string>();
    }
    if (const json* name = member(value, "name")) {
        info.name = name->get<std::string>();
    }
    // The only required member: `at` throws when "type" is missing.
    const json& type = value.at("type");
    if (type.is_number()) {
        // Integers stay 64 bits wide here, so 4294971392 is not folded to 4096 and matches no
        // kind. An unknown number leaves `info.type` as it was.
        const Archetype::Type kind = typeFromStoreNumber(type.is_number_float()
                                                             ? std::int64_t{clampedFloat(type.get<double>())}
                                                             : type.get<std::int64_t>());
        if (kind != Archetype::Type::None) {
            info.type = kind;
        }
    } else if (type.is_string()) {
        info.type = Archetype::typeFromString(type.get<std::string>());
    }
    if (const json* dependencies = member(value, "dependencies")) {
        info.dependencies = dependencies->get<std::vector<std::string>>();
    }
    if (const json* metadata = member(value, "metadata")) {
        info.metadata = metadata->get<std::map<std::string, std::string>>();
    }
}

namespace {

// Null becomes an empty object and an existing object keeps its members, so the writers below
// replace only the names they set. Anything else throws before a member is written.
void makeObject(json& value) {
    if (value.is_null()) {
        value = json::object();
    } else if (!value.is_object()) {
        typeError(311, "cannot use emplace() with ", value);
    }
}

} // namespace

void writeAssetInfo(json& value, const MediaAssetInfo& info) {
    makeObject(value);
    value["uri"] = info.uri;
    value["name"] = info.name;
    // Written as text, which `readAssetInfo` takes through its string branch rather than the
    // store's numbers.
    value["type"] = Archetype::typeToString(info.type);
    value["dependencies"] = info.dependencies;
    value["metadata"] = info.metadata;
}

// Writes two members only, under names that `readMediaInfo` reads.
void writePackageInfo(json& value, const MediaInfo& info) {
    makeObject(value);
    value["version"] = info.version;
    value["createdAt"] = info.createdAt;
}

} // namespace quorin::dawn
