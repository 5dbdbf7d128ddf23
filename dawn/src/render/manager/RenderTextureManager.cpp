/*
 * Makes kit images for texture entities and keeps them by entity. A request to `texture` is
 * answered from the cache or goes through `loadTexture`, which finds the asset, decodes its bytes,
 * has `uploadPixels` turn them into RGB through a gamma table and then sets the sampling modes.
 * Only an image that loaded is stored, so a failed request is tried anew the next time.
 */
#include "render/manager/RenderTextureManager.h"

#include "asset/AssetLibrary.h"
#include "asset/ImageCodec.h"
#include "asset/asset/TextureAsset.h"
#include "document/Archetypes.h"
#include "document/components/KindMarkers.h"
#include "render/manager/LiveEntity.h"

#include "foundation/diagnostics/Log.h"

#include <array>
#include <cmath>
#include <vector>

namespace quorin::dawn {

namespace {

// The single-precision 2.2 widened, as colour textures are decoded.
const double kColorGamma = static_cast<double>(2.2f);

struct SourceLayout {
    std::uint32_t bytes = 0;
    std::array<std::uint32_t, 3> rgb{};
};

// Where red, green and blue sit in one source pixel; no bytes for an unknown format.
SourceLayout layoutOf(TextureFormat format) {
    switch (format) {
    // One channel feeds all three, so the picture comes out grey.
    case TextureFormat::R8:
        return {1, {0, 0, 0}};
    case TextureFormat::RGB24:
        return {3, {0, 1, 2}};
    case TextureFormat::BGR24:
        return {3, {2, 1, 0}};
    case TextureFormat::RGBA32:
        return {4, {0, 1, 2}};
    // Alpha comes first here, so the colours start at offset 1 and byte 0 is not read.
    case TextureFormat::ARGB32:
        return {4, {1, 2, 3}};
    case TextureFormat::BGRA32:
        return {4, {2, 1, 0}};
    }
    return {};
}

// A byte has 256 values, so the power is worked out once for each instead of for every channel of
// every pixel.
std::array<std::uint8_t, 256> gammaTable(double gamma) {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b) {
        const double value = 255.0 * std::pow(static_cast<double>(b) * 0.00392156862745098, gamma);
        // The cast cuts the fraction off: with gamma 2.2, byte 128 gives about 55.98 and is stored
        // as 55.
        table[b] = static_cast<std::uint8_t>(value);
    }
    return table;
}

std::shared_ptr<TextureAsset> textureAsset(Document& document, entt::entity entity) {
    const Uri& uri = archetypeUri(document, entity);
    if (!uri.isValid()) {
        return nullptr;
    }
    // An asset of another kind gives null here, which `loadTexture` treats like a missing one.
    return std::dynamic_pointer_cast<TextureAsset>(document.assetLibrary().findAsset(uri));
}

} // namespace

void RenderTextureManager::remove(entt::entity entity) {
    QUORIN_LOG("Prune unused texture");
    BaseRenderManager::remove(entity);
}

RenderTextureManager::Pointer RenderTextureManager::texture(entt::entity entity, bool color) {
    if (Pointer* found = cached(entity)) {
        return *found;
    }
    zavovi::ImagePtr made = zavovi::createImage2D();
    if (!made) {
        return {};
    }
    Pointer image(std::move(made));
    if (!loadTexture(*image, entity, color)) {
        return {};
    }
    store(entity, image);
    return image;
}

bool RenderTextureManager::loadTexture(RED::IImage2D& image, entt::entity entity, bool color) {
    if (!isLiveEntity<TextureComponent>(document(), entity)) {
        return false;
    }
    const std::shared_ptr<TextureAsset> asset = textureAsset(document(), entity);
    if (!asset) {
        return false;
    }
    const glm::uvec2 size = asset->size();
    // An image without pixels along either side has nothing to show.
    if (size.x == 0 || size.y == 0) {
        return false;
    }
    const foundation::DataBuffer& data = asset->data();
    if (data.empty()) {
        return false;
    }
    const TextureFormat format = asset->format();
    const utils::PixelRows pixels =
        utils::decodeImage(std::span<const std::uint8_t>(data.data(), data.size()), size, format);
    uploadPixels(image, pixels, size, format, color ? kColorGamma : 1.0);

    const RED::State state = zavovi::ResourceManager::state();
    // The results of these settings are not looked at: once the pixels are handed over the answer
    // is true.
    ZAVOVI_VERIFY(image.SetMipmapMode(1, state));
    ZAVOVI_VERIFY(image.SetFilterModes(1, 1, state));
    ZAVOVI_VERIFY(image.SetWrapModes(1, 1, state));
    ZAVOVI_VERIFY(image.SetAnisotropy(1.0f, state));
    ZAVOVI_VERIFY(image.SetAlphaMode(2, state));
    ZAVOVI_VERIFY(image.SetBorderColor(RED::Color::MAGENTA, state));
    return true;
}

void RenderTextureManager::uploadPixels(RED::IImage2D& image, std::span<const std::uint8_t> pixels,
                                        glm::uvec2 size, TextureFormat format, double gamma) {
    // Widened before multiplying, since the product of two 32-bit sides could wrap.
    const std::size_t count = std::size_t{size.x} * size.y;
    // Starts all zero, so pixels the source does not reach stay black.
    std::vector<std::uint8_t> out(count * 3, 0);
    const SourceLayout layout = layoutOf(format);
    // Also guards the division below, as an unknown format has zero bytes a pixel.
    if (layout.bytes > 0) {
        const std::array<std::uint8_t, 256> table = gammaTable(gamma);
        // Never past the buffer: a short decode converts only the pixels it holds.
        const std::size_t available = std::min(count, pixels.size() / layout.bytes);
        // For a 4 x 4 RGBA32 image with 42 bytes, 42 / 4 gives 10 pixels; the two odd bytes are
        // ignored and the last 6 pixels stay black.
        for (std::size_t p = 0; p < available; ++p) {
            const std::uint8_t* source = pixels.data() + p * layout.bytes;
            for (std::size_t c = 0; c < 3; ++c) {
                out[p * 3 + c] = table[source[layout.rgb[c]]];
            }
        }
    }
    ZAVOVI_VERIFY(image.SetPixels(out.data(), RED::FMT_RGB, RED::TGT_TEX_2D, static_cast<int>(size.x),
                                  static_cast<int>(size.y), zavovi::ResourceManager::state()));
}

} // namespace quorin::dawn
