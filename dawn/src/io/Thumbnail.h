#pragma once

#include "document/AssetEnums.h"
#include "foundation/buffer/DataBuffer.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorin::dawn {

// One pixel of a thumbnail: four bytes in memory order red, green, blue, alpha.
struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    [[nodiscard]] bool operator==(const Rgba& other) const noexcept = default;
};
static_assert(sizeof(Rgba) == 4, "pixels are four bytes");

// The longest side a thumbnail may have. Thumbnails are small previews; a stored or decoded
// picture with a longer side is refused rather than allocated.
inline constexpr std::uint32_t kMaxThumbnailSide = 4096;

// A small RGBA picture: the preview of an entity, of a project or of a media package. Rows
// follow one another, the bottom row first (the order of the image decoder and of the render
// engine's grab alike); each holds width pixels.
class Thumbnail {
public:
    virtual ~Thumbnail() = default;

    // Width and height in pixels.
    [[nodiscard]] virtual glm::uvec2 size() const noexcept = 0;
    // The first pixel; null or dangling when there are none.
    [[nodiscard]] virtual const Rgba* data() const noexcept = 0;
    // False for a 0 by 0 picture; otherwise true exactly when it holds at least one pixel.
    [[nodiscard]] virtual bool isValid() const noexcept = 0;
    // "size [<width>x<height>] data [<hash of the pixels>]", for logs and tests.
    [[nodiscard]] virtual std::string print() const = 0;
    // Refills the thumbnail from an image of sourceSize pixels, row after row: the centre of the
    // image cut to the width-to-height ratio `aspect`, sampled by nearest neighbour to `extent`
    // pixels along its longer side, fully opaque. An image with fewer pixels than its size says,
    // an empty image, a ratio that is not a positive number or an extent outside 1 to
    // kMaxThumbnailSide leaves the thumbnail empty.
    virtual void fit(std::span<const Rgba> pixels, glm::uvec2 sourceSize, double aspect,
                     std::int32_t extent) = 0;

protected:
    Thumbnail() = default;
    Thumbnail(const Thumbnail&) = default;
    Thumbnail(Thumbnail&&) noexcept = default;
    Thumbnail& operator=(const Thumbnail&) = default;
    Thumbnail& operator=(Thumbnail&&) noexcept = default;
};

// A thumbnail held by value: its size and width times height pixels. Empty when made without
// arguments.
class ThumbnailImpl : public Thumbnail {
public:
    ThumbnailImpl() = default;
    ThumbnailImpl(std::uint32_t width, std::uint32_t height, std::vector<Rgba> pixels);
    ThumbnailImpl(const ThumbnailImpl&) = default;
    ThumbnailImpl(ThumbnailImpl&&) noexcept = default;
    ThumbnailImpl& operator=(const ThumbnailImpl&) = default;
    ThumbnailImpl& operator=(ThumbnailImpl&&) noexcept = default;
    // Copies the size and width times height pixels of any thumbnail. A thumbnail of this class
    // whose pixel list is shorter than its size says is copied as far as it goes and the rest
    // left transparent black, so that the copy never reads past its source.
    explicit ThumbnailImpl(const Thumbnail& other);

    [[nodiscard]] glm::uvec2 size() const noexcept override { return {m_width, m_height}; }
    [[nodiscard]] const Rgba* data() const noexcept override { return m_pixels.data(); }
    [[nodiscard]] bool isValid() const noexcept override;
    [[nodiscard]] std::string print() const override;
    void fit(std::span<const Rgba> pixels, glm::uvec2 sourceSize, double aspect,
             std::int32_t extent) override;

    [[nodiscard]] std::uint32_t width() const noexcept { return m_width; }
    [[nodiscard]] std::uint32_t height() const noexcept { return m_height; }
    [[nodiscard]] const std::vector<Rgba>& pixels() const noexcept { return m_pixels; }

    [[nodiscard]] bool operator==(const ThumbnailImpl& other) const noexcept;

private:
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::vector<Rgba> m_pixels;
};

// The thumbnail component of asset entities: a thumbnail and the seconds since it was made, by
// which the render engine decides when to make it again.
class TimedThumbnailImpl : public ThumbnailImpl {
public:
    TimedThumbnailImpl() = default;
    TimedThumbnailImpl(const TimedThumbnailImpl&) = default;
    TimedThumbnailImpl(TimedThumbnailImpl&&) noexcept = default;
    TimedThumbnailImpl& operator=(const TimedThumbnailImpl&) = default;
    TimedThumbnailImpl& operator=(TimedThumbnailImpl&&) noexcept = default;
    // A copy of any thumbnail, just made: time 0.
    explicit TimedThumbnailImpl(const Thumbnail& other);

    // Made anew: the time starts again at 0.
    void fit(std::span<const Rgba> pixels, glm::uvec2 sourceSize, double aspect,
             std::int32_t extent) override;

    [[nodiscard]] double time() const noexcept { return m_time; }
    void setTime(double seconds) noexcept { m_time = seconds; }
    void advance(double seconds) noexcept { m_time += seconds; }
    [[nodiscard]] bool isOlderThan(double seconds) const noexcept { return m_time > seconds; }

    [[nodiscard]] bool operator==(const TimedThumbnailImpl& other) const noexcept;

private:
    double m_time = 0.0;
};

// True when the thumbnail has no size or no pixels: the negation of isValid.
[[nodiscard]] bool isThumbnailEmpty(const Thumbnail& thumbnail) noexcept;

// A 100 by 100 swatch of a colour (components 0 to 1; others are clamped) that shows a
// transparency on the half of the picture on and above the diagonal (row index not greater than
// the column index): alpha there is 255 minus 255 times the square root of the transparency,
// clamped to 0 to 1 and truncated; the other half is opaque.
[[nodiscard]] ThumbnailImpl makeColorThumbnail(const glm::vec3& colour, double transparency);

// A 200 by 200 picture of a texture's raw pixel rows (imageSize pixels in `format`), scaled so
// that its longer side fills the picture and centred; the rest is transparent black. The
// source's own alpha is not used: the picture shows `transparency` as makeColorThumbnail does.
// Pixels fewer than the size says give an empty thumbnail.
[[nodiscard]] ThumbnailImpl makeImageThumbnail(glm::uvec2 imageSize, TextureFormat format,
                                               std::span<const std::uint8_t> pixels, double transparency);

// Appends the thumbnail's blob (its binary form inside project chunks) to the buffer.
void saveThumbnail(const ThumbnailImpl& thumbnail, foundation::DataBuffer& buffer);
// Reads a blob from the start of the buffer. A blob of another version leaves the thumbnail as it
// was. Throws std::runtime_error for a blob shorter than it says, for a pixel count other than
// width times height and for a side longer than kMaxThumbnailSide; the thumbnail is then
// unchanged. A timed thumbnail read back has time 0.
void loadThumbnail(ThumbnailImpl& thumbnail, const foundation::DataBuffer& buffer);

} // namespace quorin::dawn
