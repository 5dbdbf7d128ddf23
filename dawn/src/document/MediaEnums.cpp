/*
 * Converts the media enums to text, and store codes back to a media type, by lookup in constant
 * tables. Each table joins a list of pairs with a fallback value and an empty fallback text, and
 * the public functions are single lookups in them. The entity kind is mapped by a switch instead.
 */
#include "document/MediaEnums.h"

#include "document/NameTable.h"

namespace quorin::dawn {
namespace {

constexpr NamedValue<MediaType> kMediaTypeNames[] = {
    {MediaType::Material, "Material"},
    {MediaType::Object, "Object"},
    {MediaType::Texture, "Texture"},
};
// MediaType::None has no row here or among the store codes, so it has no text, just like Unset.
constexpr NameTable<MediaType> kMediaTypeTable{kMediaTypeNames, MediaType::Unset, ""};

constexpr NamedValue<MediaType> kStoreCodes[] = {
    {MediaType::Material, "slns"},
    {MediaType::Object, "slno"},
    {MediaType::Texture, "slnp"},
};
constexpr NameTable<MediaType> kStoreCodeTable{kStoreCodes, MediaType::Unset, ""};

constexpr NamedValue<Language> kLanguageCodes[] = {
    {Language::De, "de"}, {Language::En, "en"}, {Language::Es, "es"},
    {Language::Fr, "fr"}, {Language::It, "it"}, {Language::Ja, "ja"},
    {Language::Ko, "ko"}, {Language::Ru, "ru"}, {Language::Zh, "zh"},
};
// Language has no unset value, so a real one fills the fallback; this file only turns languages
// into text.
constexpr NameTable<Language> kLanguageTable{kLanguageCodes, Language::De, ""};

constexpr NamedValue<MediaSort> kSortKeys[] = {
    {MediaSort::PriceAscending, "price-asc"},
    {MediaSort::PriceDescending, "price-desc"},
    {MediaSort::DateAscending, "date-asc"},
    {MediaSort::DateDescending, "date-desc"},
};
constexpr NameTable<MediaSort> kSortTable{kSortKeys, MediaSort::PriceAscending, ""};

} // namespace

std::string mediaTypeName(MediaType type) {
    return kMediaTypeTable.toString(type);
}

std::string mediaTypeStoreCode(MediaType type) {
    return kStoreCodeTable.toString(type);
}

MediaType mediaTypeFromStoreCode(std::string_view code) {
    return kStoreCodeTable.fromString(code);
}

MediaType mediaTypeOf(Archetype::Type kind) noexcept {
    switch (kind) {
    case Archetype::Type::ObjectDefinition:
        return MediaType::Object;
    case Archetype::Type::Material:
        return MediaType::Material;
    case Archetype::Type::Texture:
        return MediaType::Texture;
    // This gives None, whereas an unknown store code gives Unset, so a caller testing for "no
    // media type" must know which function the value came from.
    default:
        return MediaType::None;
    }
}

std::string languageCode(Language language) {
    return kLanguageTable.toString(language);
}

std::string mediaSortKey(MediaSort sort) {
    return kSortTable.toString(sort);
}

} // namespace quorin::dawn
