/*
 * Moves pixels between image files and 2D images through FreeImage, and converts pixels from one
 * image to another. Load decodes a file to a bitmap, reads that into RGBA bytes or floats,
 * converts to the asked format, orders the rows and hands the result to the image. Save runs the
 * same path backwards, from the image's local pixels to a bitmap in a layout the file type can
 * hold. RGBA with the bottom row first is the common form between the two halves, and the choice
 * between bytes and floats has to agree at each step. Sizes are checked against the image budget
 * before and after decoding.
 */
#include "RED/ImageTools.h"

#include "RED/String.h"
#include "core/Errors.h"
#include "core/FrameGate.h"
#include "core/Registry.h"
#include "image/Image2DImpl.h"
#include "image/PixelFormat.h"

#include "foundation/util/ImageBudget.h"
#include "foundation/util/ImageByteSource.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

namespace RED {

namespace {
using detail::fail;

// The once flag lets threads that arrive together share a single initialisation. Load and Save
// call this before their first use of the library.
void initialiseFreeImage() {
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_Initialise(FALSE); });
}

struct BitmapDeleter {
    // unique_ptr skips its deleter for null, so a failed load or conversion can be held in a
    // Bitmap as it is.
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// The image library reads a file through the one byte source of every image decoder, which
// tells whether the decoder asked for bytes past the file's end.
unsigned DLL_CALLCONV readFromSource(void* buffer, unsigned size, unsigned count, fi_handle handle) {
    return static_cast<quorin::foundation::ImageByteSource*>(handle)->read(buffer, size, count);
}
// FreeImageIO has a slot for writing, but decoding just reads. Returning 0 reports that no item
// was written.
unsigned DLL_CALLCONV writeToNothing(void*, unsigned, unsigned, fi_handle) {
    return 0;
}
int DLL_CALLCONV seekInSource(fi_handle handle, long offset, int origin) {
    return static_cast<quorin::foundation::ImageByteSource*>(handle)->seek(offset, origin);
}
long DLL_CALLCONV tellInSource(fi_handle handle) {
    // FreeImage's callback type fixes long as the result, whatever type the source counts in.
    return static_cast<long>(static_cast<quorin::foundation::ImageByteSource*>(handle)->tell());
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The image of the file decoded with `flags`; null when it cannot be, or when its data ends
// before its last pixel (`cutShort`), whatever the decoder made of it.
Bitmap loadWhole(FREE_IMAGE_FORMAT format, const char* path, int flags, bool& cutShort) {
    // Set before the early return below, so a file that cannot be opened gives null with false,
    // which Load reports as undecodable and not as cut short.
    cutShort = false;
    // Declared before the source and the bitmap, so the file stays open until decoding has ended.
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file) {
        return nullptr;
    }
    quorin::foundation::ImageByteSource source = quorin::foundation::ImageByteSource::of(file.get());
    FreeImageIO io{&readFromSource, &writeToNothing, &seekInSource, &tellInSource};
    Bitmap bitmap(FreeImage_LoadFromHandle(format, &io, &source, flags));
    // Read after the decode, because the flag is raised by the reads the decoder makes through the
    // handle.
    cutShort = source.endedEarly;
    // A partly decoded bitmap is not passed on: the local Bitmap frees it when null is returned.
    return cutShort ? nullptr : std::move(bitmap);
}

// Gives null for a null reference, for an object of another class and for one the registry does
// not hold. Callers turn each of these into RED_BAD_PARAM.
detail::Image2DImpl* liveImage(ObjectRef object) {
    auto* image = dynamic_cast<detail::Image2DImpl*>(object.get());
    if (!image || !detail::Registry::instance().contains(object.get())) {
        return nullptr;
    }
    return image;
}

// Whether loading the image into `format` stays within the image budget: its largest pixel
// buffer is the decoded bitmap, the RGBA bytes or floats it is read into, or the pixels in
// `format`, whichever has the widest pixels.
bool fitsBudget(FIBITMAP* image, FORMAT format) {
    // The same test as in Load, and the two must stay in step: a bitmap of any type but FIT_BITMAP
    // is read as 16-byte float pixels even when `format` is a byte format. For such a file loaded
    // as 4-byte FMT_RGBA, the width counted is at least 16, not 4.
    const bool floats = detail::isFloatFormat(format) || FreeImage_GetImageType(image) != FIT_BITMAP;
    const std::uint64_t widest =
        std::max({quorin::foundation::bytesPerPixel(FreeImage_GetBPP(image)), std::uint64_t{floats ? 16u : 4u},
                  std::uint64_t(detail::pixelSize(format))});
    return quorin::foundation::fitsImageBudget(FreeImage_GetWidth(image), FreeImage_GetHeight(image), widest);
}

// The bitmap's pixels as FMT_FLOAT_RGBA or FMT_RGBA, bottom row first (FreeImage's order).
bool readBitmap(FIBITMAP* source, bool asFloat, std::vector<unsigned char>& pixels, int& width, int& height) {
    width = int(FreeImage_GetWidth(source));
    height = int(FreeImage_GetHeight(source));
    // Besides zero, this refuses a size above the int range, which the casts above turn negative.
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (asFloat) {
        const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
        if (type == FIT_RGBF || type == FIT_RGBAF) {
            // Read directly: the library's conversions may clamp high dynamic range values.
            const int channels = type == FIT_RGBF ? 3 : 4;
            // Four floats of 4 bytes make 16 bytes a pixel. The cast to size_t comes first so that
            // the product is not formed in int.
            pixels.resize(std::size_t(width) * height * 16);
            for (int row = 0; row < height; ++row) {
                const auto* line = reinterpret_cast<const float*>(FreeImage_GetScanLine(source, row));
                auto* out = reinterpret_cast<float*>(&pixels[std::size_t(row) * width * 16]);
                for (int x = 0; x < width; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        out[x * 4 + c] = line[x * channels + c];
                    }
                    // A file without alpha is read as opaque.
                    out[x * 4 + 3] = channels == 4 ? line[x * 4 + 3] : 1.0f;
                }
            }
            return true;
        }
        // Other types, such as 16-bit integer channels, have no float scan lines to read directly.
        // The library converts them, and gives null for a type it cannot convert.
        const Bitmap rgba(FreeImage_ConvertToRGBAF(source));
        if (!rgba) {
            return false;
        }
        pixels.resize(std::size_t(width) * height * 16);
        for (int row = 0; row < height; ++row) {
            // Copied row by row from the address the library gives, since the output is packed
            // tightly and must not depend on the bitmap's row spacing.
            std::memcpy(&pixels[std::size_t(row) * width * 16], FreeImage_GetScanLine(rgba.get(), row),
                        std::size_t(width) * 16);
        }
        return true;
    }
    // Palette, grey and 24-bit bitmaps all become four bytes a pixel here, so the loop below needs
    // a single layout.
    const Bitmap bgra(FreeImage_ConvertTo32Bits(source));
    if (!bgra) {
        return false;
    }
    pixels.resize(std::size_t(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        const BYTE* line = FreeImage_GetScanLine(bgra.get(), row);
        unsigned char* out = &pixels[std::size_t(row) * width * 4];
        for (int x = 0; x < width; ++x) {
            // The FI_RGBA constants give each channel's place in the bitmap, which depends on the
            // platform (blue comes first on little-endian machines). The output is red, green,
            // blue, alpha on all of them.
            out[x * 4 + 0] = line[x * 4 + FI_RGBA_RED];
            out[x * 4 + 1] = line[x * 4 + FI_RGBA_GREEN];
            out[x * 4 + 2] = line[x * 4 + FI_RGBA_BLUE];
            out[x * 4 + 3] = line[x * 4 + FI_RGBA_ALPHA];
        }
    }
    return true;
}

// A bitmap for the file type from RGBA pixels (bytes or floats), bottom row first.
Bitmap makeBitmap(FREE_IMAGE_FORMAT fif, const std::vector<unsigned char>& rgba, bool floats, int width,
                  int height, bool includeAlpha) {
    // These two types are written from floats and the others from 8-bit channels, so the pixels
    // are converted first when `floats` does not match the file type.
    const bool floatFile = fif == FIF_HDR || fif == FIF_EXR;
    // JPEG and Radiance HDR have no alpha channel, so includeAlpha is overridden for them.
    const bool alpha = includeAlpha && fif != FIF_JPEG && fif != FIF_HDR;
    if (floatFile) {
        const std::vector<unsigned char> source =
            floats ? rgba : detail::convertPixels(rgba.data(), FMT_RGBA, width, height, FMT_FLOAT_RGBA);
        Bitmap bitmap(FreeImage_AllocateT(alpha ? FIT_RGBAF : FIT_RGBF, width, height));
        if (!bitmap) {
            return nullptr;
        }
        const int channels = alpha ? 4 : 3;
        for (int row = 0; row < height; ++row) {
            auto* line = reinterpret_cast<float*>(FreeImage_GetScanLine(bitmap.get(), row));
            const auto* in = reinterpret_cast<const float*>(&source[std::size_t(row) * width * 16]);
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < channels; ++c) {
                    // The input step stays at 4 floats while the output step is 3 or 4. Without
                    // alpha, green of pixel 2 goes from in[9] to line[7].
                    line[x * channels + c] = in[x * 4 + c];
                }
            }
        }
        return bitmap;
    }
    const std::vector<unsigned char> source =
        floats ? detail::convertPixels(rgba.data(), FMT_FLOAT_RGBA, width, height, FMT_RGBA) : rgba;
    const int bytes = alpha ? 4 : 3;
    Bitmap bitmap(FreeImage_Allocate(width, height, bytes * 8, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                     FI_RGBA_BLUE_MASK));
    if (!bitmap) {
        return nullptr;
    }
    for (int row = 0; row < height; ++row) {
        // FreeImage pads rows to a multiple of 4 bytes: 5 pixels of 3 bytes take 15 bytes but
        // start 16 apart. Each row's address must therefore come from the library and not from
        // width times bytes.
        BYTE* line = FreeImage_GetScanLine(bitmap.get(), row);
        const unsigned char* in = &source[std::size_t(row) * width * 4];
        for (int x = 0; x < width; ++x) {
            line[x * bytes + FI_RGBA_RED] = in[x * 4 + 0];
            line[x * bytes + FI_RGBA_GREEN] = in[x * 4 + 1];
            line[x * bytes + FI_RGBA_BLUE] = in[x * 4 + 2];
            if (alpha) {
                line[x * bytes + FI_RGBA_ALPHA] = in[x * 4 + 3];
            }
        }
    }
    return bitmap;
}
} // namespace

