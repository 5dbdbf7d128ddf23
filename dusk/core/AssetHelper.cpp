/*
 * Turns thumbnails into pixmaps and picks icon paths for kinds of entities, assets, imports and
 * media. Each icon lookup reads a constant hash table; where a specific table has no entry, the
 * lookup moves on to a more general one, ending at the warning icon for entity and asset kinds.
 * Both thumbnail functions end in one helper that flips the rows and copies the pixels, so the
 * buffers they pass need to live only until it returns.
 */
#include "dusk/core/AssetHelper.h"

#include "dusk/core/IconResources.h"
#include "dusk/core/Translate.h"

#include "api/Texture.h"
#include "document/AssetEnums.h"
#include "io/Thumbnail.h"

#include <QHash>
#include <QImage>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quorin::dusk::AssetHelper {

namespace {

using dawn::Archetype;
using AssetType = dawn::AssetDescriptor::Type;
using ImporterType = dawn::ImporterDescriptor::Type;

// A table built from (key list, path) pairs.
template <typename Key>
QHash<quint64, QString> makeTable(std::initializer_list<std::pair<std::initializer_list<Key>, const char*>> entries) {
    // Whoever asks for a path is about to draw it.
    initIconResources();
    QHash<quint64, QString> table;
    for (const auto& [keys, path] : entries) {
        for (const Key key : keys) {
            // Each key of a group gets its own entry, so {0x1, 0x2} stores the same path twice. A
            // key listed again further down would replace the earlier path.
            table.insert(static_cast<quint64>(key), QString::fromUtf8(path));
        }
    }
    return table;
}

// Keys are single bits but are matched whole: a combination such as 0x14 finds no entry, although
// 0x4 and 0x10 both have one. Entry 0 doubles as the fallback of typeIconPath(), so it has to
// stay.
const QHash<quint64, QString>& typeIcons() {
    static const QHash<quint64, QString> table = makeTable<quint64>({
        {{0}, ":/dusk/resources/icons/16/Status/Warning.svg"},
        {{0x1, 0x2}, ":/dusk/resources/icons/16/Nav/Close.svg"},
        {{0x4, 0x80, 0x1000000}, ":/dusk/resources/icons/16/Store/Objects.svg"},
        {{0x8}, ":/dusk/resources/icons/16/Type/environment.svg"},
        {{0x10, 0x4000000}, ":/dusk/resources/icons/16/Store/Lamp.svg"},
        {{0x20, 0x400, 0x200000, 0x40000000}, ":/dusk/resources/icons/16/Type/photo-camera.svg"},
        {{0x40}, ":/dusk/resources/icons/16/Store/Shader.svg"},
        {{0x100}, ":/dusk/resources/icons/16/Type/Image.svg"},
        {{0x200}, ":/dusk/resources/icons/16/Type/Light.svg"},
        {{0x800, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000},
         ":/dusk/resources/icons/16/Type/Size.svg"},
        {{0x400000, 0x800000, 0x2000000}, ":/dusk/resources/icons/16/Type/Folder.svg"},
        {{0x8000000}, ":/dusk/resources/icons/16/Type/3d-scene.svg"},
        {{0x10000000}, ":/dusk/resources/icons/16/Type/Layers.svg"},
        {{0x20000000}, ":/dusk/resources/icons/16/Store/Floor.svg"},
        {{0x80000000}, ":/dusk/resources/icons/16/Type/2d-view.svg"},
        {{0x200000000}, ":/dusk/resources/icons/16/Action/Plus.svg"},
    });
    return table;
}

// Holds only the kinds that have a larger item icon. Because 0 is listed, kind 0 gets the unknown
// icon here and does not reach the warning icon of typeIcons().
const QHash<quint64, QString>& archetypeIcons() {
    static const QHash<quint64, QString> table = makeTable<quint64>({
        {{0}, ":/dusk/resources/assets/Icons/Item/Unknown.svg"},
        {{0x4}, ":/dusk/resources/assets/Icons/Definition/Object definition.svg"},
        {{0x10}, ":/dusk/resources/assets/Icons/Definition/Light definition.svg"},
        {{0x40}, ":/dusk/resources/assets/Icons/Item/Material.svg"},
        {{0x100}, ":/dusk/resources/assets/Icons/Item/Texture.svg"},
        {{0x1000000}, ":/dusk/resources/assets/Icons/Item/Object.svg"},
        {{0x2000000}, ":/dusk/resources/assets/Icons/Item/Group.svg"},
        {{0x4000000}, ":/dusk/resources/assets/Icons/Item/Light.svg"},
    });
    return table;
}

// Keyed by asset kind, whose bits differ from those of entity kinds: the material icon is at 0x8
// here and at 0x40 in archetypeIcons(). The two kinds of key must not be mixed.
const QHash<quint64, QString>& assetItemIcons() {
    static const QHash<quint64, QString> table = makeTable<quint64>({
        {{0}, ":/dusk/resources/assets/Icons/Item/Unknown.svg"},
        {{0x2}, ":/dusk/resources/assets/Icons/Definition/Object definition.svg"},
        {{0x4}, ":/dusk/resources/assets/Icons/Definition/Light definition.svg"},
        {{0x8}, ":/dusk/resources/assets/Icons/Item/Material.svg"},
        {{0x20}, ":/dusk/resources/assets/Icons/Item/Texture.svg"},
        {{0x40, 0x80}, ":/dusk/resources/assets/Icons/Item/Bundle.svg"},
    });
    return table;
}

// Has no entry for 0 or for the kinds that an entity kind already covers; assetTypeIconPath()
// converts those and asks typeIcons().
const QHash<quint64, QString>& assetTypeIcons() {
    static const QHash<quint64, QString> table = makeTable<quint64>({
        {{0x40, 0x80}, ":/dusk/resources/icons/16/Store/Bundle.svg"},
        {{0x100}, ":/dusk/resources/icons/16/Status/Help.svg"},
        {{0x200, 0x400, 0x800, 0x1000}, ":/dusk/resources/icons/16/Type/Size.svg"},
        {{0x2000}, ":/dusk/resources/icons/16/Nav/Close.svg"},
        {{0x4000, 0x8000, 0x10000, 0x20000, 0x40000}, ":/dusk/resources/icons/16/Type/Size.svg"},
        {{0x80000}, ":/dusk/resources/icons/16/Type/File.svg"},
    });
    return table;
}

const QHash<quint64, QString>& importerIcons() {
    static const QHash<quint64, QString> table = makeTable<quint64>({
        {{0}, ":/dusk/resources/icons/16/Status/Warning.svg"},
        {{1, 2, 3, 4, 5, 6, 8}, ":/dusk/resources/icons/16/Type/File.svg"},
    });
    return table;
}

// Entry 6 is also what mediaTypeIconPath() shows for types without an entry, such as 4.
const QHash<quint64, QString>& mediaIcons() {
    static const QHash<quint64, QString> table = makeTable<quint64>({
        {{0}, ":/dusk/resources/assets/Icons/Item/Layer.svg"},
        {{1}, ":/dusk/resources/assets/Icons/Item/Material.svg"},
        {{2}, ":/dusk/resources/assets/Icons/Item/Object.svg"},
        {{3}, ":/dusk/resources/assets/Icons/Item/Texture.svg"},
        {{5}, ":/dusk/resources/assets/Icons/Item/HDRI.svg"},
        {{6}, ":/dusk/resources/icons/16/Nav/Close.svg"},
    });
    return table;
}

const QHash<quint64, QString>& mediaStoreIcons() {
    static const QHash<quint64, QString> table = makeTable<quint64>({
        {{0, 4}, ":/dusk/resources/icons/16/Store/Bundle.svg"},
        {{1}, ":/dusk/resources/icons/16/Store/Shader.svg"},
        {{2}, ":/dusk/resources/icons/16/Store/Objects.svg"},
        {{3, 5}, ":/dusk/resources/icons/16/Store/Image.svg"},
    });
    return table;
}

// A media type as a table key: negative types name nothing.
quint64 mediaKey(std::int32_t mediaType) {
    // All negative values share the key with every bit set, which neither media table contains, so
    // they take the same path as an unlisted type.
    return mediaType < 0 ? ~quint64{0} : static_cast<quint64>(mediaType);
}

// The image borrows `pixels` and expects rows of exactly width * 4 bytes with no padding between
// them. The caller keeps the buffer alive until this returns.
QPixmap pixmapOfRows(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    const QImage image(pixels, static_cast<int>(width), static_cast<int>(height), static_cast<int>(width) * 4,
                       QImage::Format_RGBA8888);
    // Thumbnails are stored bottom row first; mirrored() also copies the borrowed pixels.
    return QPixmap::fromImage(image.mirrored(false, true));
}

} // namespace

