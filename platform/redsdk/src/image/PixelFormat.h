#pragma once

// Pixel formats of the images and the conversions between them.

#include "RED/Types.h"

#include <cstddef>
#include <vector>

namespace RED::detail {

// Bytes per pixel of a format; 0 for an unknown one.
[[nodiscard]] int pixelSize(FORMAT format);
[[nodiscard]] int channelCount(FORMAT format);
[[nodiscard]] bool isFloatFormat(FORMAT format);

// width x height pixels of from converted to to. Bytes map to [0, 1]; floats are clamped to
// [0, 1] and rounded when they become bytes. A missing alpha becomes opaque; a grey (FMT_FLOAT)
// pixel takes the red channel and gives all three colour channels.
[[nodiscard]] std::vector<unsigned char> convertPixels(const void* pixels, FORMAT from, int width, int height,
                                                       FORMAT to);
// Reverses the order of the rows in place.
void flipRows(std::vector<unsigned char>& pixels, int width, int height, FORMAT format);

} // namespace RED::detail
