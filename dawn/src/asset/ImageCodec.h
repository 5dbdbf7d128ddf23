#pragma once

#include "document/AssetEnums.h"
#include "foundation/buffer/DataBuffer.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace quorin::dawn {

class TextureAsset;

namespace utils {

// Raw pixel rows: height rows of width times bytes-per-pixel bytes, without padding, bottom row
// of the image first (the image library's scan-line order).
using PixelRows = std::vector<std::uint8_t>;

// Bytes per pixel of a format; 0, with a line in the program log, for a value outside the six.
[[nodiscard]] std::uint32_t bpp(TextureFormat format);
// The format the importer stores for a bit depth: 8 R8, 24 BGR24, 32 BGRA32; none, with a line
// in the program log, for any other depth.
[[nodiscard]] std::optional<TextureFormat> format(std::uint32_t bitsPerPixel);

// The rows of an encoded image. The bytes per pixel follow the decoded image's own depth, not
// `format`. Empty when the data is not a readable image, is larger than the image budget
// ("foundation/util/ImageBudget.h"), or is smaller than `size`.
[[nodiscard]] PixelRows decodeImage(std::span<const std::uint8_t> encoded, glm::uvec2 size,
                                    TextureFormat format);
// A PNG file in memory (compression level 6) of rows in `format`. Empty when the rows are fewer
// than the size and format say, or the image is larger than the image budget.
[[nodiscard]] foundation::DataBuffer encodeImage(std::span<const std::uint8_t> rows, glm::uvec2 size,
                                                 TextureFormat format);

// Moves the colour bytes (not alpha) of the pixel at column x, row y towards white: each byte p
// becomes 255 - trunc(((255 - p) * factor / 255) * 255). Nothing for a pixel outside the rows.
void lightenPixel(PixelRows& rows, glm::uvec2 size, TextureFormat format, double factor, std::uint32_t x,
                  std::uint32_t y);

// Whitens `target` where `source` is transparent. An empty target becomes the R8 image of the
// source's inverted alpha. Nothing when either is null or the source has no alpha channel.
void makeTransparencyTexture(const std::shared_ptr<TextureAsset>& target,
                             const std::shared_ptr<TextureAsset>& source);
// Moves every pixel towards white by amount / 255 of the way.
void fadeTexture(const std::shared_ptr<TextureAsset>& texture, std::uint8_t amount);

} // namespace utils
} // namespace quorin::dawn
