// The picture and movie helpers and their file-type tables.
#include "XCImageTool.h"

#include "QrSln/CSlnUtfTool.h"
#include "QrvHdr.h"
#include "QuorinTools/CChemin.h"
#include "QuorinTools/QrThrow.h"

#include <cstring>
#include <exception>

namespace Quorin {

namespace {

using Qrv::qrv_image_RGBAn8;
using Qrv::qrv_RGBAn8;

// One row of the type tables below. listOf reads both pointers without testing them, so neither
// may be null.
struct TypeEntry {
    const char* name;
    const char* extension;
};

// Entries without an extension stay out of the list.
XCImageTool::FileTypeList listOf(std::initializer_list<TypeEntry> entries) {
    // Each kept entry pushes one name and one extension together, so index i means the same type
    // in both vectors. match relies on that when it finds a pattern at i and returns names[i].
    XCImageTool::FileTypeList list;
    for (const TypeEntry& e : entries) {
        if (*e.extension == '\0')
            continue;
        list.names.emplace_back(e.name);
        list.extensions.emplace_back(e.extension);
    }
    return list;
}

// The text after the last "."; the whole path when there is none or it ends the path.
std::string extensionOf(const char* path) {
    const std::string text = path ? path : "";
    const size_t dot = text.rfind('.');
    // For "scan.final.png" the last dot gives "png". A path such as "scan." would give an empty
    // extension, and find reports an empty text at position 0 of any pattern, so the whole path is
    // returned instead.
    if (dot == std::string::npos || dot + 1 == text.size())
        return text;
    return text.substr(dot + 1);
}

// Looks for the extension as a piece of each pattern: "jpeg" is found in "jpg|jpeg|jpe|...". The
// first matching entry wins. The search is case-sensitive, which is why the readable tables spell
// their extensions in lower and upper case. The result is the list passed in, not an entry, so
// callers use it only as a yes or no; name is written only on a match.
const XCImageTool::FileTypeList* match(const XCImageTool::FileTypeList& list, const std::string& extension,
                                       std::string* name = nullptr) {
    for (size_t i = 0; i < list.names.size(); ++i) {
        if (list.extensions[i].find(extension) != std::string::npos) {
            if (name)
                *name = list.names[i];
            return &list;
        }
    }
    return nullptr;
}

// The list is often a temporary built for this one call, so the pointer from match is only
// compared with null and not kept.
bool matches(const XCImageTool::FileTypeList& list, const char* path) {
    return match(list, extensionOf(path)) != nullptr;
}

// A new image (one reference) of that size with the pixels copied; null when it cannot be had.
qrv_image_RGBAn8* newImage(const qrv_RGBAn8* pixels, uint32_t width, uint32_t height) {
    // The reference is taken before resize, so the failure path can give the image up with release
    // and the success path hands that same reference to the caller.
    auto* image = new qrv_image_RGBAn8(0);
    image->addRef();
    // The width is read back after the resize, so an image that did not take the size asked counts
    // as a failure and the copy below is not reached.
    if (!image->resize(width, height, true) || image->width() != width) {
        image->release();
        return nullptr;
    }
    // The byte count comes from the image, not from the caller, so the source must hold at least
    // width * height contiguous pixels with no padding between rows.
    std::memcpy(image->pixels(), pixels, image->pixelCount() * sizeof(qrv_RGBAn8));
    return image;
}

} // namespace

// Any of the three services may be null. That is not checked here but by the operation that needs
// the service, and no setter exists, so a tool keeps the services it was built with.
XCImageTool::XCImageTool(std::shared_ptr<XIImageReaderWriter> imageReaderWriter,
                         std::shared_ptr<XIMovieReader> movieReader, std::shared_ptr<XIMovieWriter> movieWriter)
    : m_imageReaderWriter(std::move(imageReaderWriter)), m_movieReader(std::move(movieReader)),
      m_movieWriter(std::move(movieWriter)) {}

// The static local is built by the first call, and the language makes that construction happen
// once even when several threads arrive together.
XCImageTool& XCImageTool::instance() {
    static XCImageTool tool(nullptr, nullptr, nullptr);
    return tool;
}

// Every operation that uses the image service goes through here, so the null test and the message
// are in one place. The operation's name only fills in the message. The dereference below depends
// on Signal not returning.
XIImageReaderWriter& XCImageTool::imageReaderWriter(const char* operation) const {
    if (!m_imageReaderWriter)
        QrThrow::Signal("XCImageTool::%s : no image reader writer", operation);
    return *m_imageReaderWriter;
}

// Used by both movie paths, GetMovieSizeAndDuration and movieSize, so the message carries the same
// operation name for either.
XIMovieReader& XCImageTool::movieReader() const {
    if (!m_movieReader)
        QrThrow::Signal("XCImageTool::GetMovieSizeAndDuration : no movie reader");
    return *m_movieReader;
}

qrv_image_RGBAn8* XCImageTool::copyImage(const qrv_image_RGBAn8& image) {
    return qrv_image_RGBAn8::copyImage(image);
}

qrv_image_RGBAn8* XCImageTool::imageFromBitmapSource(XIBitmapSource* source) {
    if (!source)
        return nullptr;
    const uint32_t width = source->getWidth();
    const uint32_t height = source->getHeight();
    // The pixel pointer still belongs to the source; newImage copies from it before this method
    // returns.
    const qrv_RGBAn8* pixels = source->getPixels();
    if (width == 0 || height == 0 || !pixels)
        return nullptr;
    // Alpha is forced to 255 after the copy, so whatever alpha the source delivers is lost.
    // imageFromBuffer uses the same copy but keeps the alpha it was given.
    qrv_image_RGBAn8* image = newImage(pixels, width, height);
    if (image)
        image->setAlpha(255);
    return image;
}

qrv_image_RGBAn8* XCImageTool::imageFromBuffer(const qrv_RGBAn8* buffer, uint32_t width, uint32_t height) {
    if (!buffer || width == 0 || height == 0)
        return nullptr;
    return newImage(buffer, width, height);
}

// Pixels whose alpha is not 255 are skipped, so the destination keeps what it had there; it must
// hold meaningful pixels beforehand. The test for an empty destination also protects the two
// divisions below from a zero divisor.
void XCImageTool::copyOpaquePixels(const qrv_image_RGBAn8& source, qrv_image_RGBAn8& destination) {
    // An empty source has no pixel to sample.
    if (destination.pixelCount() == 0 || source.pixelCount() == 0)
        return;
    // The division truncates, which keeps every sample inside the source. With a source 100 wide
    // and a destination 40 wide, a is 2 and x runs to 39, so the last column read is 78. When the
    // source is narrower than the destination, a is 0 and every column samples column 0.
    const uint32_t a = source.width() / destination.width();
    const uint32_t b = source.height() / destination.height();
    for (uint32_t y = 0; y < destination.height(); ++y) {
        for (uint32_t x = 0; x < destination.width(); ++x) {
            const qrv_RGBAn8& pixel = source.at(x * a, y * b);
            if (pixel.a == 255)
                destination.at(x, y) = pixel;
        }
    }
}

// The type of the last argument picks the overload: true comes here, while 1 goes to the int
// version. Changing a caller's literal therefore changes which service method runs.
// LoadImageFromFilePath has the same pair.
void XCImageTool::StretchImage(qrv_image_RGBAn8& destination, const qrv_image_RGBAn8& source, uint32_t width,
                               uint32_t height, bool flag) {
    imageReaderWriter("StretchImage").stretch(destination, source, width, height, flag);
}

void XCImageTool::StretchImage(qrv_image_RGBAn8& destination, const qrv_image_RGBAn8& source, uint32_t width,
                               uint32_t height, int mode) {
    imageReaderWriter("StretchImage").stretch(destination, source, width, height, mode);
}

qrv_image_RGBAn8* XCImageTool::MakePostcardImage(const qrv_image_RGBAn8& image, uint32_t width, uint32_t height) {
    return imageReaderWriter("MakePostcardImage").makePostcard(image, width, height);
}

qrv_image_RGBAn8* XCImageTool::LoadImageFromFilePath(const char* path, bool flag) {
    return imageReaderWriter("LoadImageFromFilePath").loadImage(path, flag);
}

qrv_image_RGBAn8* XCImageTool::LoadImageFromFilePath(const char* path, int option) {
    return imageReaderWriter("LoadImageFromFilePath").loadImage(path, option);
}

bool XCImageTool::SaveImageToFile(const qrv_image_RGBAn8& image, const char* path) {
    return imageReaderWriter("SaveImageToFile").saveImage(image, path);
}

bool XCImageTool::SaveImageToFile(const qrv_image_RGBAn8& image, const char* path, int quality) {
    return imageReaderWriter("SaveImageToFile").saveImage(image, path, quality);
}

bool XCImageTool::ConvertImageFileFormat(const char* from, const char* to) {
    return imageReaderWriter("ConvertImageFileFormat").convertImageFile(from, to);
}

// The image service is fetched first, so a tool without one throws even for a missing file or an
// HDR file, which is not loaded by that service. After that the order is file test, cache, then
// service or HDR loader. A non-null result carries a reference the caller must release.
qrv_image_RGBAn8* XCImageTool::LoadPreviewFromFile(const char* path, uint32_t width, uint32_t height,
                                                   XIImageSizeCache* cache) {
    XIImageReaderWriter& service = imageReaderWriter("LoadPreviewFromFile");
    if (!path || !CChemin(path).FichierExiste())
        return nullptr;
    const bool hdr = isHDRFile(path);
    // HDR files pass the cache by and are always loaded and tone-mapped anew.
    if (cache && !hdr) {
        const qrv_RGBAn8* pixels = nullptr;
        uint32_t cachedWidth = 0;
        uint32_t cachedHeight = 0;
        // A hit is final: an entry with no pixels or a zero side returns null and the file is not
        // tried. Only a miss goes on to the loaders below.
        if (cache->getCachedPreview(path, pixels, cachedWidth, cachedHeight)) {
            if (!pixels || cachedWidth == 0 || cachedHeight == 0)
                return nullptr;
            qrv_image_RGBAn8* preview = newImage(pixels, cachedWidth, cachedHeight);
            // A cached 64x48 preview asked for at 64x48 is returned as copied; asked for at 128x96
            // it is stretched first.
            if (preview && (cachedWidth != width || cachedHeight != height)) {
                // The stretch writes the preview from a copy of its cached pixels.
                qrv_image_RGBAn8* original = qrv_image_RGBAn8::copyImage(*preview);
                if (original) {
                    service.stretch(*preview, *original, width, height, true);
                    // The copy only serves as the stretch's input, so its reference is dropped at
                    // once.
                    original->release();
                }
            }
            return preview;
        }
    }
    if (!hdr)
        return service.loadPreview(path, width, height);
    std::wstring widePath;
    try {
        // The HDR loader takes a wide path. A path that cannot be converted ends as null, like
        // other failed loads, and not as an exception.
        widePath = QrSln::CSlnUtfTool::toUtf16(path);
    } catch (const std::exception&) {
        return nullptr;
    }
    auto* image = new Qrv::qrv_image_hdr(0);
    image->addRef();
    qrv_image_RGBAn8* preview = nullptr;
    // Zero is the loader's success value. After any other value preview stays null, and the full
    // HDR image is released on both routes.
    if (Qrv::loadHDRImage(widePath, *image) == 0)
        preview = Qrv::makeHDRPreview(*image, width, height, true);
    image->release();
    return preview;
}

// The reader is fetched before the outputs are cleared, so a missing reader throws with the
// caller's values untouched. The duration is read only after both open and getSize succeed, and is
// otherwise 0.
void XCImageTool::movieSize(const char* path, uint32_t& width, uint32_t& height, double& duration) {
    XIMovieReader& reader = movieReader();
    width = 0;
    height = 0;
    duration = 0.0;
    if (reader.open(path) && reader.getSize(width, height))
        duration = reader.getDuration();
}

// For a null path or a missing file width and height are left as they were, so the caller should
// set them beforehand. Movies are sized by the movie reader without asking the cache; their
// duration is dropped.
void XCImageTool::GetImageWidthAndHeightWithFilePath(const char* path, uint32_t& width, uint32_t& height,
                                                     XIImageSizeCache* cache) {
    if (!path || !CChemin(path).FichierExiste())
        return;
    if (isMovieFile(path)) {
        double duration = 0.0;
        movieSize(path, width, height, duration);
        return;
    }
    GetImageWidthAndHeightWithKnownFilePath(path, width, height, cache);
}

void XCImageTool::GetImageWidthAndHeightWithKnownFilePath(const char* path, uint32_t& width, uint32_t& height,
                                                          XIImageSizeCache* cache) {
    // The cache is asked by URL here, while LoadPreviewFromFile asks it by path. The temporaries
    // behind c_str live until the condition has been evaluated. A hit returns before the service
    // is fetched, so it works on a tool without one.
    if (cache && cache->getImageDescription(CChemin(path).DonneURL().c_str(), width, height))
        return;
    imageReaderWriter("GetImageWidthAndHeightWithFilePath").getImageSize(path, width, height);
}

// The reader is required even when the path is no movie, since it is fetched before the type test.
// That test runs before open, so the reader is not asked to open other files.
bool XCImageTool::GetMovieSizeAndDuration(const char* path, uint32_t& width, uint32_t& height, double& duration) {
    XIMovieReader& reader = movieReader();
    width = 0;
    height = 0;
    duration = 0.0;
    if (!isMovieFile(path) || !reader.open(path))
        return false;
    if (!reader.getSize(width, height))
        return false;
    duration = reader.getDuration();
    return true;
}

bool XCImageTool::GetCodecListAndTypes(std::vector<std::string>& codecs, std::vector<std::string>& types) {
    if (!m_movieWriter)
        QrThrow::Signal("XCImageTool::GetCodecListAndTypes : no movie  writer");
    return m_movieWriter->getCodecListAndTypes(codecs, types);
}

// The names here and in the other readable lists that getFileType searches must match getTypeId's
// table letter for letter, because a matched name is turned into its number there.
XCImageTool::FileTypeList XCImageTool::readableImageTypes() {
    return listOf({{"JPEG", "jpg|jpeg|jpe|jfif|JPG|JPEG|JPE|JFIF"},
                   {"BMP", "bmp|BMP"},
                   {"PNG", "png|PNG"},
                   {"TGA", "tga|TGA"},
                   {"TIFF", "tif|tiff|TIF|TIFF"},
                   {"GIF", "gif|GIF"},
                   {"Photoshop", "psd|PSD"},
                   {"Piranesi", "epx|EPX"}});
}

XCImageTool::FileTypeList XCImageTool::writableImageTypes() {
    return listOf({{"JPEG", "jpg"}, {"BMP", "bmp"}, {"PNG", "png"}, {"TGA", "tga"}, {"TIFF", "tif"}, {"GIF", ""},
                   {"Photoshop", "psd"}, {"Piranesi", "epx"}});
}

XCImageTool::FileTypeList XCImageTool::readableIESTypes() {
    return listOf({{"IES", "ies|IES"}});
}

XCImageTool::FileTypeList XCImageTool::writableIESTypes() {
    return listOf({{"IES", "ies"}});
}

XCImageTool::FileTypeList XCImageTool::readableMovieTypes() {
    return listOf({{"AVI", "avi|AVI"}, {"MPEG-1", "mpg|mpeg|MPG|MPEG"}, {"MPEG-4", "mp4|MP4"}});
}

XCImageTool::FileTypeList XCImageTool::writableMovieTypes() {
    return listOf({{"JPEG", "jpg"}, {"TGA", "tga"}, {"AVI", "avi"}, {"MPEG-1", ""}, {"MPEG-4", "mp4"}});
}

XCImageTool::FileTypeList XCImageTool::readableHDRTypes() {
    return listOf({{"HDRI", "hdr|HDR"}});
}

XCImageTool::FileTypeList XCImageTool::writableHDRTypes() {
    return listOf({{"HDRI", ""}});
}

XCImageTool::FileTypeList XCImageTool::readableHTMLTypes() {
    return listOf({{"HTML", ""}});
}

XCImageTool::FileTypeList XCImageTool::writableHTMLTypes() {
    return listOf({{"HTML", "html"}});
}

XCImageTool::FileTypeList XCImageTool::readableShaderTypes() {
    return listOf({{"Shader", "xsh|txt|XSH|TXT"}});
}

bool XCImageTool::isImageFile(const char* path) { return matches(readableImageTypes(), path); }
bool XCImageTool::isIESFile(const char* path) { return matches(readableIESTypes(), path); }
bool XCImageTool::isMovieFile(const char* path) { return matches(readableMovieTypes(), path); }
bool XCImageTool::isHDRFile(const char* path) { return matches(readableHDRTypes(), path); }
bool XCImageTool::isHTMLFile(const char* path) { return matches(readableHTMLTypes(), path); }
bool XCImageTool::isShaderFile(const char* path) { return matches(readableShaderTypes(), path); }

// Tries images, movies, HDR and HTML in that order and takes the first match. "clip.mp4" misses
// the image patterns, matches "mp4|MP4" as "MPEG-4" and gives 15. The IES and shader tables are
// not consulted.
int XCImageTool::getFileType(const char* path) {
    const std::string extension = extensionOf(path);
    std::string name;
    for (const FileTypeList& list :
         {readableImageTypes(), readableMovieTypes(), readableHDRTypes(), readableHTMLTypes()}) {
        if (match(list, extension, &name))
            return getTypeId(name);
    }
    return 0;
}

// The comparison is exact and case-sensitive: "JPEG" gives 1, "jpeg" gives 0. No entry uses 0, so
// it can stand for an unknown name; 11 is not assigned.
int XCImageTool::getTypeId(const std::string& name) {
    const std::pair<const char*, int> ids[] = {
        {"JPEG", 1},  {"BMP", 2},      {"PNG", 3},       {"TGA", 4},
        {"TIFF", 5},  {"PICT", 6},     {"HDRI", 7},      {"GIF", 8},
        {"Photoshop", 9}, {"Piranesi", 10}, {"Quicktime Movie", 12}, {"AVI", 13},
        {"MPEG-1", 14}, {"MPEG-4", 15}, {"HTML", 16}};
    for (const auto& [typeName, id] : ids) {
        if (name == typeName)
            return id;
    }
    return 0;
}

// Takes a type name, not an extension. A name outside the table, such as "IES", falls through to
// "jpg", so the result does not tell whether the name was known.
std::string XCImageTool::getDefaultExtension(const std::string& name) {
    const std::pair<const char*, const char*> extensions[] = {
        {"JPEG", "jpg"}, {"BMP", "bmp"},       {"PNG", "png"},       {"TGA", "tga"},
        {"TIFF", "tif"}, {"Photoshop", "psd"}, {"Piranesi", "epx"},  {"Quicktime Movie", "mov"},
        {"AVI", "avi"},  {"MPEG-4", "mp4"},    {"HTML", "html"},     {"PICT", ""},
        {"HDRI", ""},    {"GIF", ""},          {"MPEG-1", ""}};
    for (const auto& [typeName, extension] : extensions) {
        if (name == typeName)
            return extension;
    }
    return "jpg";
}

} // namespace Quorin
