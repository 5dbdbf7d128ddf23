/*
 * Builds small RGBA previews: cropped from a larger image by fit, copied from another thumbnail,
 * or drawn as a colour swatch or a texture picture. Both sampling paths take the nearest source
 * pixel, but fit crops the image to fill its picture, while makeImageThumbnail keeps the whole
 * image and leaves the uncovered borders transparent. Size and pixel list are stored separately
 * and may disagree, which is why copying and the validity check look at the list too. The blob
 * functions wrap the buffer in an archive and leave the layout to the value encodings.
 */
#include "io/Thumbnail.h"

#include "io/snapshot/ValueEncodings.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace quorin::dawn {

namespace {

constexpr std::uint32_t kSwatchSize = 100;
constexpr std::uint32_t kImageThumbnailSize = 200;
constexpr std::uint8_t kOpaque = 255;

// 64-bit FNV-1a of one byte.
std::uint64_t hashByte(std::uint8_t byte) {
    constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ULL;
    constexpr std::uint64_t kPrime = 0x100000001b3ULL;
    return (kOffsetBasis ^ byte) * kPrime;
}

// The shifts mix the old seed into the new one, so the result depends on the order in which values
// are folded in.
void combineHash(std::uint64_t& seed, std::uint64_t value) {
    seed ^= value + 0x9e3779b9ULL + (seed << 6) + (seed >> 2);
}

// The hash that print shows: each pixel's four bytes folded into a pixel seed, the seeds folded
// into the hash.
std::uint64_t hashPixels(const std::vector<Rgba>& pixels) {
    std::uint64_t hash = 0;
    for (const Rgba& pixel : pixels) {
        std::uint64_t seed = 0;
        for (const std::uint8_t byte : {pixel.red, pixel.green, pixel.blue, pixel.alpha}) {
            combineHash(seed, hashByte(byte));
        }
        // An empty list leaves the hash at 0. The size is not hashed: print writes it separately.
        combineHash(hash, seed);
    }
    return hash;
}

// A source coordinate, truncated toward zero and kept inside the source: rounding of the step
// must never reach past the last row or column.
std::uint32_t sourceIndex(double position, std::uint32_t limit) {
    // Needs a limit of at least 1, since clamping to an upper bound of -1 would be undefined; fit
    // returns early for an empty source. With limit 100, a position of 100.2 gives 99.
    const auto index = static_cast<std::int64_t>(position);
    return static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(limit) - 1));
}

// Bytes per pixel of a texture format; 0 for a value outside the formats.
std::size_t bytesPerPixel(TextureFormat format) {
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
    return 0;
}

// The colour of one source pixel; alpha is left for the caller.
Rgba texturePixel(const std::uint8_t* bytes, TextureFormat format) {
    switch (format) {
    case TextureFormat::R8:
        return {bytes[0], bytes[0], bytes[0], 0};
    case TextureFormat::RGB24:
    case TextureFormat::RGBA32:
        return {bytes[0], bytes[1], bytes[2], 0};
    case TextureFormat::BGR24:
    case TextureFormat::BGRA32:
        return {bytes[2], bytes[1], bytes[0], 0};
    case TextureFormat::ARGB32:
        // Alpha comes first in this format, so the colour starts at the second byte.
        return {bytes[1], bytes[2], bytes[3], 0};
    }
    return {};
}

// How many pixels a thumbnail may be read for: its size, and for our own class no more than
// its pixel list holds.
std::size_t readablePixels(const Thumbnail& thumbnail) {
    const glm::uvec2 size = thumbnail.size();
    const std::size_t wanted = static_cast<std::size_t>(size.x) * size.y;
    // The cast also matches TimedThumbnailImpl. Another implementation offers no pixel count, so
    // its size is taken as given.
    if (const auto* held = dynamic_cast<const ThumbnailImpl*>(&thumbnail)) {
        return std::min(wanted, held->pixels().size());
    }
    return wanted;
}

// A colour component from 0 to 1 as a byte, truncated. Values outside are clamped rather than
// wrapped, and NaN gives 0.
std::uint8_t colourByte(float component) {
    const float scaled = component * 255.0f;
    // Written as a negated comparison because NaN compares false with everything and so ends up
    // here. For ordinary values, 0.5 scales to 127.5 and gives 127.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return static_cast<std::uint8_t>(std::min(scaled, 255.0f));
}

// The alpha that shows a transparency from 0 (opaque) to 1 (clear); values outside, and NaN,
// are clamped to that range.
std::uint8_t transparencyAlpha(double transparency) {
    double clamped = transparency > 0.0 ? transparency : 0.0;
    clamped = std::min(clamped, 1.0);
    // The square root makes low transparencies show more strongly: 0.25 has the root 0.5, which
    // clears 127 of 255 and leaves an alpha of 128.
    const auto cleared = static_cast<int>(std::sqrt(clamped) * 255.0);
    return static_cast<std::uint8_t>(255 - cleared);
}

} // namespace

