/*
 * Reads images from files and memory through the image library, measures them against the image
 * budget, and saves them to memory. Both kinds of input are wrapped in an ImageByteSource that the
 * library reads through callbacks, so one load function serves both and can tell when a decoder
 * ran past the end of the data. Messages go to a per-thread chain of captures.
 */
#include "asset/FreeImageSupport.h"

#include "foundation/util/ImageBudget.h"
#include "foundation/util/ImageByteSource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>

namespace quorin::dawn::freeimage {

namespace {

// The library has one message handler for the whole process; each thread's innermost capture
// receives the messages of that thread's calls.
thread_local MessageCapture* t_capture = nullptr;

// A null header gives the default HeaderSize, whose `known` is false.
HeaderSize sizeOf(FIBITMAP* header) {
    if (header == nullptr) {
        return {};
    }
    return {true, FreeImage_GetWidth(header), FreeImage_GetHeight(header),
            foundation::bytesPerPixel(FreeImage_GetBPP(header))};
}

} // namespace

void collectMessage(FREE_IMAGE_FORMAT /*format*/, const char* message) {
    if (t_capture != nullptr && message != nullptr) {
        t_capture->m_messages.emplace_back(message);
    }
}

// Puts this capture on top of the thread's chain. The handler is installed by the first capture of
// the process and stays installed; with no capture alive, collectMessage drops what it receives.
MessageCapture::MessageCapture() : m_previous(t_capture) {
    static std::once_flag installed;
    std::call_once(installed, [] { FreeImage_SetOutputMessage(&collectMessage); });
    t_capture = this;
}

// Gives the thread back to the outer capture, so nested captures must end in reverse order, on the
// thread that made them.
MessageCapture::~MessageCapture() {
    t_capture = m_previous;
}

bool HeaderSize::fitsBudget() const noexcept {
    return !known || foundation::fitsImageBudget(width, height, bytesPerPixel);
}

namespace {

using foundation::ImageByteSource;

unsigned DLL_CALLCONV readFromSource(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<ImageByteSource*>(handle)->read(buffer, size, count);
}

unsigned DLL_CALLCONV writeToNothing(void* /*buffer*/, unsigned /*size*/, unsigned /*count*/, fi_handle /*handle*/) {
    return 0;
}

int DLL_CALLCONV seekInSource(fi_handle handle, long offset, int origin) {
    return static_cast<ImageByteSource*>(handle)->seek(offset, origin);
}

long DLL_CALLCONV tellInSource(fi_handle handle) {
    return static_cast<long>(static_cast<ImageByteSource*>(handle)->tell());
}

FreeImageIO sourceIo() {
    // The callbacks are positional: read, write, seek, tell.
    return FreeImageIO{&readFromSource, &writeToNothing, &seekInSource, &tellInSource};
}

// The image decoded from the start of the source with `flags`.
Decoded load(FREE_IMAGE_FORMAT format, ImageByteSource& source, int flags) {
    FreeImageIO io = sourceIo();
    source.seek(0, SEEK_SET);
    // The same source may have been read before, for its format or header; a flag left from that
    // reading would mark this image as cut short.
    source.endedEarly = false;
    Decoded decoded{Bitmap(FreeImage_LoadFromHandle(format, &io, &source, flags)), false};
    decoded.cutShort = source.endedEarly;
    source.seek(0, SEEK_SET);
    return decoded;
}

} // namespace

FREE_IMAGE_FORMAT fileType(std::FILE* file) {
    FreeImageIO io = sourceIo();
    ImageByteSource source = ImageByteSource::of(file);
    std::rewind(file);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &source, 0);
    std::rewind(file);
    return format;
}

Decoded loadFromFile(FREE_IMAGE_FORMAT format, std::FILE* file, int flags) {
    ImageByteSource source = ImageByteSource::of(file);
    return load(format, source, flags);
}

HeaderSize headerSize(FREE_IMAGE_FORMAT format, std::FILE* file) {
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        return {};
    }
    const Decoded header = loadFromFile(format, file, FIF_LOAD_NOPIXELS);
    return sizeOf(header.image.get());
}

// A null image counts as fitting, because its size is unknown. Callers test for null themselves,
// as loadFromMemory does.
bool fitsBudget(FIBITMAP* image) {
    return sizeOf(image).fitsBudget();
}

Bitmap loadFromMemory(std::span<const std::uint8_t> encoded) {
    // The length has to fit the library's 32-bit DWORD, so at most 4294967295 bytes are accepted.
    if (encoded.empty() || encoded.size() > std::numeric_limits<DWORD>::max()) {
        return nullptr;
    }
    ImageByteSource source = ImageByteSource::of(encoded);
    FreeImageIO io = sourceIo();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &source, 0);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        return nullptr;
    }
    // Refuses an oversized image before its pixels are decoded. If the header cannot be loaded its
    // size is unknown, which passes here and leaves the decision to the full decode.
    if (FreeImage_FIFSupportsNoPixels(format) &&
        !sizeOf(load(format, source, FIF_LOAD_NOPIXELS).image.get()).fitsBudget()) {
        return nullptr;
    }
    Decoded decoded = load(format, source, 0);
    // The budget is tested again on the decoded image, as formats without header-only loading have
    // not been measured yet.
    if (decoded.image == nullptr || decoded.cutShort || !fitsBudget(decoded.image.get())) {
        return nullptr;
    }
    return std::move(decoded.image);
}

// Packs the rows without the padding that scanlines carry up to a multiple of 4 bytes: 3 pixels of
// 24 bits take 9 bytes here and 12 in the bitmap. Scanline 0 is the bottom row, so the result runs
// bottom to top, and an image larger than `size` gives its lower left part.
std::vector<std::uint8_t> imagePixels(FIBITMAP* image, glm::uvec2 size) {
    if (size.x > FreeImage_GetWidth(image) || size.y > FreeImage_GetHeight(image)) {
        return {};
    }
    const std::size_t rowBytes = static_cast<std::size_t>(size.x) * (FreeImage_GetBPP(image) / 8);
    std::vector<std::uint8_t> rows(rowBytes * size.y);
    for (std::uint32_t y = 0; y < size.y; ++y) {
        std::memcpy(rows.data() + rowBytes * y, FreeImage_GetScanLine(image, static_cast<int>(y)), rowBytes);
    }
    return rows;
}

foundation::DataBuffer saveToMemory(FIBITMAP* image, FREE_IMAGE_FORMAT format, int flags) {
    const Memory memory(FreeImage_OpenMemory(nullptr, 0));
    if (memory == nullptr || !FreeImage_SaveToMemory(format, image, memory.get(), flags)) {
        return {};
    }
    BYTE* data = nullptr;
    DWORD size = 0;
    if (!FreeImage_AcquireMemory(memory.get(), &data, &size)) {
        return {};
    }
    // The acquired bytes belong to the memory stream, which closes when this function returns.
    return foundation::DataBuffer(data, data + size);
}

} // namespace quorin::dawn::freeimage
