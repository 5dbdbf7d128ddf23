#pragma once

// Image files that hold a header and nothing else, as an attacker would write them: they declare
// any size in a few bytes. Made by the tests themselves, without the image library.

#include <algorithm>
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

// A whole PNG file of width x height RGB pixels (a gradient), its image data stored without
// compression, so that the file is as long as its pixels: cut at any byte past its header, its
// data ends before its last pixel.
inline std::vector<std::uint8_t> pngOfStoredPixels(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> raw;
    raw.reserve((std::size_t(width) * 3 + 1) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (std::uint32_t x = 0; x < width * 3; ++x) {
            raw.push_back(static_cast<std::uint8_t>(x * 7 + y * 3));
        }
    }
    // A zlib stream of stored blocks of at most 65535 bytes, and the Adler-32 of the data.
    std::vector<std::uint8_t> stream{0x78, 0x01};
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        stream.insert(stream.end(),
                      {std::uint8_t(last ? 1 : 0), std::uint8_t(length), std::uint8_t(length >> 8),
                       std::uint8_t(~length), std::uint8_t(~length >> 8)});
        stream.insert(stream.end(), raw.begin() + std::ptrdiff_t(at),
                      raw.begin() + std::ptrdiff_t(at + length));
    }
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : raw) {
        a = (a + byte) % 65521u;
        b = (b + a) % 65521u;
    }
    const std::uint32_t adler = (b << 16) | a;
    stream.insert(stream.end(), {std::uint8_t(adler >> 24), std::uint8_t(adler >> 16),
                                 std::uint8_t(adler >> 8), std::uint8_t(adler)});
    // The header's file with its empty image data chunk replaced by this one.
    std::vector<std::uint8_t> bytes = pngHeaderDeclaring(width, height);
    const std::size_t emptyData = 8 + 25;
    bytes.erase(bytes.begin() + std::ptrdiff_t(emptyData), bytes.begin() + std::ptrdiff_t(emptyData + 12));
    std::vector<std::uint8_t> chunk;
    const auto putBig = [&chunk](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            chunk.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    };
    putBig(static_cast<std::uint32_t>(stream.size()));
    chunk.insert(chunk.end(), {'I', 'D', 'A', 'T'});
    chunk.insert(chunk.end(), stream.begin(), stream.end());
    putBig(crc32(chunk.data() + 4, chunk.size() - 4));
    bytes.insert(bytes.begin() + std::ptrdiff_t(emptyData), chunk.begin(), chunk.end());
    return bytes;
}

// A Radiance HDR file whose header declares width by height pixels, without pixel data.
inline std::vector<std::uint8_t> hdrHeaderDeclaring(std::uint32_t width, std::uint32_t height) {
    const std::string text = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                             std::to_string(width) + "\n";
    return {text.begin(), text.end()};
}

} // namespace quorin::test
