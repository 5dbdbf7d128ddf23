#pragma once

#include "api/Archetype.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::dawn {

// What a media-store item or a media package holds. None stands for no media type.
enum class MediaType : std::int32_t {
    Unset = 0,
    Material = 1,
    Object = 2,
    Texture = 3,
    None = 6,
};

// Languages of the media store's catalogue.
enum class Language : std::int32_t {
    De = 0,
    En = 1,
    Es = 2,
    Fr = 3,
    It = 4,
    Ja = 5,
    Ko = 6,
    Ru = 7,
    Zh = 8,
};

// Orders of the media store's catalogue.
enum class MediaSort : std::int32_t {
    PriceAscending = 0,
    PriceDescending = 1,
    DateAscending = 2,
    DateDescending = 3,
};

// The texts below are empty for a value without a name; they go into log texts and the media
// store's query parameters.
[[nodiscard]] std::string mediaTypeName(MediaType type);
// The code of the media store's "type" parameter and catalogue records.
[[nodiscard]] std::string mediaTypeStoreCode(MediaType type);
// The media type of a store code (exact, case-sensitive); Unset for any other text.
[[nodiscard]] MediaType mediaTypeFromStoreCode(std::string_view code);
// The media type of an entity kind: object definitions, materials and textures have one, any
// other kind (meshes included) gives None.
[[nodiscard]] MediaType mediaTypeOf(Archetype::Type kind) noexcept;
// The two-letter code of the store's "lang" parameter.
[[nodiscard]] std::string languageCode(Language language);
// The key of the store's "sort" parameter.
[[nodiscard]] std::string mediaSortKey(MediaSort sort);

} // namespace quorin::dawn
