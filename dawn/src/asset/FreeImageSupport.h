#pragma once

// Owning handles and the few operations the texture code needs of the image library. Only
// source files include this header: the library's own header stays out of the public ones.

#include "foundation/buffer/DataBuffer.h"

#include <FreeImage.h>

#include <glm/vec2.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quorin::dawn::freeimage {

struct BitmapUnloader {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
struct MemoryCloser {
    void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnloader>;
using Memory = std::unique_ptr<FIMEMORY, MemoryCloser>;

// The image's width, height and decoded depth from its header alone, or nothing when the format
// cannot be read without its pixels.
struct HeaderSize {
    bool known = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t bytesPerPixel = 0;

    // Whether the image fits the image budget; true when the header told nothing (the decoded
    // image is then checked with fitsBudget).
    [[nodiscard]] bool fitsBudget() const noexcept;
};
[[nodiscard]] HeaderSize headerSize(FREE_IMAGE_FORMAT format, std::FILE* file);

// An image as the library decoded it, and whether its data ended early: the decoder asked for
// bytes past the end of the file (or of the bytes in memory). Some decoders say nothing of it
// and give an image whose last rows are grey or black (a BMP or a TGA cut short), others warn (a
// JPEG), others fail: whatever the decoder made of it, such an image is not the whole picture.
struct Decoded {
    Bitmap image;
    bool cutShort = false;
};

// The image library's reading of a file opened by the caller (through foundation/system/
// RegularFile, so that no FIFO or device is ever read): its format from its first bytes, and the
// image decoded with `flags`. Both read from the start of the file and leave it there.
[[nodiscard]] FREE_IMAGE_FORMAT fileType(std::FILE* file);
[[nodiscard]] Decoded loadFromFile(FREE_IMAGE_FORMAT format, std::FILE* file, int flags);

// Whether a decoded image fits the image budget, at its own depth.
[[nodiscard]] bool fitsBudget(FIBITMAP* image);

// Decodes an encoded image held in memory; null when it is not a readable image, when its data
// ends early, or when it is larger than the image budget (refused from its header where the
// format has one).
[[nodiscard]] Bitmap loadFromMemory(std::span<const std::uint8_t> encoded);

// `size`'s rows of the image, each size.x pixels at the image's own depth; empty when the image
// is smaller than `size`.
[[nodiscard]] std::vector<std::uint8_t> imagePixels(FIBITMAP* image, glm::uvec2 size);

// Collects what the image library says while the capture lives, for the calls made on the
// capturing thread: a damaged file may still decode, with a warning such as "Premature end of
// JPEG file" for a JPEG cut short, which the caller must not pass over. Captures may nest; the
// innermost one collects.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    [[nodiscard]] const std::vector<std::string>& messages() const noexcept { return m_messages; }

private:
    friend void collectMessage(FREE_IMAGE_FORMAT format, const char* message);

    MessageCapture* m_previous;
    std::vector<std::string> m_messages;
};

// The image saved in `format` with `flags` into memory; empty on failure.
[[nodiscard]] foundation::DataBuffer saveToMemory(FIBITMAP* image, FREE_IMAGE_FORMAT format, int flags);

} // namespace quorin::dawn::freeimage
