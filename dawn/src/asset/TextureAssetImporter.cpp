#include "asset/TextureAssetImporter.h"

#include "asset/AssetKey.h"
#include "asset/FreeImageSupport.h"
#include "asset/ImageCodec.h"
#include "asset/ImportCodes.h"
#include "asset/asset/TextureAsset.h"
#include "foundation/system/RegularFile.h"
#include "foundation/util/ImageBudget.h"
#include "io/Thumbnail.h"

#include <mutex>

namespace quorin::dawn {
namespace {

constexpr std::uint32_t kLoadFailed = 5;
constexpr std::uint32_t kUnsupported = 12;

FREE_IMAGE_FORMAT identify(std::FILE* file, const std::string& path) {
    FREE_IMAGE_FORMAT format = freeimage::fileType(file);
    if (format == FIF_UNKNOWN) {
        format = FreeImage_GetFIFFromFilename(path.c_str());
    }
    return format;
}

// Imports may run on several worker threads at once, and the library's initialisation is not
// safe to call concurrently: it runs once, external plug-ins allowed.
void initialiseImageLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { FreeImage_Initialise(FALSE); });
}

// High-dynamic-range pixels have no standard-bitmap conversion of their own: they are tone
// mapped into 24-bit colour.
freeimage::Bitmap toStandardBitmap(FIBITMAP* image) {
    freeimage::Bitmap converted(FreeImage_ConvertToType(image, FIT_BITMAP, TRUE));
    if (converted != nullptr) {
        return converted;
    }
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(image);
    if (type == FIT_RGBF || type == FIT_RGBAF) {
        return freeimage::Bitmap(FreeImage_ToneMapping(image, FITMO_DRAGO03, 0, 0));
    }
    return nullptr;
}

bool refuseTooLarge(LoggerFront& logger, const freeimage::HeaderSize& size, const std::string& path) {
    logger.critical(kImageTooLargeCode, "Image too large ({} x {} pixels of {} bytes): {}", size.width,
                    size.height, size.bytesPerPixel, path);
    return false;
}

} // namespace

TextureAssetImporter::TextureAssetImporter(AssetLibrary* library, const ImporterDescriptor& descriptor)
    : AssetImporter(library, descriptor) {}

bool TextureAssetImporter::import() {
    const std::filesystem::path& path = descriptor().path;
    logger().info("Import begin : {}", describeImporter(descriptor()));
    initialiseImageLibrary();

    const std::string narrowPath = path.string();
    // The file is opened once, by the rule for files named by outside input, and the image
    // library reads that open file: opened by its name, a FIFO would keep it waiting for good.
    const foundation::OpenedFile opened = foundation::openRegularFile(path);
    if (opened.fault == foundation::FileFault::Unreadable) {
        logger().critical(kLoadFailed, "Failed to load : {}", narrowPath);
        return false;
    }
    if (opened.fault != foundation::FileFault::None) {
        logger().critical(kLoadFailed, "Not a regular file : {}", narrowPath);
        return false;
    }
    std::FILE* const file = opened.file.get();
    const FREE_IMAGE_FORMAT fileFormat = identify(file, narrowPath);
    if (fileFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fileFormat)) {
        logger().critical(kUnsupported, "Unsupported texture format: {}", narrowPath);
        return false;
    }
    // Refused from the header where the format has one, before any pixel is allocated.
    const freeimage::HeaderSize header = freeimage::headerSize(fileFormat, file);
    if (!header.fitsBudget()) {
        return refuseTooLarge(logger(), header, narrowPath);
    }
    const freeimage::MessageCapture decoding;
    freeimage::Decoded decoded = freeimage::loadFromFile(fileFormat, file, 0);
    // An image whose data ends before its last pixel is refused, whatever the decoder made of it
    // (grey or black rows where the data ends): the user is told what is wrong with the file. A
    // file that is no image of its format at all (neither its header nor its pixels decode) is
    // one that fails to load.
    if (decoded.cutShort && (header.known || decoded.image != nullptr)) {
        logger().critical(kImageCutShortCode, "The image's data ends before its last pixel : {}", narrowPath);
        return false;
    }
    freeimage::Bitmap image = std::move(decoded.image);
    if (image == nullptr) {
        logger().critical(kLoadFailed, "Failed to load : {}", narrowPath);
        return false;
    }
    // A file the decoder found damaged in another way may still decode: the import goes on,
    // and the journal says what the image library found.
    for (const std::string& message : decoding.messages()) {
        logger().warning("Damaged image ({}): {}", message, narrowPath);
    }
    if (!freeimage::fitsBudget(image.get())) {
        const freeimage::HeaderSize decoded{true, FreeImage_GetWidth(image.get()),
                                            FreeImage_GetHeight(image.get()),
                                            foundation::bytesPerPixel(FreeImage_GetBPP(image.get()))};
        return refuseTooLarge(logger(), decoded, narrowPath);
    }
    if (FreeImage_GetImageType(image.get()) != FIT_BITMAP) {
        image = toStandardBitmap(image.get());
        if (image == nullptr) {
            logger().critical(kUnsupported, "Unsupported image type");
            return false;
        }
    }

    const glm::uvec2 size{FreeImage_GetWidth(image.get()), FreeImage_GetHeight(image.get())};
    const FREE_IMAGE_COLOR_TYPE colorType = FreeImage_GetColorType(image.get());
    std::uint32_t bitsPerPixel = FreeImage_GetBPP(image.get());
    if (colorType == FIC_MINISWHITE || colorType == FIC_MINISBLACK) {
        image.reset(FreeImage_ConvertToGreyscale(image.get()));
        if (image == nullptr) {
            logger().critical(kUnsupported, "Failed to convert image to grayscale");
            return false;
        }
        bitsPerPixel = FreeImage_GetBPP(image.get());
    } else if (colorType == FIC_PALETTE || colorType == FIC_CMYK ||
               (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        image.reset(FreeImage_ConvertTo24Bits(image.get()));
        if (image == nullptr) {
            logger().critical(kUnsupported, "Failed to convert image to 24-bits");
            return false;
        }
        bitsPerPixel = FreeImage_GetBPP(image.get());
    }

    const std::optional<TextureFormat> format = utils::format(bitsPerPixel);
    if (!format) {
        logger().error(path, kUnsupported, "Unhandled image format");
        return false;
    }
    const utils::PixelRows raw = freeimage::imagePixels(image.get(), size);
    foundation::DataBuffer encoded = utils::encodeImage(raw, size, *format);

    const std::string name = path.stem().string();
    const std::string ref = std::to_string(assetKey(AssetType::Texture, narrowPath));
    const std::string uniqueName = makeUniqueName(AssetType::Texture, name);
    const Uri uri = makeAssetUri(AssetType::Texture, uniqueName);
    const auto asset = createAsset<TextureAsset>(AssetType::Texture, uri, uniqueName, false,
                                                 AssetDescriptor::State::None, ref);
    asset->setThumbnail(makeImageThumbnail(size, *format, raw, 0.0));

    // The PNG writer stores a 32-bit image that is opaque everywhere with three channels, so the
    // stored format says what decoding the data gives.
    TextureFormat stored = *format;
    if (stored == TextureFormat::BGRA32 && !FreeImage_IsTransparent(image.get())) {
        stored = TextureFormat::BGR24;
    }
    asset->setImage(size, std::move(encoded), stored);
    return true;
}

} // namespace quorin::dawn
