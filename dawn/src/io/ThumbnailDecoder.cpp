#include "io/ThumbnailDecoder.h"

#include "io/Thumbnail.h"

#include "asset/FreeImageSupport.h"

#include "foundation/util/ImageBudget.h"

#include <FreeImage.h>

#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

struct MemoryCloser {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryCloser>;
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;

// A thumbnail's sides are limited, and its decoded pixels (at the file's own depth, before the
// conversion to 32 bits) must fit the image budget.
bool fitsThumbnail(FIBITMAP* image) {
    const unsigned width = FreeImage_GetWidth(image);
    const unsigned height = FreeImage_GetHeight(image);
    return width <= kMaxThumbnailSide && height <= kMaxThumbnailSide &&
           foundation::fitsImageBudget(width, height, foundation::bytesPerPixel(FreeImage_GetBPP(image)));
}

// The image's size from its header alone, when the format can be read that way; otherwise the
// caller learns the size from the full decode.
bool headerFits(FREE_IMAGE_FORMAT format, FIMEMORY* memory) {
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        return true;
    }
    const Bitmap header(FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS));
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    return header == nullptr || fitsThumbnail(header.get());
}

// The decoded image as 32-bit pixels, or null.
Bitmap decodeImage(std::span<const std::uint8_t> fileBytes) {
    if (fileBytes.empty() || fileBytes.size() > std::numeric_limits<DWORD>::max()) {
        return nullptr;
    }
    // Read-only use: the library's memory stream only reads from the bytes it is given.
    const Memory memory(
        FreeImage_OpenMemory(const_cast<BYTE*>(fileBytes.data()), static_cast<DWORD>(fileBytes.size())));
    if (memory == nullptr) {
        return nullptr;
    }
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format) || !headerFits(format, memory.get())) {
        return nullptr;
    }
    // Decoded by the one rule for encoded bytes, which refuses data that ends early.
    const freeimage::Bitmap image = freeimage::loadFromMemory(fileBytes);
    if (image == nullptr || !fitsThumbnail(image.get())) {
        return nullptr;
    }
    return Bitmap(FreeImage_ConvertTo32Bits(image.get()));
}

} // namespace

bool decodeThumbnail(ThumbnailImpl& thumbnail, std::span<const std::uint8_t> fileBytes) {
    thumbnail = ThumbnailImpl();
    try {
        const Bitmap image = decodeImage(fileBytes);
        if (image == nullptr) {
            return false;
        }
        const unsigned width = FreeImage_GetWidth(image.get());
        const unsigned height = FreeImage_GetHeight(image.get());
        std::vector<Rgba> pixels(static_cast<std::size_t>(width) * height);
        for (unsigned line = 0; line < height; ++line) {
            std::memcpy(pixels.data() + static_cast<std::size_t>(line) * width,
                        FreeImage_GetScanLine(image.get(), static_cast<int>(line)),
                        static_cast<std::size_t>(width) * sizeof(Rgba));
        }
        // The decoder's 32-bit pixels are blue, green, red, alpha in memory.
        for (Rgba& pixel : pixels) {
            std::swap(pixel.red, pixel.blue);
        }
        thumbnail = ThumbnailImpl(width, height, std::move(pixels));
        return true;
    } catch (const std::exception&) {
        thumbnail = ThumbnailImpl();
        return false;
    }
}

} // namespace quorin::dawn
