#pragma once

// Radiance RGBE pictures (the hdr files of HDRI environments): a generic image-file handle with a
// header object, the Radiance header, the pixel reader (flat and run-length encoded scanlines),
// the HDR image and its tone-mapped 8-bit preview. Files are untrusted: a header's size is checked
// against the data the file holds before anything is allocated for it.
#include "QrSln/QrvImage.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Qrv {

namespace qrv_image_file {

class header {
public:
    virtual ~header() = default;
    virtual bool read(FILE* file) = 0;
    virtual bool write(FILE* file) = 0;

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t reserved = 0;
};

// An image file opened by a wide path, whose header is read (mode 0) or written (other modes) on
// opening.
class handle {
public:
    handle() = default;
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    virtual ~handle() { close(); }

    // Mode 0 "rb", 1 "wb+", any other "rb+". False (closed, without header) when already open,
    // when the file cannot be opened, without a header, or when the header fails.
    virtual bool open(const std::wstring& path, int mode);
    virtual void close();
    // Moves to data offset + elementSize × index; false when closed or the position is unreachable.
    virtual bool seek(uint64_t elementSize, uint64_t index);
    [[nodiscard]] virtual const std::wstring& path() const { return m_path; }
    [[nodiscard]] virtual header* getHeader() const { return m_header.get(); }
    [[nodiscard]] virtual bool isOpen() const { return m_file && m_header; }

    void setHeader(std::unique_ptr<header> newHeader) { m_header = std::move(newHeader); }
    [[nodiscard]] FILE* file() const { return m_file; }
    [[nodiscard]] int64_t dataOffset() const { return m_dataOffset; }

protected:
    std::wstring m_path;
    FILE* m_file = nullptr;
    std::unique_ptr<header> m_header;
    int64_t m_dataOffset = 0;
};

} // namespace qrv_image_file

namespace qrv_hdr {

class header : public qrv_image_file::header {
public:
    // Reads the text header up to the resolution line "-Y <height> +X <width>".
    bool read(FILE* file) override;
    // Writes the text header (the pixels are not written here).
    bool write(FILE* file) override;

    float gamma = 1.0f;
    float exposure = 1.0f;
};

class reader : public qrv_image_file::handle {
public:
    // Opens a Radiance file with a new header and reads the header.
    bool open(const std::wstring& path);
    // Reads width × height pixels (red, green, blue, exponent) into the destination.
    bool readPixels(qrv_RGBAn8* destination);
    // The fewest bytes of pixel data a picture of that size can be stored in.
    static uint64_t minimumDataSize(uint32_t width, uint32_t height);

private:
    bool readFlat(qrv_RGBAn8* destination, uint64_t count);
    bool readChannel(unsigned char* channel, uint32_t width);
    std::vector<unsigned char> m_scanline;
};

} // namespace qrv_hdr

// An HDR picture: the four Radiance bytes of each pixel in the places of red, green, blue, alpha.
class qrv_image_hdr : public qrv_image_RGBAn8 {
public:
    using qrv_image_RGBAn8::qrv_image_RGBAn8;
    uint32_t hdrWidth = 0;  // as the file's header gives them
    uint32_t hdrHeight = 0;
};

struct qrv_linear_color {
    float r, g, b;
};
// One Radiance pixel as linear colour: (0, 0, 0) for exponent 0, else each byte × 2^(exponent − 136).
qrv_linear_color hdrToLinear(const qrv_RGBAn8& pixel);

// The most pixels a picture may have (1 GiB of pixels).
inline constexpr uint64_t kMaxHDRPixels = uint64_t{1} << 28;

// 0 read; 32 the file cannot be opened or its header is refused; 64 the image cannot be given the
// header's size (or the size is above kMaxHDRPixels); 33 the pixels cannot be read (the file holds
// too little data for its size, or a scanline is damaged).
int loadHDRImage(const std::wstring& path, qrv_image_hdr& image);

// A new 8-bit RGBA preview (one reference, for the caller), sampled at the size asked (0 for
// the source's) with the shape rules of the preview; tone-mapped or with the bytes copied.
qrv_image_RGBAn8* makeHDRPreview(const qrv_image_hdr& image, uint32_t width, uint32_t height, bool toneMap);

} // namespace Qrv