QPixmap thumbnailPixmap(const dawn::Thumbnail& thumbnail) {
    // An invalid thumbnail gives a null pixmap, which callers can test with isNull().
    if (!thumbnail.isValid()) {
        return {};
    }
    const glm::uvec2 size = thumbnail.size();
    return pixmapOfRows(reinterpret_cast<const std::uint8_t*>(thumbnail.data()), size.x, size.y);
}

QPixmap framedThumbnailPixmap(const dawn::Thumbnail& thumbnail, double ratio) {
    if (!thumbnail.isValid()) {
        return {};
    }
    const glm::uvec2 size = thumbnail.size();
    const std::uint32_t w = size.x;
    const std::uint32_t h = size.y;
    std::uint32_t canvasWidth = w;
    std::uint32_t canvasHeight = h;
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    // The canvas grows in one direction only and the thumbnail is never scaled. With a ratio of
    // 1.5, a 100x100 thumbnail gets a 150x100 canvas and starts at x0 = 25, while a 300x100 one
    // gets a 300x200 canvas and starts at y0 = 50.
    if (static_cast<double>(w) / static_cast<double>(h) <= ratio) {
        canvasWidth = static_cast<std::uint32_t>(static_cast<double>(h) * ratio);
        x0 = (canvasWidth - w) / 2;
    } else {
        canvasHeight = static_cast<std::uint32_t>(static_cast<double>(w) / ratio);
        // The halves are rounded down. Of 5 spare rows, 2 come before the thumbnail and 3 after
        // it, and as rows run bottom first, the larger part ends up at the top of the picture.
        y0 = (canvasHeight - h) / 2;
    }
    // The frame is black with alpha 0x12 in the byte order R, G, B, A.
    constexpr dawn::Rgba kFrame{0, 0, 0, 0x12};
    // Every pixel starts as frame, so the loop below has only the thumbnail's own rows to write.
    std::vector<dawn::Rgba> canvas(static_cast<std::size_t>(canvasWidth) * canvasHeight, kFrame);
    const dawn::Rgba* source = thumbnail.data();
    for (std::uint32_t y = 0; y < h; ++y) {
        // Rows keep their bottom-first order here, since pixmapOfRows() does the flip. In the
        // 150x100 example, row 0 lands at index 25 and row 1 at 175. The casts make the products
        // 64-bit on 64-bit platforms, before they could wrap at 32.
        std::memcpy(&canvas[static_cast<std::size_t>(y + y0) * canvasWidth + x0], source + static_cast<std::size_t>(y) * w,
                    static_cast<std::size_t>(w) * sizeof(dawn::Rgba));
    }
    // The canvas is local to this function, which works because the pixmap no longer refers to it
    // after the mirrored copy.
    return pixmapOfRows(reinterpret_cast<const std::uint8_t*>(canvas.data()), canvasWidth, canvasHeight);
}

