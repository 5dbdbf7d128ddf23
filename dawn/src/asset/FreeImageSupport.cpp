#include "asset/FreeImageSupport.h"

#include "foundation/util/ImageBudget.h"

#include <cstring>
#include <limits>
#include <mutex>

namespace quorin::dawn::freeimage {

namespace {

// The library has one message handler for the whole process; each thread's innermost capture
// receives the messages of that thread's calls.
thread_local MessageCapture* t_capture = nullptr;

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

MessageCapture::MessageCapture() : m_previous(t_capture) {
    static std::once_flag installed;
    std::call_once(installed, [] { FreeImage_SetOutputMessage(&collectMessage); });
    t_capture = this;
}

MessageCapture::~MessageCapture() {
    t_capture = m_previous;
}

bool HeaderSize::fitsBudget() const noexcept {
    return !known || foundation::fitsImageBudget(width, height, bytesPerPixel);
}

namespace {

unsigned DLL_CALLCONV readFromFile(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<std::FILE*>(handle)));
}

unsigned DLL_CALLCONV writeToNothing(void* /*buffer*/, unsigned /*size*/, unsigned /*count*/, fi_handle /*handle*/) {
    return 0;
}

int DLL_CALLCONV seekInFile(fi_handle handle, long offset, int origin) {
    return std::fseek(static_cast<std::FILE*>(handle), offset, origin);
}

long DLL_CALLCONV tellInFile(fi_handle handle) {
    return std::ftell(static_cast<std::FILE*>(handle));
}

FreeImageIO fileIo() {
    return FreeImageIO{&readFromFile, &writeToNothing, &seekInFile, &tellInFile};
}

} // namespace

FREE_IMAGE_FORMAT fileType(std::FILE* file) {
    FreeImageIO io = fileIo();
    std::rewind(file);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, file, 0);
    std::rewind(file);
    return format;
}

Bitmap loadFromFile(FREE_IMAGE_FORMAT format, std::FILE* file, int flags) {
    FreeImageIO io = fileIo();
    std::rewind(file);
    Bitmap image(FreeImage_LoadFromHandle(format, &io, file, flags));
    std::rewind(file);
    return image;
}

HeaderSize headerSize(FREE_IMAGE_FORMAT format, std::FILE* file) {
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        return {};
    }
    const Bitmap header = loadFromFile(format, file, FIF_LOAD_NOPIXELS);
    return sizeOf(header.get());
}

HeaderSize headerSize(FREE_IMAGE_FORMAT format, FIMEMORY* memory) {
    if (!FreeImage_FIFSupportsNoPixels(format)) {
        return {};
    }
    const Bitmap header(FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS));
    FreeImage_SeekMemory(memory, 0, SEEK_SET);
    return sizeOf(header.get());
}

bool fitsBudget(FIBITMAP* image) {
    return sizeOf(image).fitsBudget();
}

Bitmap loadFromMemory(std::span<const std::uint8_t> encoded) {
    if (encoded.empty() || encoded.size() > std::numeric_limits<DWORD>::max()) {
        return nullptr;
    }
    // The memory stream only reads from the bytes it is given.
    const Memory memory(
        FreeImage_OpenMemory(const_cast<BYTE*>(encoded.data()), static_cast<DWORD>(encoded.size())));
    if (memory == nullptr) {
        return nullptr;
    }
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory.get(), 0);
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
        return nullptr;
    }
    if (!headerSize(format, memory.get()).fitsBudget()) {
        return nullptr;
    }
    Bitmap image(FreeImage_LoadFromMemory(format, memory.get(), 0));
    if (image == nullptr || !fitsBudget(image.get())) {
        return nullptr;
    }
    return image;
}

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
    return foundation::DataBuffer(data, data + size);
}

} // namespace quorin::dawn::freeimage
