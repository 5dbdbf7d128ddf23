#pragma once

#include <cstdint>
#include <span>

namespace quorin::dawn {

class ThumbnailImpl;

// Makes the thumbnail the picture of an image file held in memory, in any format the image
// library recognises from its data: its size, and its rows bottom row first (the decoder's
// scan-line order). False, leaving the thumbnail empty, for data that is not a readable image
// and for an image with a side longer than kMaxThumbnailSide, which is refused from its header
// before its pixels are decoded where the format allows.
[[nodiscard]] bool decodeThumbnail(ThumbnailImpl& thumbnail, std::span<const std::uint8_t> fileBytes);

} // namespace quorin::dawn
