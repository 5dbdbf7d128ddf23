/*
 * Converts pixel buffers between the byte and float formats by taking each pixel through a
 * four-float RGBA intermediate, and mirrors images top to bottom. The size and channel tables give
 * the strides and the loop bounds, so a new format has to be added to both of them, and to the
 * float test if it stores floats.
 */
#include "image/PixelFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace RED::detail {

int pixelSize(FORMAT format) {
    switch (format) {
    case FMT_RGBA:
        return 4;
    case FMT_RGB:
        return 3;
    case FMT_FLOAT:
        return 4;
    case FMT_FLOAT_RGBA:
        return 16;
    case FMT_FLOAT_RGB:
        return 12;
    default:
        return 0;
    }
}

int channelCount(FORMAT format) {
    switch (format) {
    case FMT_RGBA:
        return 4;
    case FMT_RGB:
        return 3;
    case FMT_FLOAT:
        return 1;
    case FMT_FLOAT_RGBA:
        return 4;
    case FMT_FLOAT_RGB:
        return 3;
    default:
        return 0;
    }
}

bool isFloatFormat(FORMAT format) {
    return format == FMT_FLOAT || format == FMT_FLOAT_RGB || format == FMT_FLOAT_RGBA;
}

namespace {
void readPixel(const unsigned char* source, FORMAT format, float rgba[4]) {
    rgba[3] = 1.0f;
    const int channels = channelCount(format);
    if (isFloatFormat(format)) {
        float values[4];
        // The source is a plain byte address that may not be aligned for float, so the values are
        // copied out rather than read through a cast pointer.
        std::memcpy(values, source, sizeof(float) * channels);
        if (channels == 1) {
            rgba[0] = rgba[1] = rgba[2] = values[0];
            return;
        }
        for (int c = 0; c < channels; ++c) {
            rgba[c] = values[c];
        }
        return;
    }
    for (int c = 0; c < channels; ++c) {
        rgba[c] = source[c] / 255.0f;
    }
}

unsigned char toByte(float value) {
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

void writePixel(unsigned char* target, FORMAT format, const float rgba[4]) {
    const int channels = channelCount(format);
    if (isFloatFormat(format)) {
        std::memcpy(target, rgba, sizeof(float) * channels);
        return;
    }
    for (int c = 0; c < channels; ++c) {
        target[c] = toByte(rgba[c]);
    }
}
} // namespace

std::vector<unsigned char> convertPixels(const void* pixels, FORMAT from, int width, int height, FORMAT to) {
    const std::size_t count = std::size_t(width) * std::size_t(height);
    const int inSize = pixelSize(from);
    const int outSize = pixelSize(to);
    std::vector<unsigned char> out(count * outSize);
    const auto* source = static_cast<const unsigned char*>(pixels);
    // Equal formats are copied as they are, without the float round trip.
    if (from == to) {
        std::memcpy(out.data(), source, out.size());
        return out;
    }
    float rgba[4];
    for (std::size_t i = 0; i < count; ++i) {
        readPixel(source + i * inSize, from, rgba);
        writePixel(out.data() + i * outSize, to, rgba);
    }
    return out;
}

void flipRows(std::vector<unsigned char>& pixels, int width, int height, FORMAT format) {
    const std::size_t rowSize = std::size_t(width) * pixelSize(format);
    // The two indices meet in the middle, so an odd row stays in place: with height 5, rows 0 and
    // 4 then 1 and 3 are swapped, and row 2 is untouched.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + top * rowSize, pixels.begin() + (top + 1) * rowSize,
                         pixels.begin() + bottom * rowSize);
    }
}

} // namespace RED::detail
