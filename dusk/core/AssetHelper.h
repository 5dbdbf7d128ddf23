#pragma once

#include "api/Archetype.h"
#include "api/AssetDescriptor.h"
#include "document/ImporterDescriptor.h"

#include <QPixmap>
#include <QString>

#include <cstdint>

namespace quorin::dawn {
class Texture;
class Thumbnail;
} // namespace quorin::dawn

// How every browser, inspector and store view shows assets alike: thumbnails as pixmaps, the
// icon of a kind as a resource path, and the description of a texture image. Stateless beyond
// the icon tables, built on first use.
namespace quorin::dusk::AssetHelper {

// The thumbnail as a pixmap, upright: thumbnails hold their bottom row first.
[[nodiscard]] QPixmap thumbnailPixmap(const dawn::Thumbnail& thumbnail);
// The thumbnail centred on a canvas of the width-to-height `ratio` (at least 1); the sides or the
// top and bottom are filled with a faint black frame.
[[nodiscard]] QPixmap framedThumbnailPixmap(const dawn::Thumbnail& thumbnail, double ratio);

// The 16-pixel icon of an entity kind; the warning icon for a kind without one.
[[nodiscard]] QString typeIconPath(dawn::Archetype::Type type);
// The item icon of an entity kind; falls back to typeIconPath.
[[nodiscard]] QString archetypeTypeIconPath(dawn::Archetype::Type type);
// The item icon of an asset of the asset library; falls back to assetTypeIconPath.
[[nodiscard]] QString assetItemIconPath(dawn::AssetDescriptor::Type type);
// The 16-pixel icon of an asset kind; falls back to typeIconPath of the matching entity kind.
[[nodiscard]] QString assetTypeIconPath(dawn::AssetDescriptor::Type type);
// The 16-pixel icon of an import kind.
[[nodiscard]] QString importerTypeIconPath(dawn::ImporterDescriptor::Type type);
// The item icon of a media-store tile by media type.
[[nodiscard]] QString mediaTypeIconPath(std::int32_t mediaType);
// The 16-pixel store icon of a media type; empty for a type without one.
[[nodiscard]] QString mediaTypeStoreIconPath(std::int32_t mediaType);

// "<width>x<height> - <pixel format>".
[[nodiscard]] QString imageDescription(const dawn::Texture& texture);

} // namespace quorin::dusk::AssetHelper
