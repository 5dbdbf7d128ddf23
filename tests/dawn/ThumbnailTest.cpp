/*
 * Checks how thumbnails are generated, validated and copied. The colour swatch is compared pixel
 * by pixel with expected values, and validity is checked over combinations of size and pixel
 * count. The copy tests feed recognisable pixels through the abstract Thumbnail interface, so that
 * the converting constructors have to work from what that interface exposes. They also pin which
 * conversions reset the time of a timed thumbnail.
 */
#include "io/Thumbnail.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

// Pixel i holds i + 1, twice that and three times that, so a shifted pixel or swapped channel
// shows up in a comparison: the third is {3, 6, 9, 255}. A shorter list is a prefix of a longer
// one, which the truncation test relies on. The bytes wrap, blue first at the 86th pixel, and the
// sequence repeats after 256.
std::vector<Rgba> numberedPixels(std::size_t count) {
    std::vector<Rgba> pixels;
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::uint8_t>(i + 1);
        pixels.push_back({n, static_cast<std::uint8_t>(n * 2), static_cast<std::uint8_t>(n * 3), 255});
    }
    return pixels;
}

// A thumbnail of another class, the way other layers hand theirs over.
class BorrowedThumbnail : public Thumbnail {
public:
    // The pixel count is not checked against the size, so a test can pass a list that disagrees
    // with it.
    BorrowedThumbnail(glm::uvec2 size, std::vector<Rgba> pixels)
        : m_size(size), m_pixels(std::move(pixels)) {}

    [[nodiscard]] glm::uvec2 size() const noexcept override { return m_size; }
    // Points into m_pixels, so it must not be used after this object is gone.
    [[nodiscard]] const Rgba* data() const noexcept override { return m_pixels.data(); }
    [[nodiscard]] bool isValid() const noexcept override { return !m_pixels.empty(); }
    // Not used by these tests.
    [[nodiscard]] std::string print() const override { return {}; }
    void fit(std::span<const Rgba>, glm::uvec2, double, std::int32_t) override {}

private:
    glm::uvec2 m_size;
    std::vector<Rgba> m_pixels;
};

// The pixels below the diagonal must equal opaque; the others have the same colour with shownAlpha
// in place of its alpha.
struct SwatchCase {
    glm::vec3 colour;
    double transparency;
    Rgba opaque;
    std::uint8_t shownAlpha;
};

