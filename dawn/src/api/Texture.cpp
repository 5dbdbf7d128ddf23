/*
 * Reads a texture's format and size from its document, or RGB24 and zero size when not alive.
 */
#include "api/Texture.h"

#include "document/Texture.h"

namespace quorin::dawn {

TextureFormat Texture::format() const {
    return isAlive() ? textureFormat(*document(), entity()) : TextureFormat::RGB24;
}

glm::uvec2 Texture::size() const {
    return isAlive() ? textureSize(*document(), entity()) : glm::uvec2(0, 0);
}

} // namespace quorin::dawn
