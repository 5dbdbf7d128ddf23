#pragma once

// The library's picture and movie helpers: tables of the file types the older product reads and
// writes, tests of a path's type, small pixel copies, HDR previews, and operations that hand the
// real work to three services an owner installs (an image reader/writer, a movie reader, a movie
// writer). The process-wide tool has none, so those operations throw their "no ..." message.
#include "QrSln/QrvImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quorin {

class XIImageReaderWriter {
public:
    virtual ~XIImageReaderWriter() = default;
    virtual Qrv::qrv_image_RGBAn8* loadImage(const char* path, bool flag) = 0;
    virtual Qrv::qrv_image_RGBAn8* loadImage(const char* path, int option) = 0;
    virtual bool saveImage(const Qrv::qrv_image_RGBAn8& image, const char* path) = 0;
    virtual Qrv::qrv_image_RGBAn8* loadPreview(const char* path, uint32_t width, uint32_t height) = 0;
    virtual void stretch(Qrv::qrv_image_RGBAn8& destination, const Qrv::qrv_image_RGBAn8& source, uint32_t width,
                         uint32_t height, bool flag) = 0;
    virtual void stretch(Qrv::qrv_image_RGBAn8& destination, const Qrv::qrv_image_RGBAn8& source, uint32_t width,
                         uint32_t height, int mode) = 0;
    virtual Qrv::qrv_image_RGBAn8* makePostcard(const Qrv::qrv_image_RGBAn8& image, uint32_t width, uint32_t height) = 0;
    virtual bool convertImageFile(const char* from, const char* to) = 0;
    virtual bool getImageSize(const char* path, uint32_t& width, uint32_t& height) = 0;
    virtual bool saveImage(const Qrv::qrv_image_RGBAn8& image, const char* path, int quality) = 0;
};

class XIMovieReader {
public:
    virtual ~XIMovieReader() = default;
    virtual bool open(const char* path) = 0;
    virtual bool getSize(uint32_t& width, uint32_t& height) = 0;
    virtual double getDuration() = 0;
};

class XIMovieWriter {
public:
    virtual ~XIMovieWriter() = default;
    virtual bool getCodecListAndTypes(std::vector<std::string>& codecs, std::vector<std::string>& types) = 0;
};

// Given by the callers of some operations: image sizes by URL and cached previews by path.
class XIImageSizeCache {
public:
    virtual ~XIImageSizeCache() = default;
    virtual bool getImageDescription(const char* url, uint32_t& width, uint32_t& height) = 0;
    // True when a preview of the path is cached; its pixels may still be absent.
    virtual bool getCachedPreview(const char* path, const Qrv::qrv_RGBAn8*& pixels, uint32_t& width,
                                  uint32_t& height) = 0;
};

class XIBitmapSource {
public:
    virtual ~XIBitmapSource() = default;
    virtual uint32_t getWidth() = 0;
    virtual uint32_t getHeight() = 0;
    virtual const Qrv::qrv_RGBAn8* getPixels() = 0;
};

class XCImageTool {
public:
    // Type names and, for each, its extension pattern ("a|b", readable lists) or its default
    // extension (writable lists).
    struct FileTypeList {
        std::vector<std::string> names;
        std::vector<std::string> extensions;
    };

    XCImageTool(std::shared_ptr<XIImageReaderWriter> imageReaderWriter, std::shared_ptr<XIMovieReader> movieReader,
                std::shared_ptr<XIMovieWriter> movieWriter);

    // The process-wide tool, created with no services on first use.
    static XCImageTool& instance();

    // New images carry one reference, for the caller; null for an empty source.
    static Qrv::qrv_image_RGBAn8* copyImage(const Qrv::qrv_image_RGBAn8& image);
    static Qrv::qrv_image_RGBAn8* imageFromBitmapSource(XIBitmapSource* source);
    static Qrv::qrv_image_RGBAn8* imageFromBuffer(const Qrv::qrv_RGBAn8* buffer, uint32_t width, uint32_t height);
    // Copies the opaque pixels of the source, sampled at integer ratios, into the destination.
    static void copyOpaquePixels(const Qrv::qrv_image_RGBAn8& source, Qrv::qrv_image_RGBAn8& destination);

    void StretchImage(Qrv::qrv_image_RGBAn8& destination, const Qrv::qrv_image_RGBAn8& source, uint32_t width,
                      uint32_t height, bool flag);
    void StretchImage(Qrv::qrv_image_RGBAn8& destination, const Qrv::qrv_image_RGBAn8& source, uint32_t width,
                      uint32_t height, int mode);
    Qrv::qrv_image_RGBAn8* MakePostcardImage(const Qrv::qrv_image_RGBAn8& image, uint32_t width, uint32_t height);
    Qrv::qrv_image_RGBAn8* LoadImageFromFilePath(const char* path, bool flag);
    Qrv::qrv_image_RGBAn8* LoadImageFromFilePath(const char* path, int option);
    bool SaveImageToFile(const Qrv::qrv_image_RGBAn8& image, const char* path);
    bool SaveImageToFile(const Qrv::qrv_image_RGBAn8& image, const char* path, int quality);
    bool ConvertImageFileFormat(const char* from, const char* to);

    // A preview at the size asked: from the cache, from an HDR file (tone-mapped), or from the
    // image reader/writer; null when the file does not exist.
    Qrv::qrv_image_RGBAn8* LoadPreviewFromFile(const char* path, uint32_t width, uint32_t height,
                                              XIImageSizeCache* cache);
    void GetImageWidthAndHeightWithFilePath(const char* path, uint32_t& width, uint32_t& height,
                                            XIImageSizeCache* cache);
    // The same for a path known to exist and not to be a movie.
    void GetImageWidthAndHeightWithKnownFilePath(const char* path, uint32_t& width, uint32_t& height,
                                                 XIImageSizeCache* cache);
    bool GetMovieSizeAndDuration(const char* path, uint32_t& width, uint32_t& height, double& duration);
    bool GetCodecListAndTypes(std::vector<std::string>& codecs, std::vector<std::string>& types);

    static FileTypeList readableImageTypes();
    static FileTypeList writableImageTypes();
    static FileTypeList readableIESTypes();
    static FileTypeList writableIESTypes();
    static FileTypeList readableMovieTypes();
    static FileTypeList writableMovieTypes();
    static FileTypeList readableHDRTypes();
    static FileTypeList writableHDRTypes();
    static FileTypeList readableHTMLTypes();
    static FileTypeList writableHTMLTypes();
    static FileTypeList readableShaderTypes();

    static bool isImageFile(const char* path);
    static bool isIESFile(const char* path);
    static bool isMovieFile(const char* path);
    static bool isHDRFile(const char* path);
    static bool isHTMLFile(const char* path);
    static bool isShaderFile(const char* path);
    // 0 when no readable image, movie, HDR or web-page type matches.
    static int getFileType(const char* path);
    static int getTypeId(const std::string& name);
    static std::string getDefaultExtension(const std::string& name);

private:
    XIImageReaderWriter& imageReaderWriter(const char* operation) const;
    XIMovieReader& movieReader() const;
    void movieSize(const char* path, uint32_t& width, uint32_t& height, double& duration);

    std::shared_ptr<XIImageReaderWriter> m_imageReaderWriter;
    std::shared_ptr<XIMovieReader> m_movieReader;
    std::shared_ptr<XIMovieWriter> m_movieWriter;
};

} // namespace Quorin
