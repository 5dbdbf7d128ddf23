/*
 * Checks the image codec by comparing raw pixel rows before and after a trip through its encoded
 * form. The texture tests wrap encoded rows in a TextureAsset, let a function change it in place
 * and decode the stored bytes again. Size and format are passed next to the encoded bytes, so both
 * directions have to be given the same values. Failure shows as an empty result, which the tests
 * use both to detect errors and to expect them.
 */
#include "asset/ImageCodec.h"
#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include "api/AssetDescriptor.h"
#include "asset/asset/TextureAsset.h"

#include <gtest/gtest.h>

namespace {

using namespace quorin::dawn;

// A width of zero gives a texture on which no image was set, whatever the format argument says.
// Otherwise rows must hold width * height * bytes per pixel.
std::shared_ptr<TextureAsset> textureOf(glm::uvec2 size, const utils::PixelRows& rows, TextureFormat format) {
    auto texture = std::make_shared<TextureAsset>(AssetDescriptor());
    if (size.x > 0) {
        texture->setImage(size, utils::encodeImage(rows, size, format), format);
    }
    return texture;
}

TEST(ImageCodec, BytesPerPixelAndFormatsOfBitDepths) {
    EXPECT_EQ(utils::bpp(TextureFormat::R8), 1u);
    EXPECT_EQ(utils::bpp(TextureFormat::RGB24), 3u);
    EXPECT_EQ(utils::bpp(TextureFormat::ARGB32), 4u);
    EXPECT_EQ(utils::bpp(TextureFormat{6}), 0u);
    EXPECT_EQ(utils::format(8), TextureFormat::R8);
    // Bit depths of 24 and 32 map to the blue-first formats, and a depth without a format gives no
    // value.
    EXPECT_EQ(utils::format(24), TextureFormat::BGR24);
    EXPECT_EQ(utils::format(32), TextureFormat::BGRA32);
    EXPECT_EQ(utils::format(16), std::nullopt);
}

TEST(ImageCodec, EncodedRowsDecodeToTheSameBytes) {
    struct Case {
        TextureFormat format;
        utils::PixelRows rows;
    };
    const Case cases[] = {
        {TextureFormat::R8, {0, 50, 100, 150, 200, 250}},
        {TextureFormat::BGR24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {TextureFormat::BGRA32,
         {1, 2, 3, 0, 5, 6, 7, 255, 9, 10, 11, 128, 13, 14, 15, 255, 17, 18, 19, 20, 21, 22, 23, 24}},
    };
    for (const Case& c : cases) {
        // With a width of 3, rows of one or three bytes per pixel are no multiple of four bytes
        // long, so leftover row padding would show. The two rows differ, so a vertical flip would
        // show as well.
        const glm::uvec2 size{3, 2};
        const auto encoded = utils::encodeImage(c.rows, size, c.format);
        ASSERT_FALSE(encoded.empty());
        EXPECT_EQ(utils::decodeImage(encoded, size, c.format), c.rows) << static_cast<int>(c.format);
    }
}

TEST(ImageCodec, RefusesRowsShorterThanTheSizeAndDataThatIsNoImage) {
    EXPECT_TRUE(utils::encodeImage(utils::PixelRows(5), {3, 2}, TextureFormat::R8).empty());
    EXPECT_TRUE(utils::encodeImage(utils::PixelRows(6), {3, 2}, TextureFormat{7}).empty());
    EXPECT_TRUE(utils::decodeImage(utils::PixelRows{1, 2, 3}, {1, 1}, TextureFormat::R8).empty());
    // Asking for more rows than the image holds gives nothing rather than reading past it.
    const auto encoded = utils::encodeImage(utils::PixelRows(6), {3, 2}, TextureFormat::R8);
    EXPECT_TRUE(utils::decodeImage(encoded, {3, 4}, TextureFormat::R8).empty());
}

// For p = 100 the step is trunc(77.5) = 77, giving 178. The alpha byte, last in BGRA and first in
// ARGB, keeps its 7.
TEST(ImageCodec, LightenPixelMovesColourBytesTowardsWhite) {
    struct Case {
        TextureFormat format;
        utils::PixelRows before;
        utils::PixelRows after;
    };
    // Half way: 255 - trunc((255 - p) * 0.5).
    const Case cases[] = {
        {TextureFormat::R8, {100}, {178}},
        {TextureFormat::BGR24, {0, 100, 255}, {128, 178, 255}},
        {TextureFormat::BGRA32, {0, 100, 255, 7}, {128, 178, 255, 7}},
        {TextureFormat::ARGB32, {7, 0, 100, 255}, {7, 128, 178, 255}},
    };
    for (const Case& c : cases) {
        utils::PixelRows rows = c.before;
        utils::lightenPixel(rows, {1, 1}, c.format, 0.5, 0, 0);
        EXPECT_EQ(rows, c.after) << static_cast<int>(c.format);
        // Column 1 does not exist in a 1 by 1 image, and the call must leave the rows alone.
        utils::lightenPixel(rows, {1, 1}, c.format, 0.5, 1, 0);
        EXPECT_EQ(rows, c.after) << "outside the image";
    }
}

TEST(ImageCodec, TransparencyTextureOfAnEmptyTargetIsTheInvertedAlpha) {
    const auto source =
        textureOf({2, 2}, {9, 9, 9, 0, 9, 9, 9, 255, 9, 9, 9, 128, 9, 9, 9, 255}, TextureFormat::BGRA32);
    const auto target = textureOf({0, 0}, {}, TextureFormat::RGB24);
    utils::makeTransparencyTexture(target, source);
    EXPECT_EQ(target->format(), TextureFormat::R8);
    EXPECT_EQ(target->size(), glm::uvec2(2, 2));
    // Alpha is the fourth byte of a source pixel: 0, 255, 128 and 255 become 255, 0, 127 and 0.
    EXPECT_EQ(utils::decodeImage(target->data(), {2, 2}, TextureFormat::R8),
              (utils::PixelRows{255, 0, 127, 0}));
}

TEST(ImageCodec, TransparencyTextureWhitensTheTargetWhereTheSourceIsTransparent) {
    const auto source = textureOf({2, 1}, {0, 0, 0, 0, 0, 0, 0, 255}, TextureFormat::BGRA32);
    const auto target = textureOf({2, 1}, {10, 20, 30, 40, 50, 60}, TextureFormat::BGR24);
    utils::makeTransparencyTexture(target, source);
    EXPECT_EQ(utils::decodeImage(target->data(), {2, 1}, TextureFormat::BGR24),
              (utils::PixelRows{255, 255, 255, 40, 50, 60}));

    // A source without alpha changes nothing.
    const auto opaque = textureOf({2, 1}, {1, 2, 3, 4, 5, 6}, TextureFormat::BGR24);
    // A copy of the encoded bytes, so the comparison below would notice even a re-encoding that
    // left the pixels equal.
    const auto before = target->data();
    utils::makeTransparencyTexture(target, opaque);
    // A null target is accepted and does nothing.
    utils::makeTransparencyTexture(nullptr, source);
    EXPECT_EQ(target->data(), before);
}

TEST(ImageCodec, FadeByNothingKeepsAndFadeByAllWhitens) {
    const utils::PixelRows rows{0, 1, 2, 3, 100, 128, 200, 254, 255};
    const auto kept = textureOf({3, 1}, rows, TextureFormat::BGR24);
    utils::fadeTexture(kept, 0);
    EXPECT_EQ(utils::decodeImage(kept->data(), {3, 1}, TextureFormat::BGR24), rows);

    const auto whitened = textureOf({3, 1}, rows, TextureFormat::BGR24);
    // 255 is the full fade: all nine bytes become 255, whatever they were.
    utils::fadeTexture(whitened, 255);
    EXPECT_EQ(utils::decodeImage(whitened->data(), {3, 1}, TextureFormat::BGR24), utils::PixelRows(9, 255));
}

// The bytes of a stored texture (a project's, a thumbnail's) cut short decode to nothing, not to
// a picture of which a part is missing.
TEST(ImageCodec, EncodedBytesCutShortDecodeToNothing) {
    const std::vector<std::uint8_t> png = quorin::test::pngOfStoredPixels(64, 64);
    EXPECT_EQ(utils::decodeImage(png, {64, 64}, TextureFormat::BGR24).size(), 64u * 64u * 3u);
    // The first half still contains the file's signature, so the data is recognisable as PNG and
    // the loss lies further on. Decoding the whole file first shows that the cut is what makes the
    // difference.
    const std::vector<std::uint8_t> cut(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    EXPECT_TRUE(utils::decodeImage(cut, {64, 64}, TextureFormat::BGR24).empty());
    quorin::test::TempDir dir;
    ASSERT_TRUE(
        quorin::test::saveBitmap(quorin::test::patternBitmap(64, 64, 24), FIF_BMP, dir.path() / "a.bmp"));
    std::vector<std::uint8_t> bmp = quorin::test::readFile(dir.path() / "a.bmp");
    EXPECT_EQ(utils::decodeImage(bmp, {64, 64}, TextureFormat::BGR24).size(), 64u * 64u * 3u);
    bmp.resize(bmp.size() / 2);
    EXPECT_TRUE(utils::decodeImage(bmp, {64, 64}, TextureFormat::BGR24).empty());
}

} // namespace
