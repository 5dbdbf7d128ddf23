/*
 * Checks how textures of the document become kit images and how long the manager keeps them. The
 * conversion tests bypass the cache: they upload raw bytes into a fresh image and read the pixels
 * back, covering channel order, gamma and short input. The cache tests ask the manager for an
 * entity's texture and then compare handles, look the entity up and count the live kit objects.
 * The cache is keyed by the entity alone, so the first request settles how the pixels were
 * converted.
 */
#include "support/KitObjectsTest.h"
#include "support/ManagerScene.h"
#include "support/RenderSupport.h"

#include "render/manager/RenderTextureManager.h"
#include "render/zavovi/REDsdk.h"

#include "RED/RED.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quorin::dawn {
namespace {

using Rgb = std::array<int, 3>;

// The kit image's pixels as red, green, blue triples, in the image's row order.
std::vector<Rgb> pixelsOf(RED::IImage2D& image) {
    std::vector<Rgb> pixels;
    // Three bytes per pixel are assumed below. An image in another format gives an empty list,
    // which fails the caller's comparison instead of reading at the wrong stride.
    if (image.GetLocalFormat() != RED::FMT_RGB) {
        return pixels;
    }
    const unsigned char* bytes = image.GetLocalPixels();
    const int count = image.GetLocalWidth() * image.GetLocalHeight();
    // The pixels are read as one run without padding between rows: pixel p starts at byte p * 3.
    for (int p = 0; p < count; ++p) {
        pixels.push_back({bytes[p * 3], bytes[p * 3 + 1], bytes[p * 3 + 2]});
    }
    return pixels;
}

class TextureManager : public test::KitObjectsTest {
protected:
    // The manager's cache holds kit images, so it has to be emptied when the base fixture asks for
    // the kit objects to be let go.
    void releaseKitObjects() override { manager.clear(); }

    // Converts the pixels into a new image and reads them back; the image is deleted again.
    static std::vector<Rgb> converted(const std::vector<std::uint8_t>& source, glm::uvec2 size,
                                      TextureFormat format, double gamma) {
        zavovi::ImagePtr image = zavovi::createImage2D();
        RenderTextureManager::uploadPixels(*image, source, size, format, gamma);
        EXPECT_EQ(image->GetLocalWidth(), int(size.x));
        EXPECT_EQ(image->GetLocalHeight(), int(size.y));
        // The pixels are copied out while the image still exists; its pointer releases it on
        // return.
        return pixelsOf(*image);
    }

