#pragma once

#include "render/manager/BaseRenderManager.h"

#include "document/AssetEnums.h"

#include "RED/IImage.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <span>

namespace quorin::dawn {

// Turns a texture entity into one kit 2D image: the texture asset's image decoded, converted to
// three bytes a pixel (any alpha dropped) with the gamma of the channel that first asks for it,
// and handed to the kit. Images are made only through `texture`; the base interface's `get`
// answers nothing.
class RenderTextureManager : public BaseRenderManager<RED::IImage2D, zavovi::ResourceManager::ImageDeleter> {
public:
    explicit RenderTextureManager(Document& document) : BaseRenderManager(document) {}

    Pointer get(entt::entity /*entity*/) override { return {}; }
    bool update(entt::entity /*entity*/) override { return false; }
    void remove(entt::entity entity) override;
    Pointer create(entt::entity /*entity*/) override { return {}; }
    bool modify(Pointer& /*object*/, entt::entity /*entity*/) override { return false; }

    // The image of the texture entity, made on first demand: decoded with gamma 2.2 when
    // `color` is set (a texture of colours), unchanged otherwise (a texture of data). The entity
    // alone is the key: a later request with the other flag gets the first image. Empty, caching
    // nothing, when the entity is not a live texture or its image cannot be read.
    Pointer texture(entt::entity entity, bool color);

    // Fills the image from the entity's texture asset; false when there is nothing to show.
    bool loadTexture(RED::IImage2D& image, entt::entity entity, bool color);
    // Converts width x height pixels of `format` to red, green and blue bytes, each channel b
    // becoming trunc(255 (b / 255)^gamma), and hands them to the image. A buffer shorter than
    // the size says converts what it holds; an unknown format gives a black image.
    static void uploadPixels(RED::IImage2D& image, std::span<const std::uint8_t> pixels, glm::uvec2 size,
                             TextureFormat format, double gamma);
};

} // namespace quorin::dawn
