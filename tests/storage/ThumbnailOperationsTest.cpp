// Thumbnails: their blob, and the ways they are made: fitted from a rendered image, sampled from
// a texture's pixel rows, decoded from an image file.

#include "io/Thumbnail.h"
#include "io/ThumbnailDecoder.h"

#include "storage/support/ChunkBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

using test::Bytes;
using test::cat;
using test::hex;
using test::u32;
using test::u64;
using test::vw;

const Rgba kRed{255, 0, 0, 255};

Bytes blobOf(const ThumbnailImpl& thumbnail) {
    Bytes bytes;
    saveThumbnail(thumbnail, bytes);
    return bytes;
}

// The header takes 20 bytes: three 32-bit words and a 64-bit pixel count, low byte first. Four
// bytes per pixel follow, so the empty blob has 20 bytes and the one with a single pixel 24.
TEST(ThumbnailBlob, WritesVersionSizeCountAndPixels) {
    EXPECT_EQ(blobOf(ThumbnailImpl{}), hex({0x01, 0x00, 0x00, 0x00,                            // version word
                                            0x00, 0x00, 0x00, 0x00,                            // width 0
                                            0x00, 0x00, 0x00, 0x00,                            // height 0
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})); // no pixels
    EXPECT_EQ(blobOf(ThumbnailImpl(1, 1, {kRed})),
              hex({0x01, 0x00, 0x00, 0x00,                         // version word
                   0x01, 0x00, 0x00, 0x00,                         // width 1
                   0x01, 0x00, 0x00, 0x00,                         // height 1
                   0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // one pixel
                   0xFF, 0x00, 0x00, 0xFF}));                      // red, green, blue, alpha
}

TEST(ThumbnailBlob, ReadsBackTheImageButNotTheAge) {
    const std::vector<Rgba> pixels{{1, 2, 3, 4},     {5, 6, 7, 8},     {9, 10, 11, 12},
                                   {13, 14, 15, 16}, {17, 18, 19, 20}, {21, 22, 23, 24}};
    TimedThumbnailImpl original(ThumbnailImpl(3, 2, pixels));
    original.setTime(12.5);

    TimedThumbnailImpl read;
    read.setTime(3.0);
    loadThumbnail(read, blobOf(original));
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(read), static_cast<const ThumbnailImpl&>(original));
    // Neither age survives: the 12.5 is not taken over from the blob, and the reader's own 3.0 is
    // set back. The comparison above casts to the base type to leave the age out.
    EXPECT_EQ(read.time(), 0.0);
}

TEST(ThumbnailBlob, ABlobOfAnotherVersionLeavesTheThumbnailAsItWas) {
    ThumbnailImpl thumbnail(1, 1, {kRed});
    // Apart from its version this is a well-formed empty blob, so reading it regardless would
    // empty the thumbnail. Another version is passed over without an exception, unlike a malformed
    // blob of the current one.
    loadThumbnail(thumbnail, cat({u32(2), u32(0), u32(0), u64(0)}));
    EXPECT_EQ(thumbnail, ThumbnailImpl(1, 1, {kRed}));
}

// A blob that does not hold what it says, or whose size no thumbnail has, is refused before
// anything is allocated for it; the thumbnail stays as it was.
TEST(ThumbnailBlob, RefusesShortBlobsAndAbsurdSizes) {
    struct Case {
        const char* name;
        Bytes blob;
    };
    // The last three pass a check of the count against width times height: 0xFFFFFFFF squared is
    // 0xFFFFFFFE00000001, which fits 64 bits, and a width times 0 is 0. They have to fail on the
    // size itself or on the data, where 4096 x 4096 pixels would need 67108864 bytes and none
    // follow.
    const Case cases[] = {
        {"no header", cat({vw(), u32(1)})},
        {"pixels missing", cat({vw(), u32(2), u32(1), u64(2), hex({1, 2, 3, 4})})},
        {"count above the size", cat({vw(), u32(1), u32(1), u64(2), hex({1, 2, 3, 4, 5, 6, 7, 8})})},
        {"count below the size", cat({vw(), u32(2), u32(2), u64(1), hex({1, 2, 3, 4})})},
        {"absurd size", cat({vw(), u32(0xFFFFFFFF), u32(0xFFFFFFFF), u64(0xFFFFFFFE00000001)})},
        {"absurd width without pixels", cat({vw(), u32(0xFFFFFFFF), u32(0), u64(0)})},
        {"count beyond the data", cat({vw(), u32(4096), u32(4096), u64(4096 * 4096)})},
    };
    for (const Case& c : cases) {
        ThumbnailImpl thumbnail(1, 1, {kRed});
        EXPECT_THROW(loadThumbnail(thumbnail, c.blob), std::runtime_error) << c.name;
        EXPECT_EQ(thumbnail, ThumbnailImpl(1, 1, {kRed})) << c.name;
    }
}

