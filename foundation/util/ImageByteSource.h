#pragma once

// The bytes an image decoder reads, and whether it asked for more than there are: the one rule by
// which every decoder of the program (the texture importer, the stored textures and thumbnails,
// the rendering kit's image loading) tells an image whose data ends before its last pixel, as the
// decoders themselves do not all say it. Header-only, so that the rendering kit can use it
// without linking the foundation library.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace quorin::foundation {

// The bytes a decoder reads, from an open file or from memory, and whether it asked for bytes
// past their end. A read that starts at the end, or that finds only part of an item larger than
// a byte, wants data the source does not hold; a decoder that fills a buffer of bytes may find
// fewer than it asked for at the end of a sound file, and that is no sign of a cut.
struct ImageByteSource {
    std::FILE* file = nullptr;
    std::span<const std::uint8_t> bytes;
    std::uint64_t size = 0;
    std::uint64_t position = 0; // in `bytes`
    bool endedEarly = false;

    static ImageByteSource of(std::FILE* file) {
        ImageByteSource source;
        source.file = file;
        const long at = std::ftell(file);
        if (std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            source.size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
        }
        std::fseek(file, at, SEEK_SET);
        return source;
    }
    static ImageByteSource of(std::span<const std::uint8_t> bytes) {
        ImageByteSource source;
        source.bytes = bytes;
        source.size = bytes.size();
        return source;
    }

    [[nodiscard]] std::uint64_t tell() const {
        if (file == nullptr) {
            return position;
        }
        const long at = std::ftell(file);
        return at > 0 ? static_cast<std::uint64_t>(at) : 0;
    }

    unsigned read(void* buffer, unsigned itemSize, unsigned count) {
        const std::uint64_t at = tell();
        std::size_t items = 0;
        if (file != nullptr) {
            items = std::fread(buffer, itemSize, count, file);
        } else if (itemSize > 0) {
            const std::uint64_t left = at < size ? size - at : 0;
            items = static_cast<std::size_t>(std::min<std::uint64_t>(count, left / itemSize));
            const std::uint64_t taken = std::min<std::uint64_t>(left, std::uint64_t{itemSize} * count);
            if (taken > 0) {
                std::memcpy(buffer, bytes.data() + at, static_cast<std::size_t>(taken));
            }
            position = at + taken;
        }
        const bool wanted = itemSize > 0 && count > 0;
        if (wanted && (at >= size || (items < count && itemSize > 1))) {
            endedEarly = true;
        }
        return static_cast<unsigned>(items);
    }

    int seek(long offset, int origin) {
        if (file != nullptr) {
            return std::fseek(file, offset, origin);
        }
        const std::int64_t base = origin == SEEK_SET   ? 0
                                  : origin == SEEK_CUR ? static_cast<std::int64_t>(position)
                                                       : static_cast<std::int64_t>(size);
        const std::int64_t target = base + offset;
        if (target < 0) {
            return -1;
        }
        position = static_cast<std::uint64_t>(target);
        return 0;
    }
};

} // namespace quorin::foundation
