// Writes a texture's pixels as an image file through FreeImage.
#include "Model.h"

#include <FreeImage.h>

#include <array>
#include <memory>

namespace sustandin {
namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// An empty rgba means a single-colour texture, so the position is ignored. Otherwise pixels lie
// row by row, four bytes each: with width 10, x 3 and y 2 the offset is (2 * 10 + 3) * 4 = 92. The
// caller must keep x and y inside the texture, since neither is checked.
std::array<std::uint8_t, 4> pixelOf(const Texture& texture, int x, int y) {
    if (texture.rgba.empty()) {
        return {texture.fill.red, texture.fill.green, texture.fill.blue, texture.fill.alpha};
    }
    const std::uint8_t* rgba = &texture.rgba[(static_cast<std::size_t>(y) * texture.width + x) * 4];
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

Bitmap toBitmap(const Texture& texture) {
    Bitmap bitmap(FreeImage_Allocate(texture.width, texture.height, 32));
    if (!bitmap) {
        return bitmap;
    }
    for (int y = 0; y < texture.height; ++y) {
        // FreeImage stores the bottom row first; the texture's rows are top first.
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), texture.height - 1 - y);
        for (int x = 0; x < texture.width; ++x) {
            const std::array<std::uint8_t, 4> rgba = pixelOf(texture, x, y);
            // The FI_RGBA constants give each channel's byte position in FreeImage's layout, which
            // depends on the platform and need not be red first.
            line[x * 4 + FI_RGBA_RED] = rgba[0];
            line[x * 4 + FI_RGBA_GREEN] = rgba[1];
            line[x * 4 + FI_RGBA_BLUE] = rgba[2];
            line[x * 4 + FI_RGBA_ALPHA] = rgba[3];
        }
    }
    return bitmap;
}

} // namespace

bool writeTextureImage(const Texture& texture, const char* path) {
    // The format comes from the file name alone. When it falls back to PNG the path is kept, so
    // the extension may not match the content.
    FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format)) {
        format = FIF_PNG;
    }
    Bitmap bitmap = toBitmap(texture);
    if (!bitmap) {
        return false;
    }
    // JPEG takes 32 bits as CMYK: colour images without alpha go as 24 bits.
    if (format == FIF_JPEG || !FreeImage_FIFSupportsExportBPP(format, 32)) {
        // The converted copy is made before reset unloads the 32-bit bitmap. If the conversion
        // fails, the old bitmap is still released and the null result is caught next.
        bitmap.reset(FreeImage_ConvertTo24Bits(bitmap.get()));
        if (!bitmap) {
            return false;
        }
    }
    return FreeImage_Save(format, bitmap.get(), path, 0) != FALSE;
}

} // namespace sustandin