int ImageTools::GetPixelSize(FORMAT format) {
    // Load and ConvertFormat take a size of 0 to mean an unknown format.
    return detail::pixelSize(format);
}

// With verticalFlip the rows stay bottom first, as FreeImage decodes them; without it they are
// reversed, so the file's top row comes first. The image is not touched until the pixels are
// decoded, checked and converted, so a failure before that leaves it as it was.
RED_RC ImageTools::Load(ObjectRef image, const String& path, FORMAT format, bool verticalFlip, bool localOnly,
                        TARGET target, const State& state) {
    RED_KIT_ENTRY();
    detail::Image2DImpl* impl = liveImage(image);
    if (!impl || detail::pixelSize(format) == 0) {
        return fail(RED_BAD_PARAM, "ImageTools::Load: not a live 2D image or unknown format");
    }
    initialiseFreeImage();
    const char* file = path.Buffer();
    // The overload with an error code answers false on a file system error instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path.ToUTF8()), error)) {
        return fail(RED_FILE_NOT_FOUND, std::string("ImageTools::Load: no file ") + file);
    }
    // The file's contents are asked first, so a PNG named .jpg is read as PNG. The name decides
    // when the contents are not recognised.
    FREE_IMAGE_FORMAT fif = FreeImage_GetFileType(file, 0);
    if (fif == FIF_UNKNOWN) {
        fif = FreeImage_GetFIFFromFilename(file);
    }
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
        return fail(RED_FILE_NOT_FOUND, std::string("ImageTools::Load: cannot open or identify ") + file);
    }
    // Refused from the header where the format has one, before any pixel is allocated.
    if (FreeImage_FIFSupportsNoPixels(fif)) {
        const Bitmap header(FreeImage_Load(fif, file, FIF_LOAD_NOPIXELS));
        // A header that cannot be read is no error here: the full decode below gives the verdict.
        if (header && !fitsBudget(header.get(), format)) {
            return fail(RED_ALLOC_FAILURE, std::string("ImageTools::Load: image too large ") + file);
        }
    }
    bool cutShort = false;
    const Bitmap bitmap = loadWhole(fif, file, 0, cutShort);
    // Tested before the null check, because loadWhole returns null in this case too and the more
    // exact message would be lost.
    if (cutShort) {
        return fail(RED_FILE_DATA_ERROR,
                    std::string("ImageTools::Load: the data ends before the last pixel of ") + file);
    }
    if (!bitmap) {
        return fail(RED_FILE_DATA_ERROR, std::string("ImageTools::Load: cannot decode ") + file);
    }
    // Needed again for formats that cannot load a header alone, and for files whose header load
    // failed above.
    if (!fitsBudget(bitmap.get(), format)) {
        return fail(RED_ALLOC_FAILURE, std::string("ImageTools::Load: image too large ") + file);
    }
    // High dynamic range files are read as floats whatever format is asked for.
    const bool floats = detail::isFloatFormat(format) || FreeImage_GetImageType(bitmap.get()) != FIT_BITMAP;
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (!readBitmap(bitmap.get(), floats, pixels, width, height)) {
        return fail(RED_UNSUPPORTED_FORMAT,
                    std::string("ImageTools::Load: cannot convert the pixels of ") + file);
    }
    // Names the layout readBitmap has just produced; it must follow the same flag, or
    // convertPixels would misread the bytes.
    const FORMAT read = floats ? FMT_FLOAT_RGBA : FMT_RGBA;
    std::vector<unsigned char> converted = detail::convertPixels(pixels.data(), read, width, height, format);
    if (!verticalFlip) {
        detail::flipRows(converted, width, height, format);
    }
    // Here the pixels are moved in and SetPixels is not called, so target and state have no
    // effect.
    if (localOnly) {
        impl->setLocal(std::move(converted), format, width, height);
        return RED_OK;
    }
    return impl->SetPixels(converted.data(), format, target, width, height, state);
}

