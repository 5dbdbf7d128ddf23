/*
 * Checks that a texture entity gets a thumbnail sampled from its asset's decoded image, and that a
 * thumbnail is left as it was when there is nothing to sample. The fixture puts one asset into the
 * document's library and an entity with the same address into its registry, so the entity's Uri
 * leads to the asset. Expected pictures come from makeImageThumbnail run on the raw rows, while
 * the asset holds those rows encoded.
 */
#include "support/AssetDocument.h"

#include "asset/ImageCodec.h"
#include "asset/TextureThumbnail.h"
#include "asset/asset/TextureAsset.h"
#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"
#include "io/Thumbnail.h"

#include <gtest/gtest.h>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using quorin::test::AssetDocument;

const Uri kTextureUri("importer", "0123abcd-4567-89ef-0123-456789abcdef", "7");

// Tightly packed rows of three bytes per pixel, without padding. The values wrap at 256: byte 20
// is 260, stored as 4.
utils::PixelRows rgbRows(glm::uvec2 size) {
    utils::PixelRows rows(std::size_t{size.x} * size.y * 3);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i] = static_cast<std::uint8_t>(i * 13);
    }
    return rows;
}

class TextureThumbnail : public ::testing::Test {
protected:
    void SetUp() override {
        m_texture = std::make_shared<TextureAsset>(
            AssetDescriptor(AssetType::Texture, kTextureUri, "t", {}, false, AssetState::None, "n/a"));
        m_document.library().add(m_texture);
        m_entity = m_document.registry().create();
        m_document.registry().emplace<TextureComponent>(m_entity);
        m_document.registry().emplace<Uri>(m_entity, kTextureUri);
    }

    // Works on a copy of m_before, so a result equal to m_before means that the call wrote nothing
    // new.
    [[nodiscard]] ThumbnailImpl thumbnailOf(entt::entity entity) {
        ThumbnailImpl thumbnail = m_before;
        makeTextureThumbnail(thumbnail, m_document, entity, 0.25);
        return thumbnail;
    }

    AssetDocument m_document;
    std::shared_ptr<TextureAsset> m_texture;
    entt::entity m_entity = entt::null;
    const ThumbnailImpl m_before{1, 1, {Rgba{1, 2, 3, 4}}};
};

TEST_F(TextureThumbnail, SamplesTheDecodedRowsOfTheTexture) {
    const glm::uvec2 size{400, 100};
    const utils::PixelRows rows = rgbRows(size);
    // The comparison below is exact, so it needs an encoding that gives the rows back unchanged.
    m_texture->setImage(size, utils::encodeImage(rows, size, TextureFormat::RGB24), TextureFormat::RGB24);

    EXPECT_EQ(thumbnailOf(m_entity), makeImageThumbnail(size, TextureFormat::RGB24, rows, 0.25));
    EXPECT_EQ(m_document.assetLibrary().textureThumbnail(kTextureUri, 0.25),
              makeImageThumbnail(size, TextureFormat::RGB24, rows, 0.25));
}

TEST_F(TextureThumbnail, LeavesTheThumbnailOfAnythingButALiveTextureWithData) {
    // No data yet.
    EXPECT_EQ(thumbnailOf(m_entity), m_before);

    m_texture->setImage({2, 2}, utils::encodeImage(rgbRows({2, 2}), {2, 2}, TextureFormat::RGB24),
                        TextureFormat::RGB24);
    // Shows that the entity now yields a thumbnail, so the unchanged results below come from the
    // entity asked about and not from missing data.
    ASSERT_NE(thumbnailOf(m_entity), m_before);

    // Has the texture's address but no TextureComponent.
    const entt::entity plain = m_document.registry().create();
    m_document.registry().emplace<Uri>(plain, kTextureUri);
    EXPECT_EQ(thumbnailOf(plain), m_before);
    EXPECT_EQ(thumbnailOf(entt::entity{12345}), m_before);

    m_document.registry().emplace<UndeadComponent>(m_entity);
    EXPECT_EQ(thumbnailOf(m_entity), m_before);
}

// At 8 by 8 pixels the stored rows decode to 192 bytes, while the recorded four-channel format
// calls for 256.
TEST_F(TextureThumbnail, DataThatDecodesToTooFewPixelsIsNotSampled) {
    // Four-channel format recorded, but the data holds three channels: reading it by the stored
    // format would run past the rows.
    m_texture->setImage({8, 8}, utils::encodeImage(rgbRows({8, 8}), {8, 8}, TextureFormat::BGR24),
                        TextureFormat::BGRA32);
    EXPECT_EQ(thumbnailOf(m_entity), m_before);
    // Three bytes hold no image, so here the decoding itself has nothing to give.
    m_texture->setImage({8, 8}, {1, 2, 3}, TextureFormat::BGR24);
    EXPECT_EQ(thumbnailOf(m_entity), m_before);
}

} // namespace