// Above and on the diagonal (row not greater than column) the swatch shows the transparency;
// below it, it is opaque.
TEST(Thumbnail, ColorSwatchShowsTheColourAndHalfTheTransparency) {
    // Channels are truncated, not rounded: 255 * 0.5 is 127.5 and gives 127. The alpha is 255 less
    // the truncated 255 * sqrt(transparency): at 0.25 that is 255 - 127 = 128. Transparencies
    // below 0 or above 1 behave like the nearest end.
    const SwatchCase cases[] = {
        {{1.0f, 0.5f, 0.0f}, 0.0, {255, 127, 0, 255}, 255},
        {{1.0f, 0.5f, 0.0f}, 1.0, {255, 127, 0, 255}, 0},
        {{0.2f, 0.4f, 0.6f}, 0.25, {51, 102, 153, 255}, 128},
        // 255 * sqrt(0.5) is 180.3: truncated, the alpha is 75.
        {{0.999f, 0.0f, 0.1f}, 0.5, {254, 0, 25, 255}, 75},
        {{0.0f, 0.0f, 0.0f}, -0.5, {0, 0, 0, 255}, 255},
        {{0.0f, 0.0f, 0.0f}, 4.0, {0, 0, 0, 255}, 0},
        // Components outside 0 to 1 are clamped rather than wrapped.
        {{1.5f, -0.25f, 2.0f}, 0.0, {255, 0, 255, 255}, 255},
    };
    for (const SwatchCase& c : cases) {
        const ThumbnailImpl swatch = makeColorThumbnail(c.colour, c.transparency);
        ASSERT_EQ(swatch.width(), 100u);
        ASSERT_EQ(swatch.height(), 100u);
        // An assertion that stops the test, because the loops below index 10000 pixels without a
        // bounds check.
        ASSERT_EQ(swatch.pixels().size(), 10000u);
        EXPECT_TRUE(swatch.isValid());

        Rgba shown = c.opaque;
        shown.alpha = c.shownAlpha;
        // Mismatches are counted so that a wrong swatch gives one message per case instead of
        // thousands.
        std::size_t mismatches = 0;
        for (std::uint32_t row = 0; row < 100; ++row) {
            for (std::uint32_t column = 0; column < 100; ++column) {
                const Rgba expected = row > column ? c.opaque : shown;
                mismatches += swatch.pixels()[row * 100 + column] == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(mismatches, 0u) << "colour " << c.colour.r << "," << c.colour.g << "," << c.colour.b
                                  << " transparency " << c.transparency;
    }
}

TEST(Thumbnail, TheSwatchDiagonalBelongsToTheTransparentHalf) {
    const ThumbnailImpl swatch = makeColorThumbnail({1.0f, 1.0f, 1.0f}, 1.0);
    const auto alphaAt = [&](std::uint32_t row, std::uint32_t column) {
        return swatch.pixels()[row * 100 + column].alpha;
    };
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(99, 99), 0);
    EXPECT_EQ(alphaAt(0, 99), 0);
    EXPECT_EQ(alphaAt(1, 0), 255);
    EXPECT_EQ(alphaAt(99, 0), 255);
    // Row 50, column 49 is the direct left neighbour of a diagonal pixel, so an edge shifted by
    // one fails here.
    EXPECT_EQ(alphaAt(50, 49), 255);
}

struct ValidityCase {
    std::string name;
    std::uint32_t width;
    std::uint32_t height;
    std::size_t pixels;
    bool valid;
};

TEST(Thumbnail, ValidWhenItHasASizeAndPixels) {
    // Pixels are required, but one non-zero dimension is enough: 0 x 3 with pixels counts as
    // valid, 0 x 0 with a pixel does not.
    const ValidityCase cases[] = {
        {"0 x 0", 0, 0, 0, false},
        {"4 x 4 with 16 pixels", 4, 4, 16, true},
        {"4 x 4 without pixels", 4, 4, 0, false},
        {"0 x 0 with a stray pixel", 0, 0, 1, false},
        {"0 x 3 with pixels", 0, 3, 3, true},
    };
    for (const ValidityCase& c : cases) {
        const ThumbnailImpl thumbnail(c.width, c.height, numberedPixels(c.pixels));
        EXPECT_EQ(thumbnail.isValid(), c.valid) << c.name;
        EXPECT_EQ(isThumbnailEmpty(thumbnail), !c.valid) << c.name;
    }
    EXPECT_FALSE(ThumbnailImpl{}.isValid());
    EXPECT_TRUE(isThumbnailEmpty(TimedThumbnailImpl{}));
}

TEST(Thumbnail, CopiesSizeAndPixelsOfAnyThumbnail) {
    const BorrowedThumbnail borrowed({2, 3}, numberedPixels(6));
    const ThumbnailImpl copy(borrowed);
    EXPECT_EQ(copy.size(), glm::uvec2(2, 3));
    EXPECT_EQ(copy.pixels(), numberedPixels(6));

    const TimedThumbnailImpl timed(borrowed);
    EXPECT_EQ(timed.pixels(), numberedPixels(6));
    EXPECT_EQ(timed.time(), 0.0);
}

// Only width times height pixels are taken, and a pixel list shorter than the size claims is
// never read past its end.
TEST(Thumbnail, CopiesNoMoreThanTheSizeAndNoMoreThanTheSourceHolds) {
    const BorrowedThumbnail larger({2, 2}, numberedPixels(9));
    EXPECT_EQ(ThumbnailImpl(larger).pixels(), numberedPixels(4));

    const ThumbnailImpl shortList(3, 3, numberedPixels(2));
    // The cast selects the constructor for any Thumbnail; without it the copy constructor would
    // run and the short list would not be tested.
    const ThumbnailImpl copy(static_cast<const Thumbnail&>(shortList));
    // The copy is filled up to 3 * 3 = 9 pixels: two from the source, then seven default ones.
    ASSERT_EQ(copy.pixels().size(), 9u);
    EXPECT_EQ(copy.pixels()[0], numberedPixels(2)[0]);
    EXPECT_EQ(copy.pixels()[1], numberedPixels(2)[1]);
    for (std::size_t i = 2; i < 9; ++i) {
        EXPECT_EQ(copy.pixels()[i], Rgba{}) << i;
    }
}

TEST(Thumbnail, ATimedThumbnailMadeFromAnotherStartsAtTimeZero) {
    TimedThumbnailImpl old(ThumbnailImpl(1, 1, numberedPixels(1)));
    old.setTime(12.5);

    // Copying from the same type keeps the time, unlike the conversion from a Thumbnail below.
    const TimedThumbnailImpl copied = old;
    EXPECT_EQ(copied.time(), 12.5);
    EXPECT_EQ(copied, old);

    const TimedThumbnailImpl remade(static_cast<const Thumbnail&>(old));
    EXPECT_EQ(remade.time(), 0.0);
    // Compared as ThumbnailImpl, the two are equal; the full comparison that follows differs
    // because the times are 0 and 12.5.
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(remade), static_cast<const ThumbnailImpl&>(old));
    EXPECT_NE(remade, old);
}

} // namespace
} // namespace quorin::dawn