    // The manager is built from the scene's document, so the scene must be declared first; it is
    // then also destroyed last.
    test::ManagerScene scene;
    RenderTextureManager manager{scene.document};
};

// A single channel is spread over all three colours. Alpha is dropped and not multiplied in: a red
// of 255 with an alpha of 128 stays 255.
TEST_F(TextureManager, EveryFormatReachesTheKitAsRedGreenBlueWithoutAlpha) {
    const struct {
        TextureFormat format;
        std::vector<std::uint8_t> pixel;
        Rgb expected;
    } cases[] = {
        {TextureFormat::R8, {100}, {100, 100, 100}},
        {TextureFormat::RGB24, {10, 20, 40}, {10, 20, 40}},
        {TextureFormat::BGR24, {10, 20, 40}, {40, 20, 10}},
        {TextureFormat::RGBA32, {255, 0, 0, 128}, {255, 0, 0}},
        {TextureFormat::ARGB32, {128, 10, 20, 40}, {10, 20, 40}},
        {TextureFormat::BGRA32, {10, 20, 40, 128}, {40, 20, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(textureFormatToString(c.format));
        // Two pixels, so that the second is read at the format's own stride.
        std::vector<std::uint8_t> source = c.pixel;
        // The second pixel is black. Reading RGBA32 at a stride of three would start it at the
        // first pixel's alpha and give a red of 128 instead.
        source.insert(source.end(), c.pixel.size(), 0);
        EXPECT_EQ(converted(source, {2, 1}, c.format, 1.0), (std::vector<Rgb>{c.expected, {0, 0, 0}}));
    }
}

// The byte is scaled to 0..1, raised to the gamma, scaled back and cut off, not rounded: 128 with
// gamma 2.2 comes to about 55.98 and gives 55. Even a gamma of 1 can lose a step, as 33 / 255 *
// 255 may land just below 33 and become 32.
TEST_F(TextureManager, ColourTexturesAreGammaDecodedAndDataTexturesTruncated) {
    const float colorGamma = 2.2f;
    const struct {
        std::uint8_t byte;
        double gamma;
        int expected;
    } cases[] = {
        {128, colorGamma, 55}, {255, colorGamma, 255}, {0, colorGamma, 0}, {64, colorGamma, 12},
        {128, 1.0, 128},       {33, 1.0, 32},          {132, 1.0, 131},    {255, 1.0, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.byte) << " with gamma " << c.gamma);
        const auto pixels = converted({c.byte}, {1, 1}, TextureFormat::R8, c.gamma);
        ASSERT_EQ(pixels.size(), 1u);
        EXPECT_EQ(pixels[0], (Rgb{c.expected, c.expected, c.expected}));
    }
}

TEST_F(TextureManager, AShortBufferConvertsWhatItHoldsAndAnUnknownFormatIsBlack) {
    // Two RGB pixels of four: the rest stays black and nothing is read past the buffer.
    EXPECT_EQ(converted({1, 2, 3, 4, 5, 6}, {2, 2}, TextureFormat::RGB24, 1.0),
              (std::vector<Rgb>{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}, {0, 0, 0}}));
    // The bytes are not zero, so the black pixel shows that an unknown format is not copied
    // through.
    EXPECT_EQ(converted({9, 9, 9}, {1, 1}, static_cast<TextureFormat>(9), 1.0),
              (std::vector<Rgb>{{0, 0, 0}}));
}

// Both orders are tried with the same bytes. Requested first as colour, 128 and 33 become 55 and
// 2; requested first as data, they become 128 and 32. The later request with the other flag gets
// the same image, so four requests leave two live images.
TEST_F(TextureManager, TheFirstRequestDecidesTheGammaOfTheOneImage) {
    const std::vector<std::uint8_t> rows = {128, 33};
    const entt::entity colorFirst = scene.texture({2, 1}, TextureFormat::R8, rows);
    const entt::entity dataFirst = scene.texture({2, 1}, TextureFormat::R8, rows);

    const auto color = manager.texture(colorFirst, true);
    ASSERT_TRUE(color);
    EXPECT_EQ(manager.texture(colorFirst, false), color) << "the entity alone is the key";
    EXPECT_EQ(pixelsOf(*color), (std::vector<Rgb>{{55, 55, 55}, {2, 2, 2}}));

    const auto data = manager.texture(dataFirst, false);
    ASSERT_TRUE(data);
    EXPECT_EQ(manager.texture(dataFirst, true), data);
    EXPECT_EQ(pixelsOf(*data), (std::vector<Rgb>{{128, 128, 128}, {32, 32, 32}}));
    EXPECT_EQ(live(), 2u);
}

TEST_F(TextureManager, TheBaseInterfaceHandsOutNoImages) {
    const entt::entity texture = scene.texture({1, 1}, TextureFormat::R8, {7});
    // The texture is cached first, so the empty results below come from the base calls themselves
    // and not from a missing entry. The update must not drop the entry either.
    ASSERT_TRUE(manager.texture(texture, true));
    EXPECT_FALSE(manager.get(texture));
    EXPECT_FALSE(manager.update(texture));
    EXPECT_TRUE(manager.contains(texture));
}

TEST_F(TextureManager, WhatCannotBeShownIsNotCached) {
    const entt::entity binned = scene.texture({1, 1}, TextureFormat::R8, {7});
    // The entity still exists in the document, so being in the bin must be enough to refuse it.
    scene.softDelete(binned);
    const struct {
        entt::entity entity;
        const char* what;
    } cases[] = {
        {binned, "in the bin"},
        {scene.texture({0, 0}, TextureFormat::RGB24, {}), "an image without pixels"},
        {scene.material(MaterialModel::Realistic), "not a texture"},
        {entt::entity{4000}, "not an entity of the document"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(manager.texture(c.entity, true));
        EXPECT_FALSE(manager.contains(c.entity));
        // Checked in each round, so an image leaked by one case is caught under that case's name.
        EXPECT_EQ(live(), 0u) << "the new image was deleted again";
    }
}

TEST_F(TextureManager, PruneKeepsImagesHeldElsewhereAndLogsEachRemoval) {
    const entt::entity held = scene.texture({1, 1}, TextureFormat::R8, {7});
    const entt::entity unused = scene.texture({1, 1}, TextureFormat::R8, {8});
    const auto kept = manager.texture(held, false);
    // The returned handle is dropped at once, which leaves the cache as the only holder; the other
    // texture is still held by the local above and must survive the prune.
    manager.texture(unused, false);

    test::LogCapture log;
    manager.prune();
    EXPECT_EQ(log.count("Prune unused texture"), 1);
    EXPECT_TRUE(manager.contains(held));
    EXPECT_FALSE(manager.contains(unused));
    EXPECT_EQ(live(), 1u);
}

} // namespace
} // namespace quorin::dawn