// The pixel count is not compared with the size here, so a list of another length is kept as it
// is.
ThumbnailImpl::ThumbnailImpl(std::uint32_t width, std::uint32_t height, std::vector<Rgba> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

// The pixel list is sized from the two members before it, so m_width and m_height must stay
// declared ahead of m_pixels. The list starts zeroed, which leaves whatever the copy does not
// reach transparent black.
ThumbnailImpl::ThumbnailImpl(const Thumbnail& other)
    : m_width(other.size().x), m_height(other.size().y),
      m_pixels(static_cast<std::size_t>(m_width) * m_height) {
    const std::size_t count = readablePixels(other);
    if (count > 0) {
        std::copy_n(other.data(), count, m_pixels.begin());
    }
}

bool ThumbnailImpl::isValid() const noexcept {
    if (m_width == 0 && m_height == 0) {
        return false;
    }
    return !m_pixels.empty();
}

std::string ThumbnailImpl::print() const {
    return "size [" + std::to_string(m_width) + "x" + std::to_string(m_height) + "] data [" +
           std::to_string(hashPixels(m_pixels)) + "]";
}

// The old picture is cleared before anything is read, so pixels must not be a view of this
// thumbnail's own list.
void ThumbnailImpl::fit(std::span<const Rgba> pixels, glm::uvec2 sourceSize, double aspect,
                        std::int32_t extent) {
    m_width = 0;
    m_height = 0;
    m_pixels.clear();
    const std::uint64_t sourcePixels = static_cast<std::uint64_t>(sourceSize.x) * sourceSize.y;
    // The order matters: extent is known to be positive before it is cast to unsigned. The
    // isfinite test turns away NaN and infinity.
    const bool usable = sourcePixels > 0 && pixels.size() >= sourcePixels && std::isfinite(aspect) &&
                        aspect > 0.0 && extent > 0 && static_cast<std::uint32_t>(extent) <= kMaxThumbnailSide;
    if (!usable) {
        return;
    }
    // The longer side gets the full extent: extent 100 with aspect 2 gives 100 by 50, with aspect
    // 0.5 it gives 50 by 100.
    if (aspect > 1.0) {
        m_width = static_cast<std::uint32_t>(extent);
        m_height = static_cast<std::uint32_t>(extent / aspect);
    } else {
        m_height = static_cast<std::uint32_t>(extent);
        m_width = static_cast<std::uint32_t>(extent * aspect);
    }
    m_pixels.resize(static_cast<std::size_t>(m_width) * m_height);
    // An extreme ratio can truncate the shorter side to 0, as extent 100 with aspect 300 does. The
    // longer side then keeps its value, but isValid is false because the list is empty.
    if (m_pixels.empty()) {
        return;
    }

    // Crop the source to the ratio around its centre, then step through it.
    const double sourceWidth = sourceSize.x;
    const double sourceHeight = sourceSize.y;
    double columnOffset = 0.0;
    double rowOffset = 0.0;
    double step = 0.0;
    // The side that is not cropped sets one step for both axes. A 400 by 100 source fitted to 100
    // by 50 (aspect 2) skips 100 columns on the left and steps by 2, reading columns 100 to 298
    // and rows 0 to 98.
    if (sourceWidth / sourceHeight > aspect) {
        columnOffset = std::trunc((sourceWidth - sourceHeight * aspect) * 0.5);
        step = sourceHeight / m_height;
    } else {
        rowOffset = std::trunc((sourceHeight - sourceWidth / aspect) * 0.5);
        step = sourceWidth / m_width;
    }
    for (std::uint32_t y = 0; y < m_height; ++y) {
        const std::uint32_t row = sourceIndex(y * step + rowOffset, sourceSize.y);
        for (std::uint32_t x = 0; x < m_width; ++x) {
            const std::uint32_t column = sourceIndex(x * step + columnOffset, sourceSize.x);
            Rgba pixel = pixels[static_cast<std::size_t>(row) * sourceSize.x + column];
            pixel.alpha = kOpaque;
            m_pixels[static_cast<std::size_t>(y) * m_width + x] = pixel;
        }
    }
}

bool ThumbnailImpl::operator==(const ThumbnailImpl& other) const noexcept {
    return m_width == other.m_width && m_height == other.m_height && m_pixels == other.m_pixels;
}

TimedThumbnailImpl::TimedThumbnailImpl(const Thumbnail& other) : ThumbnailImpl(other) {}

// The time restarts even when the image is unusable and the thumbnail ends up empty.
void TimedThumbnailImpl::fit(std::span<const Rgba> pixels, glm::uvec2 sourceSize, double aspect,
                             std::int32_t extent) {
    ThumbnailImpl::fit(pixels, sourceSize, aspect, extent);
    m_time = 0.0;
}

// Equal pictures of different age compare unequal.
bool TimedThumbnailImpl::operator==(const TimedThumbnailImpl& other) const noexcept {
    return ThumbnailImpl::operator==(other) && m_time == other.m_time;
}

bool isThumbnailEmpty(const Thumbnail& thumbnail) noexcept {
    return !thumbnail.isValid();
}

ThumbnailImpl makeColorThumbnail(const glm::vec3& colour, double transparency) {
    const Rgba opaque{colourByte(colour.r), colourByte(colour.g), colourByte(colour.b), 255};
    Rgba shown = opaque;
    shown.alpha = transparencyAlpha(transparency);

    std::vector<Rgba> pixels;
    pixels.reserve(static_cast<std::size_t>(kSwatchSize) * kSwatchSize);
    for (std::uint32_t row = 0; row < kSwatchSize; ++row) {
        for (std::uint32_t column = 0; column < kSwatchSize; ++column) {
            // With the bottom row stored first, the opaque half is the upper left. Row 0 shows the
            // transparency in full width, row 99 only in its last pixel.
            pixels.push_back(row > column ? opaque : shown);
        }
    }
    return ThumbnailImpl(kSwatchSize, kSwatchSize, std::move(pixels));
}

ThumbnailImpl makeImageThumbnail(glm::uvec2 imageSize, TextureFormat format,
                                 std::span<const std::uint8_t> pixels, double transparency) {
    const std::size_t pixelBytes = bytesPerPixel(format);
    const std::uint64_t imagePixels = static_cast<std::uint64_t>(imageSize.x) * imageSize.y;
    // Dividing the byte count avoids a product that could overflow, and a partial pixel at the end
    // does not count: 10 bytes of RGB24 hold 3 pixels.
    if (pixelBytes > 0 && pixels.size() / pixelBytes < imagePixels) {
        return {};
    }
    const std::uint8_t shownAlpha = transparencyAlpha(transparency);

    // The longer side of the image spans the picture; the shorter one is centred.
    const float scale = static_cast<float>(std::max(imageSize.x, imageSize.y)) / kImageThumbnailSize;
    // The offset along the longer side is 0 and along the shorter side negative. A 400 by 200
    // image has scale 2 and row offset -100, so picture rows 50 to 149 show the image and the
    // others fall outside it.
    const float columnOffset = (static_cast<float>(imageSize.x) - scale * kImageThumbnailSize) * 0.5f;
    const float rowOffset = (static_cast<float>(imageSize.y) - scale * kImageThumbnailSize) * 0.5f;

    std::vector<Rgba> picture(static_cast<std::size_t>(kImageThumbnailSize) * kImageThumbnailSize);
    for (std::uint32_t y = 0; y < kImageThumbnailSize; ++y) {
        const auto row = static_cast<std::int64_t>(static_cast<float>(y) * scale + rowOffset);
        for (std::uint32_t x = 0; x < kImageThumbnailSize; ++x) {
            const auto column = static_cast<std::int64_t>(static_cast<float>(x) * scale + columnOffset);
            // Skipped pixels keep the zeroed value of the new list, which forms the transparent
            // border. The indices are signed so that negative positions can be recognised.
            if (row < 0 || column < 0 || row >= imageSize.y || column >= imageSize.x) {
                continue;
            }
            Rgba& target = picture[static_cast<std::size_t>(y) * kImageThumbnailSize + x];
            // Without a known pixel size nothing is read from the source, and the colour stays
            // black.
            if (pixelBytes > 0) {
                const auto first =
                    static_cast<std::size_t>(column + static_cast<std::int64_t>(imageSize.x) * row);
                target = texturePixel(pixels.data() + first * pixelBytes, format);
            }
            // Has to come after the colour is assigned, because texturePixel returns alpha 0.
            target.alpha = y > x ? kOpaque : shownAlpha;
        }
    }
    return ThumbnailImpl(kImageThumbnailSize, kImageThumbnailSize, std::move(picture));
}

void saveThumbnail(const ThumbnailImpl& thumbnail, foundation::DataBuffer& buffer) {
    OutputArchive out(buffer);
    writeThumbnailBlob(out, thumbnail);
}

void loadThumbnail(ThumbnailImpl& thumbnail, const foundation::DataBuffer& buffer) {
    InputArchive in(buffer);
    readThumbnailBlob(in, thumbnail);
}

} // namespace quorin::dawn