TEST(Thumbnail, PrintsItsSizeAndAHashOfItsPixels) {
    EXPECT_EQ(ThumbnailImpl{}.print(), "size [0x0] data [0]");
    // The hash numbers are fixed, so a change to how the pixels are hashed fails here. Without
    // pixels the number is 0.
    EXPECT_EQ(ThumbnailImpl(1, 1, {kRed}).print(), "size [1x1] data [17771617980708842514]");
    EXPECT_EQ(ThumbnailImpl(2, 1, {{1, 2, 3, 4}, {5, 6, 7, 8}}).print(),
              "size [2x1] data [4949779905446191211]");
}

TEST(Thumbnail, AgesUntilMadeAgain) {
    TimedThumbnailImpl thumbnail;
    thumbnail.advance(6.0);
    thumbnail.advance(4.0);
    // An age equal to the limit is not older: 6 + 4 gives exactly 10, and only the further 0.5
    // passes it.
    EXPECT_FALSE(thumbnail.isOlderThan(10.0));
    thumbnail.advance(0.5);
    EXPECT_TRUE(thumbnail.isOlderThan(10.0));

    const std::vector<Rgba> image(4, kRed);
    thumbnail.fit(image, {2, 2}, 1.0, 2);
    EXPECT_EQ(thumbnail.time(), 0.0);
    EXPECT_EQ(thumbnail.size(), glm::uvec2(2, 2));
}

// A source image whose pixels tell where they come from: red and green the column, blue the row.
std::vector<Rgba> coordinateImage(std::uint32_t width, std::uint32_t height) {
    std::vector<Rgba> pixels;
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            // A column needs two channels because it can exceed 255: 300 becomes red 44 and green
            // 1, and 44 + 256 gives 300 again. The row has one byte, so it is exact up to 255.
            // Alpha 0 shows whether fit sets its own.
            pixels.push_back({static_cast<std::uint8_t>(column & 0xFF),
                              static_cast<std::uint8_t>(column >> 8), static_cast<std::uint8_t>(row), 0});
        }
    }
    return pixels;
}

TEST(Thumbnail, FitsTheCentreOfAnImageToARatioAndAnExtent) {
    const std::vector<Rgba> source = coordinateImage(400, 200);
    ThumbnailImpl thumbnail;
    // Ratio 1 cuts a 200 x 200 square from the middle, starting at column (400 - 200) / 2 = 100.
    // Taking 100 samples over 200 pixels gives a step of 2, so pixel (10, 7) comes from column
    // 120, row 14.
    thumbnail.fit(source, {400, 200}, 1.0, 100);
    ASSERT_EQ(thumbnail.size(), glm::uvec2(100, 100));
    for (std::uint32_t y = 0; y < 100; ++y) {
        for (std::uint32_t x = 0; x < 100; ++x) {
            const Rgba pixel = thumbnail.pixels()[y * 100 + x];
            const std::uint32_t column = pixel.red + (pixel.green << 8);
            ASSERT_EQ(column, 100 + 2 * x) << x << ", " << y;
            ASSERT_EQ(pixel.blue, 2 * y) << x << ", " << y;
            ASSERT_EQ(pixel.alpha, 255);
        }
    }

    struct Case {
        double aspect;
        glm::uvec2 size;
    };
    // The extent bounds the longer side. For ratio 1.5 the height is 100 / 1.5 = 66.7, cut down to
    // 66.
    for (const Case c : {Case{2.0, {100, 50}}, Case{0.5, {50, 100}}, Case{1.5, {100, 66}}}) {
        thumbnail.fit(source, {400, 200}, c.aspect, 100);
        EXPECT_EQ(thumbnail.size(), c.size) << c.aspect;
        EXPECT_EQ(thumbnail.pixels().size(), static_cast<std::size_t>(c.size.x) * c.size.y) << c.aspect;
    }
}