QString typeIconPath(dawn::Archetype::Type type) {
    const auto& table = typeIcons();
    return table.value(static_cast<quint64>(type), table.value(0));
}

// Searches with constFind() instead of value(), so that a missing entry can be told apart and
// passed on to the general table.
QString archetypeTypeIconPath(dawn::Archetype::Type type) {
    const auto found = archetypeIcons().constFind(static_cast<quint64>(type));
    return found != archetypeIcons().cend() ? *found : typeIconPath(type);
}

// Tries up to three tables: 0x20 is found in the first, 0x100 only in assetTypeIcons(), and 0x10
// in neither, so it is converted to an entity kind for typeIcons().
QString assetItemIconPath(dawn::AssetDescriptor::Type type) {
    const auto found = assetItemIcons().constFind(static_cast<quint64>(type));
    return found != assetItemIcons().cend() ? *found : assetTypeIconPath(type);
}

QString assetTypeIconPath(dawn::AssetDescriptor::Type type) {
    const auto found = assetTypeIcons().constFind(static_cast<quint64>(type));
    // The conversion is needed because typeIcons() is keyed by entity kind; the raw asset bits
    // would pick the icon of some other kind.
    return found != assetTypeIcons().cend() ? *found : typeIconPath(dawn::archetypeTypeOf(type));
}

// A kind outside the table, such as 7, shows the warning icon stored at 0.
QString importerTypeIconPath(dawn::ImporterDescriptor::Type type) {
    const auto& table = importerIcons();
    return table.value(static_cast<quint64>(type), table.value(0));
}

QString mediaTypeIconPath(std::int32_t mediaType) {
    const auto& table = mediaIcons();
    return table.value(mediaKey(mediaType), table.value(6));
}

QString mediaTypeStoreIconPath(std::int32_t mediaType) {
    // No default is given, unlike in the item lookup above: type 6 or a negative one yields an
    // empty string.
    return mediaStoreIcons().value(mediaKey(mediaType));
}

// A 1920x1080 texture of format 1 reads "1920x1080 - RGB". Only the grayscale label goes through
// translation, as the others are channel orders.
QString imageDescription(const dawn::Texture& texture) {
    const glm::uvec2 size = texture.size();
    QString text = QStringLiteral("%1x%2 - ").arg(size.x).arg(size.y);
    switch (static_cast<std::uint32_t>(texture.format())) {
    case 0:
        return text + translate("AssetHelper", "TXT_Grayscale", "Grayscale");
    case 1:
        return text + QStringLiteral("RGB");
    case 2:
        return text + QStringLiteral("BGR");
    case 3:
        return text + QStringLiteral("RGBA");
    case 4:
        return text + QStringLiteral("ARGB");
    case 5:
        return text + QStringLiteral("BGRA");
    // An unlisted format leaves the size and the dash with no format name after them.
    default:
        return text;
    }
}

} // namespace quorin::dusk::AssetHelper