// Without fromLocal, GetPixels runs first, and what it leaves in the local pixels is saved. The
// file type comes from the name alone, since the file need not exist yet.
RED_RC ImageTools::Save(ObjectRef image, bool fromLocal, const String& path, bool verticalFlip,
                        bool includeAlpha, float quality) {
    RED_KIT_ENTRY();
    detail::Image2DImpl* impl = liveImage(image);
    if (!impl) {
        return fail(RED_BAD_PARAM, "ImageTools::Save: not a live 2D image");
    }
    if (!fromLocal) {
        if (const RED_RC rc = impl->GetPixels(State()); rc != RED_OK) {
            return rc;
        }
    }
    // Checked after GetPixels as well, so the conversion below is not given an empty buffer.
    if (impl->pixels().empty()) {
        return fail(RED_WORKFLOW_ERROR, "ImageTools::Save: the image has no pixels");
    }
    initialiseFreeImage();
    const char* file = path.Buffer();
    const FREE_IMAGE_FORMAT fif = FreeImage_GetFIFFromFilename(file);
    if (fif != FIF_PNG && fif != FIF_JPEG && fif != FIF_TIFF && fif != FIF_BMP && fif != FIF_HDR &&
        fif != FIF_EXR) {
        return fail(RED_UNSUPPORTED_FORMAT,
                    std::string("ImageTools::Save: unsupported file type of ") + file);
    }
    const int width = impl->GetLocalWidth();
    const int height = impl->GetLocalHeight();
    const bool floats = detail::isFloatFormat(impl->GetLocalFormat());
    std::vector<unsigned char> rgba = detail::convertPixels(
        impl->pixels().data(), impl->GetLocalFormat(), width, height, floats ? FMT_FLOAT_RGBA : FMT_RGBA);
    // The bitmap wants its bottom row first. Pixels loaded without verticalFlip are top first, so
    // saving them without it turns them back; the same flag in Load and Save keeps a picture
    // upright.
    if (!verticalFlip) {
        detail::flipRows(rgba, width, height, floats ? FMT_FLOAT_RGBA : FMT_RGBA);
    }
    const Bitmap bitmap = makeBitmap(fif, rgba, floats, width, height, includeAlpha);
    if (!bitmap) {
        return fail(RED_ALLOC_FAILURE, "ImageTools::Save: cannot make the bitmap");
    }
    int flags = 0;
    if (fif == FIF_JPEG) {
        // A quality of 0.85 becomes 85, and anything above 1 ends at 100. The lower limit is 1
        // because a flag of 0 asks FreeImage for its default JPEG quality, not the lowest.
        flags = std::clamp(int(std::lround(quality * 100.0f)), 1, 100);
    }
    if (!FreeImage_Save(fif, bitmap.get(), file, flags)) {
        return fail(RED_FILE_WRITE_ERROR, std::string("ImageTools::Save: cannot write ") + file);
    }
    return RED_OK;
}

// Replaces the destination's local pixels, format and size, and makes no SetPixels call. Both
// images must be live.
RED_RC ImageTools::ConvertFormat(ObjectRef destination, ObjectRef source, bool fromLocal, FORMAT format) {
    RED_KIT_ENTRY();
    detail::Image2DImpl* to = liveImage(destination);
    detail::Image2DImpl* from = liveImage(source);
    if (!to || !from || detail::pixelSize(format) == 0) {
        return fail(RED_BAD_PARAM, "ImageTools::ConvertFormat: not live 2D images or unknown format");
    }
    if (!fromLocal) {
        if (const RED_RC rc = from->GetPixels(State()); rc != RED_OK) {
            return rc;
        }
    }
    if (from->pixels().empty()) {
        return fail(RED_WORKFLOW_ERROR, "ImageTools::ConvertFormat: the source has no local pixels");
    }
    const int width = from->GetLocalWidth();
    const int height = from->GetLocalHeight();
    // The converted pixels are complete before setLocal runs, and the size was read earlier, so
    // source and destination may be the same image.
    to->setLocal(detail::convertPixels(from->pixels().data(), from->GetLocalFormat(), width, height, format),
                 format, width, height);
    return RED_OK;
}

} // namespace RED