// Nothing usable to fit leaves an empty thumbnail instead of reading past the image or dividing
// by zero.
TEST(Thumbnail, FittingNothingUsableLeavesItEmpty) {
    const std::vector<Rgba> source = coordinateImage(4, 4);
    struct Case {
        const char* name;
        std::size_t pixels;
        glm::uvec2 size;
        double aspect;
        std::int32_t extent;
    };
    const Case cases[] = {
        {"fewer pixels than the size", 15, {4, 4}, 1.0, 10},
        {"no rows", 16, {4, 0}, 1.0, 10},
        {"ratio 0", 16, {4, 4}, 0.0, 10},
        {"negative ratio", 16, {4, 4}, -1.0, 10},
        {"ratio not a number", 16, {4, 4}, std::nan(""), 10},
        {"extent 0", 16, {4, 4}, 1.0, 0},
        {"extent above the largest side", 16, {4, 4}, 1.0, 100000},
    };
    for (const Case& c : cases) {
        // Starts with a pixel, so the checks show that an unusable fit drops the old content,
        // where a refused blob keeps it.
        ThumbnailImpl thumbnail(1, 1, {kRed});
        thumbnail.fit(std::span<const Rgba>(source.data(), c.pixels), c.size, c.aspect, c.extent);
        EXPECT_TRUE(isThumbnailEmpty(thumbnail)) << c.name;
        EXPECT_EQ(thumbnail.size(), glm::uvec2(0, 0)) << c.name;
    }
}

TEST(Thumbnail, SamplesAWideTextureIntoTheMiddleRows) {
    // 400 x 100 RGB pixels: red the column / 2, green the row.
    std::vector<std::uint8_t> image;
    for (std::uint32_t row = 0; row < 100; ++row) {
        for (std::uint32_t column = 0; column < 400; ++column) {
            image.insert(image.end(),
                         {static_cast<std::uint8_t>(column / 2), static_cast<std::uint8_t>(row), 9});
        }
    }
    // The 400 columns shrink to 200 and the 100 rows by the same factor to 50, which leaves (200 -
    // 50) / 2 = 75 rows above and below. Pixel (30, 80) comes from column 60, row 10, with red 30
    // and green 10.
    const ThumbnailImpl thumbnail = makeImageThumbnail({400, 100}, TextureFormat::RGB24, image, 0.0);
    ASSERT_EQ(thumbnail.size(), glm::uvec2(200, 200));
    for (std::uint32_t y = 0; y < 200; ++y) {
        for (std::uint32_t x = 0; x < 200; ++x) {
            const Rgba pixel = thumbnail.pixels()[y * 200 + x];
            if (y < 75 || y >= 125) {
                ASSERT_EQ(pixel, Rgba{}) << x << ", " << y;
                continue;
            }
            ASSERT_EQ(pixel,
                      (Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(2 * (y - 75)), 9, 255}))
                << x << ", " << y;
        }
    }
}

