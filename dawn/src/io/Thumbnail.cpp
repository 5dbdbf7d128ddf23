#include "io/Thumbnail.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace quorin::dawn {

namespace {

constexpr std::uint32_t kSwatchSize = 100;

// How many pixels a thumbnail may be read for: its size, and for our own class no more than
// its pixel list holds.
std::size_t readablePixels(const Thumbnail& thumbnail) {
    const glm::uvec2 size = thumbnail.size();
    const std::size_t wanted = static_cast<std::size_t>(size.x) * size.y;
    if (const auto* held = dynamic_cast<const ThumbnailImpl*>(&thumbnail)) {
        return std::min(wanted, held->pixels().size());
    }
    return wanted;
}

// A colour component from 0 to 1 as a byte, truncated. Values outside are clamped rather than
// wrapped, and NaN gives 0.
std::uint8_t colourByte(float component) {
    const float scaled = component * 255.0f;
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
    const auto cleared = static_cast<int>(std::sqrt(clamped) * 255.0);
    return static_cast<std::uint8_t>(255 - cleared);
}

} // namespace

ThumbnailImpl::ThumbnailImpl(std::uint32_t width, std::uint32_t height, std::vector<Rgba> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {}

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

bool ThumbnailImpl::operator==(const ThumbnailImpl& other) const noexcept {
    return m_width == other.m_width && m_height == other.m_height && m_pixels == other.m_pixels;
}

TimedThumbnailImpl::TimedThumbnailImpl(const Thumbnail& other) : ThumbnailImpl(other) {}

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
            pixels.push_back(row > column ? opaque : shown);
        }
    }
    return ThumbnailImpl(kSwatchSize, kSwatchSize, std::move(pixels));
}

} // namespace quorin::dawn
