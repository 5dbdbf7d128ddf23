#pragma once

// Image files that hold a header and nothing else, as an attacker would write them: they declare
// any size in a few bytes. Made by the tests themselves, without the image library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorin::test {

inline std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// A PNG file whose header declares width by height pixels of `bitDepth` bits per channel and
// `colourType` (2 RGB, 6 RGBA), with an empty image data chunk.
inline std::vector<std::uint8_t> pngHeaderDeclaring(std::uint32_t width, std::uint32_t height,
                                                    std::uint8_t bitDepth = 8, std::uint8_t colourType = 2) {
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto putBig = [&bytes](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    putBig(13);
    const std::size_t typeAt = bytes.size();
    bytes.insert(bytes.end(), {'I', 'H', 'D', 'R'});
    putBig(width);
    putBig(height);
    bytes.insert(bytes.end(), {bitDepth, colourType, 0, 0, 0});
    putBig(crc32(bytes.data() + typeAt, bytes.size() - typeAt));
    putBig(0);
    const std::size_t dataAt = bytes.size();
    bytes.insert(bytes.end(), {'I', 'D', 'A', 'T'});
    putBig(crc32(bytes.data() + dataAt, 4));
    putBig(0);
    const std::size_t endAt = bytes.size();
    bytes.insert(bytes.end(), {'I', 'E', 'N', 'D'});
    putBig(crc32(bytes.data() + endAt, 4));
    return bytes;
}

// A Radiance HDR file whose header declares width by height pixels, without pixel data.
inline std::vector<std::uint8_t> hdrHeaderDeclaring(std::uint32_t width, std::uint32_t height) {
    const std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                             std::to_string(width) + "\n";
    return {text.begin(), text.end()};
}

} // namespace quorin::test