TEST(Thumbnail, TakesTheColourOfEachTextureFormatAndShowsTheTransparency) {
    struct Case {
        TextureFormat format;
        Bytes pixel;
    };
    // The formats with three or four channels hold one colour in their own byte order, so they
    // share an expected value. The alpha byte 99 must not show up in the result.
    const Case cases[] = {
        {TextureFormat::R8, {40}},
        {TextureFormat::RGB24, {10, 20, 30}},
        {TextureFormat::BGR24, {30, 20, 10}},
        {TextureFormat::RGBA32, {10, 20, 30, 99}},
        {TextureFormat::ARGB32, {99, 10, 20, 30}},
        {TextureFormat::BGRA32, {30, 20, 10, 99}},
    };
    for (const Case& c : cases) {
        const ThumbnailImpl thumbnail = makeImageThumbnail({1, 1}, c.format, c.pixel, 0.25);
        ASSERT_EQ(thumbnail.pixels().size(), 40000u);
        const Rgba expected = c.format == TextureFormat::R8 ? Rgba{40, 40, 40, 0} : Rgba{10, 20, 30, 0};
        Rgba below = expected;
        below.alpha = 255;
        Rgba onDiagonal = expected;
        onDiagonal.alpha = 128;
        // Pixels are indexed as row * 200 + column. With transparency 0.25 some keep alpha 255 and
        // others get 128: here (0, 1) against (5, 5) and (7, 0).
        EXPECT_EQ(thumbnail.pixels()[1 * 200 + 0], below) << static_cast<int>(c.format);
        EXPECT_EQ(thumbnail.pixels()[5 * 200 + 5], onDiagonal) << static_cast<int>(c.format);
        EXPECT_EQ(thumbnail.pixels()[0 * 200 + 7], onDiagonal) << static_cast<int>(c.format);
    }
    // A 2 x 2 image in RGB24 needs 12 bytes; with 3 the result is empty and nothing is read past
    // the end.
    const Bytes tooShort{1, 2, 3};
    EXPECT_TRUE(isThumbnailEmpty(makeImageThumbnail({2, 2}, TextureFormat::RGB24, tooShort, 0.0)));
}

// A 2 x 2 24-bit BMP file, bottom row first as the format stores it: red, green; then blue,
// white. Rows are padded to four bytes.
Bytes bmpFile(std::uint32_t width, std::uint32_t height, const Bytes& pixelRows) {
    // 54 is the 14-byte file header plus the 40-byte info header, and so also the offset of the
    // pixels. Nothing here ties the rows to width and height, so a header can promise pixels that
    // do not follow.
    const auto fileSize = static_cast<std::uint32_t>(54 + pixelRows.size());
    return cat({hex({'B', 'M'}), u32(fileSize), u32(0), u32(54),              // file header
                u32(40), u32(width), u32(height), hex({1, 0, 24, 0}), u32(0), // info: size, planes, 24 bits
                u32(static_cast<std::uint32_t>(pixelRows.size())), u32(2835), u32(2835), u32(0), u32(0),
                pixelRows});
}

TEST(ThumbnailDecoding, DecodesAnImageFileBottomRowFirst) {
    // BMP stores blue, green, red, so 00 00 FF is red. Two pixels take 6 bytes, and 2 bytes of
    // padding make it 8.
    const Bytes rows = hex({0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00,   // red, green, padding
                            0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00}); // blue, white, padding
    ThumbnailImpl thumbnail;
    ASSERT_TRUE(decodeThumbnail(thumbnail, bmpFile(2, 2, rows)));
    // The file's row order is kept: its first row, the bottom of the picture, is also the
    // thumbnail's first. Alpha, absent from the file, becomes 255.
    EXPECT_EQ(
        thumbnail,
        ThumbnailImpl(2, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}));
}

TEST(ThumbnailDecoding, RefusesWhatIsNotAnImageAndImagesLargerThanThumbnails) {
    struct Case {
        const char* name;
        Bytes file;
    };
    // The 5000 x 1 file is complete, since 5000 * 3 = 15000 bytes is a multiple of four and needs
    // no padding, so only its size is left as a reason to refuse it. The larger one claims
    // 10000000000 pixels, more than 32 bits can count.
    const Case cases[] = {
        {"no bytes", {}},
        {"text", Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}},
        {"100000 x 100000 pixels", bmpFile(100000, 100000, {})},
        {"5000 x 1 pixels", bmpFile(5000, 1, Bytes(15000, 0))},
    };
    for (const Case& c : cases) {
        ThumbnailImpl thumbnail(1, 1, {kRed});
        EXPECT_FALSE(decodeThumbnail(thumbnail, c.file)) << c.name;
        // A failed decode empties the thumbnail and returns false, where loadThumbnail throws and
        // leaves it alone.
        EXPECT_EQ(thumbnail, ThumbnailImpl{}) << c.name;
    }
}

} // namespace
} // namespace quorin::dawn
