/*
 * Turns encoded images into plain pixel rows and back through FreeImage, and edits textures on top
 * of that. An edit decodes the texture's data with rowsOf, changes bytes in memory and hands
 * setImage a newly encoded PNG. Rows keep FreeImage's bottom-first order in both directions, so
 * nothing here flips an image. A failed decode travels as empty rows, which the edits test before
 * they index.
 */
#include "asset/ImageCodec.h"

#include "asset/FreeImageSupport.h"
#include "asset/asset/TextureAsset.h"
#include "foundation/diagnostics/Log.h"
#include "foundation/util/ImageBudget.h"

#include <cstring>
#include <limits>

namespace quorin::dawn::utils {

// There is no default case, so a compiler can point out an enumerator that is added but not
// handled. The 0 is a refusal: encodeImage and lightenPixel both stop on it.
std::uint32_t bpp(TextureFormat format) {
    switch (format) {
    case TextureFormat::R8:
        return 1;
    case TextureFormat::RGB24:
    case TextureFormat::BGR24:
        return 3;
    case TextureFormat::RGBA32:
    case TextureFormat::ARGB32:
    case TextureFormat::BGRA32:
        return 4;
    }
    QUORIN_LOG("Unhandled texture format");
    return 0;
}

// Depth alone cannot tell RGB from BGR; the BGR formats are chosen because FreeImage keeps pixels
// in that order on little-endian machines.
std::optional<TextureFormat> format(std::uint32_t bitsPerPixel) {
    switch (bitsPerPixel) {
    case 8:
        return TextureFormat::R8;
    case 24:
        return TextureFormat::BGR24;
    case 32:
        return TextureFormat::BGRA32;
    default:
        break;
    }
    QUORIN_LOG("Unhandled byte per pixel");
    return std::nullopt;
}

PixelRows decodeImage(std::span<const std::uint8_t> encoded, glm::uvec2 size, TextureFormat /*format*/) {
    const freeimage::Bitmap image = freeimage::loadFromMemory(encoded);
    if (image == nullptr) {
        return {};
    }
    // The rows are returned as a vector of their own, so the bitmap can be released on return.
    return freeimage::imagePixels(image.get(), size);
}

foundation::DataBuffer encodeImage(std::span<const std::uint8_t> rows, glm::uvec2 size,
                                   TextureFormat format) {
    const std::uint32_t pixelBytes = bpp(format);
    // Checked before the casts to int and the allocation below, which rely on a bounded size.
    if (pixelBytes == 0 || !foundation::fitsImageBudget(size.x, size.y, pixelBytes)) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * pixelBytes;
    if (rows.size() < rowBytes * size.y) {
        return {};
    }
    const freeimage::Bitmap image(FreeImage_Allocate(static_cast<int>(size.x), static_cast<int>(size.y),
                                                     static_cast<int>(pixelBytes * 8)));
    if (image == nullptr) {
        return {};
    }
    // An 8-bit bitmap stores palette indices. This ramp maps index i to grey level i, so an R8
    // byte keeps its value as brightness.
    if (pixelBytes == 1) {
        RGBQUAD* palette = FreeImage_GetPalette(image.get());
        for (int i = 0; i < 256; ++i) {
            const auto level = static_cast<BYTE>(i);
            palette[i] = RGBQUAD{level, level, level, 0};
        }
    }
    // Copied line by line because FreeImage pads scan lines to four bytes while our rows have no
    // padding: 3 pixels of 3 bytes are 9 bytes here and 12 there.
    for (std::uint32_t y = 0; y < size.y; ++y) {
        std::memcpy(FreeImage_GetScanLine(image.get(), static_cast<int>(y)), rows.data() + rowBytes * y,
                    rowBytes);
    }
    return freeimage::saveToMemory(image.get(), FIF_PNG, 6);
}

void lightenPixel(PixelRows& rows, glm::uvec2 size, TextureFormat format, double factor, std::uint32_t x,
                  std::uint32_t y) {
    const std::uint32_t pixelBytes = bpp(format);
    if (x >= size.x || y >= size.y) {
        return;
    }
    // For x = 1, y = 2 in an image 4 wide with 3 bytes per pixel this is (2 * 4 + 1) * 3 = 27.
    const std::size_t first = (static_cast<std::size_t>(y) * size.x + x) * pixelBytes;
    if (pixelBytes == 0 || first + pixelBytes > rows.size()) {
        return;
    }
    // Picks the colour bytes: the single one of R8, bytes 1 to 3 of ARGB32 where alpha comes
    // first, and bytes 0 to 2 otherwise.
    std::size_t from = 0;
    std::size_t count = 3;
    if (format == TextureFormat::R8) {
        count = 1;
    } else if (format == TextureFormat::ARGB32) {
        from = 1;
    }
    for (std::size_t i = from; i < from + count; ++i) {
        std::uint8_t& p = rows[first + i];
        // With p = 100 and factor 0.5, t is 77.5, cut to 77, and p becomes 178. Factor 0 leaves p
        // as it is.
        const double t = ((255.0 - p) * factor / 255.0) * 255.0;
        p = static_cast<std::uint8_t>(255 - static_cast<int>(t));
    }
}

namespace {

// Meaningful only for the four-byte formats; makeTransparencyTexture asks hasAlphaChannel first.
std::size_t alphaIndex(TextureFormat format) {
    return format == TextureFormat::ARGB32 ? 0 : 3;
}

// The decoded rows of a texture, or empty when they are fewer than its size and format need.
PixelRows rowsOf(const TextureAsset& texture) {
    PixelRows rows = decodeImage(texture.data(), texture.size(), texture.format());
    // A 4 by 2 BGR24 texture needs 24 bytes. If its data decodes to 8 bits per pixel there are
    // only 8, and the result is empty.
    const std::size_t needed =
        static_cast<std::size_t>(texture.width()) * texture.height() * bpp(texture.format());
    return rows.size() < needed ? PixelRows() : rows;
}

} // namespace

void makeTransparencyTexture(const std::shared_ptr<TextureAsset>& target,
                             const std::shared_ptr<TextureAsset>& source) {
    if (target == nullptr || source == nullptr || !source->hasAlphaChannel()) {
        return;
    }
    const PixelRows sourceRows = rowsOf(*source);
    const std::size_t pixels = static_cast<std::size_t>(source->width()) * source->height();
    if (sourceRows.empty() || pixels == 0) {
        return;
    }
    const std::size_t pixelBytes = bpp(source->format());
    const std::size_t alpha = alphaIndex(source->format());
    PixelRows plane(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        // Inverted alpha: 255 becomes 0, 40 becomes 215.
        plane[i] = static_cast<std::uint8_t>(255 - sourceRows[i * pixelBytes + alpha]);
    }
    if (target->width() == 0 && target->height() == 0) {
        // The plane is already one byte per pixel in bottom-first order, which is what encodeImage
        // takes for R8.
        target->setImage(source->size(), encodeImage(plane, source->size(), TextureFormat::R8),
                         TextureFormat::R8);
        return;
    }
    PixelRows targetRows = rowsOf(*target);
    if (targetRows.empty()) {
        return;
    }
    // Only the overlap is edited, paired from the bottom left corner. A 64 by 64 target and a 32
    // by 128 source share 32 columns and 64 rows.
    const std::uint32_t height = std::min(target->height(), source->height());
    const std::uint32_t width = std::min(target->width(), source->width());
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const double factor = 1.0 - plane[static_cast<std::size_t>(y) * source->width() + x] / 255.0;
            lightenPixel(targetRows, target->size(), target->format(), factor, x, y);
        }
    }
    target->setImage(target->size(), encodeImage(targetRows, target->size(), target->format()),
                     target->format());
}

void fadeTexture(const std::shared_ptr<TextureAsset>& texture, std::uint8_t amount) {
    if (texture == nullptr || texture->width() == 0 || texture->height() == 0) {
        return;
    }
    // The whole texture is decoded once and encoded once after the loop; when decoding fails it
    // stays untouched.
    PixelRows rows = rowsOf(*texture);
    if (rows.empty()) {
        return;
    }
    const double factor = 1.0 - static_cast<double>(amount) / 255.0;
    for (std::uint32_t y = 0; y < texture->height(); ++y) {
        for (std::uint32_t x = 0; x < texture->width(); ++x) {
            lightenPixel(rows, texture->size(), texture->format(), factor, x, y);
        }
    }
    texture->setImage(texture->size(), encodeImage(rows, texture->size(), texture->format()),
                      texture->format());
}

} // namespace quorin::dawn::utils
