#pragma once

// The memory budget of one decoded image. Image files are outside input and their headers may
// declare any size; every decoder of the program (the texture importer, the texture and project
// thumbnails, the rendering kit's image loading) asks this check with the size and pixel depth
// read from the header, before it allocates the pixels. Header-only, so that the rendering kit
// can use it without linking the foundation library.

#include <cstdint>

namespace quorin::foundation {

// The longest side of an image, in pixels.
inline constexpr std::uint64_t kMaxImageSide = 32768;
// The most bytes the decoded pixels of one image may take: an 8192 x 4096 image of four floats
// per pixel (a large high-dynamic-range environment), or 16384 x 8192 of four bytes.
inline constexpr std::uint64_t kImageByteBudget = std::uint64_t{512} << 20;

// Whether an image of `width` x `height` pixels of `bytesPerPixel` bytes each (in the format
// the decoder produces) may be decoded: no side is longer than kMaxImageSide and the pixels fit
// in kImageByteBudget.
[[nodiscard]] constexpr bool fitsImageBudget(std::uint64_t width, std::uint64_t height,
                                             std::uint64_t bytesPerPixel) noexcept {
    if (width > kMaxImageSide || height > kMaxImageSide) {
        return false;
    }
    // Both sides are at most 2^15, so the pixel count stays below 2^30: a depth up to 2^33 bytes
    // cannot overflow.
    constexpr std::uint64_t kMaxDepth = std::uint64_t{1} << 33;
    return bytesPerPixel <= kMaxDepth && width * height * bytesPerPixel <= kImageByteBudget;
}

// Bytes per pixel for a depth in bits, rounded up (a 1-bit image takes at least one byte).
[[nodiscard]] constexpr std::uint64_t bytesPerPixel(std::uint64_t bitsPerPixel) noexcept {
    return bitsPerPixel == 0 ? 1 : (bitsPerPixel + 7) / 8;
}

} // namespace quorin::foundation
