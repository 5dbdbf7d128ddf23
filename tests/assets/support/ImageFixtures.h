/*
 * Makes small FreeImage bitmaps with predictable contents and moves them, or plain bytes, to and
 * from files. A bitmap is owned by a BitmapPtr from its allocation on, and saveBitmap only borrows
 * it.
 */
#pragma once

#include "support/ImageHeaders.h"

#include <FreeImage.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace quorin::test {

// Lets unique_ptr release a bitmap through FreeImage, which allocated it.
struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// A standard bitmap of `bits` per pixel whose bytes follow a simple pattern, with a grey ramp
// as palette at 8 bits and below. At 32 bits every alpha is 255 unless `transparentFirst`, which
// makes the first pixel fully transparent.
inline BitmapPtr patternBitmap(int width, int height, int bits, bool transparentFirst = false) {
    // The masks fix the 16-bit layout at 5-6-5 bits.
    BitmapPtr image(bits == 16 ? FreeImage_Allocate(width, height, 16, FI16_565_RED_MASK, FI16_565_GREEN_MASK,
                                                    FI16_565_BLUE_MASK)
                               : FreeImage_Allocate(width, height, bits));
    if (bits <= 8) {
        RGBQUAD* palette = FreeImage_GetPalette(image.get());
        const unsigned colours = FreeImage_GetColorsUsed(image.get());
        for (unsigned i = 0; i < colours; ++i) {
            // Spreads the entries evenly from 0 to 255: two colours give 0 and 255, sixteen give
            // steps of 17.
            const auto level = static_cast<BYTE>(i * 255 / (colours - 1));
            palette[i] = RGBQUAD{level, level, level, 0};
        }
    }
    // The pitch counts the padding that aligns a line to four bytes: three pixels of 24 bits take
    // 9 bytes, but the pitch is 12.
    const unsigned pitch = FreeImage_GetPitch(image.get());
    for (int y = 0; y < height; ++y) {
        BYTE* line = FreeImage_GetScanLine(image.get(), y);
        for (unsigned i = 0; i < pitch; ++i) {
            line[i] = static_cast<BYTE>((i * 37 + static_cast<unsigned>(y) * 11) & 0xFF);
        }
        if (bits == 32) {
            for (int x = 0; x < width; ++x) {
                // Has to follow the pattern, which also wrote over the alpha bytes.
                line[x * 4 + 3] = 255;
            }
        }
    }
    if (bits == 32 && transparentFirst) {
        FreeImage_GetScanLine(image.get(), 0)[3] = 0;
    }
    return image;
}

// A colourful 8-bit palette image (not a grey ramp).
inline BitmapPtr paletteBitmap(int width, int height) {
    BitmapPtr image = patternBitmap(width, height, 8);
    RGBQUAD* palette = FreeImage_GetPalette(image.get());
    for (unsigned i = 0; i < 256; ++i) {
        // The third value wraps: entry 100 holds 100, 155 and 300 - 256 = 44.
        palette[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    }
    return image;
}

// A floating-point colour image, as high-dynamic-range formats hold it.
inline BitmapPtr floatBitmap(int width, int height) {
    BitmapPtr image(FreeImage_AllocateT(FIT_RGBF, width, height));
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(image.get(), y));
        for (int x = 0; x < width; ++x) {
            // The constant 2.0 lies above the 0 to 1 range of ordinary colours, as does the first
            // channel from x = 11 on.
            line[x] = FIRGBF{0.1f * static_cast<float>(x), 2.0f, 0.5f * static_cast<float>(y)};
        }
    }
    return image;
}

// The encoder follows `format`, not the path's extension.
inline bool saveBitmap(const BitmapPtr& image, FREE_IMAGE_FORMAT format, const std::filesystem::path& path,
                       int flags = 0) {
    return FreeImage_Save(format, image.get(), path.string().c_str(), flags) != FALSE;
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives an empty vector for a file that cannot be opened, just as for an empty one.
inline std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace quorin::test
