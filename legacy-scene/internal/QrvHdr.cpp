// Radiance RGBE pictures: header, pixel reader, loading and previews.
#include "QrvHdr.h"

#include "QrSln/CSlnUtfTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

namespace Qrv {

namespace qrv_image_file {

// Opens the file, lets the header object read or write itself, and keeps the position it leaves as
// the start of the pixel data. A header must be set beforehand with setHeader. An open handle is
// refused and left as it is; every later failure goes through close, which drops the header too,
// so another try needs a new one.
bool handle::open(const std::wstring& path, int mode) {
    if (m_file)
        return false;
    m_path = path;
    std::string bytes;
    try {
        bytes = QrSln::CSlnUtfTool::toUtf8(path);
    } catch (const std::exception&) {
        close();
        return false;
    }
    m_file = std::fopen(bytes.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb+" : "rb+");
    if (m_file && m_header && (mode == 0 ? m_header->read(m_file) : m_header->write(m_file))) {
        // The header's last read or write ends right before the first pixel byte, so this position
        // is the base for every seek.
        m_dataOffset = ftello(m_file);
        if (m_dataOffset >= 0)
            return true;
    }
    close();
    return false;
}

// May be called repeatedly, and the destructor calls it as well. The path is kept, while the
// header goes with the file.
void handle::close() {
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_header.reset();
    m_dataOffset = 0;
}

bool handle::seek(uint64_t elementSize, uint64_t index) {
    if (!isOpen())
        return false;
    // Dividing the room left above the data offset, instead of multiplying first, keeps
    // elementSize × index from wrapping around. An element size of 0 skips the division and leads
    // to the data offset itself.
    const uint64_t limit = static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(m_dataOffset);
    if (elementSize != 0 && index > limit / elementSize)
        return false;
    return fseeko(m_file, static_cast<off_t>(m_dataOffset + static_cast<int64_t>(elementSize * index)), SEEK_SET) == 0;
}

} // namespace qrv_image_file

namespace qrv_hdr {

namespace {

constexpr int kLineLength = 256; // lines of at most 255 characters

bool startsWith(const char* line, const char* prefix) {
    return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

} // namespace

bool header::read(FILE* file) {
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    char line[kLineLength];
    // The first line is consumed whatever it holds; an empty file fails here.
    if (!std::fgets(line, sizeof line, file))
        return false;
    // Goes on until a resolution line matches. Comments, blank lines and unknown entries are
    // passed over, as is a resolution in another orientation such as "+Y 4 +X 8"; reaching the end
    // of the file without a match is a failure. When GAMMA or EXPOSURE is repeated, the last value
    // stays.
    while (std::fgets(line, sizeof line, file)) {
        float value = 0.0f;
        unsigned h = 0;
        unsigned w = 0;
        if (line[0] == '#')
            continue;
        if (std::sscanf(line, "GAMMA=%f", &value) == 1) {
            gamma = value;
        } else if (std::sscanf(line, "EXPOSURE=%f", &value) == 1) {
            exposure = value;
        } else if (startsWith(line, "FORMAT=32-bit_rle_rgbe") || startsWith(line, "FORMAT=32-bit_rle_xyze")) {
            continue;
        } else if (std::sscanf(line, "-Y %u +X %u", &h, &w) == 2) {
            // fgets has taken the line break as well, so the file now stands at the first pixel
            // byte, where handle::open expects it.
            height = h;
            width = w;
            return true;
        }
    }
    return false;
}

bool header::write(FILE* file) {
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    char text[160];
    const int length = std::snprintf(text, sizeof text, "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=%f\n\n-Y %u +X %u\n",
                                     static_cast<double>(exposure), height, width);
    if (length < 0 || static_cast<size_t>(length) >= sizeof text)
        return false;
    return std::fwrite(text, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
}

bool reader::open(const std::wstring& path) {
    // Tested before setHeader, since otherwise a refused second call would replace the header of
    // the file already open.
    if (m_file)
        return false;
    setHeader(std::make_unique<header>());
    return handle::open(path, 0);
}

// Gives a lower bound, so a file that passes can still be too short. Width 1024 needs 9 runs per
// channel, hence 4 + 4 × 2 × 9 = 76 bytes per scanline, against 4096 when flat. Widths outside 8
// to 32767 are read flat only, at 4 bytes per pixel. The product must fit 64 bits, which
// loadHDRImage ensures by checking kMaxHDRPixels first.
uint64_t reader::minimumDataSize(uint32_t width, uint32_t height) {
    if (width < 8 || width > 32767)
        return uint64_t{width} * height * 4;
    // A scanline header, then four channels of runs of at most 127 bytes, two bytes per run.
    const uint64_t runs = (uint64_t{width} + 126) / 127;
    return uint64_t{height} * (4 + 4 * 2 * runs);
}

bool reader::readFlat(qrv_RGBAn8* destination, uint64_t count) {
    static_assert(sizeof(qrv_RGBAn8) == 4);
    return std::fread(destination, 4, count, m_file) == count;
}

// Decodes one channel of one scanline. A first byte above 128 is a run: 131, 7 gives 7, 7, 7. From
// 1 to 128 it is a literal count whose first value is already in the pair: 3, 7, 8, 9 gives 7, 8,
// 9. A block may not cross the end of the scanline, which also keeps the writes inside the
// channel's part of the buffer.
bool reader::readChannel(unsigned char* channel, uint32_t width) {
    uint32_t filled = 0;
    while (filled < width) {
        unsigned char pair[2];
        if (std::fread(pair, 1, 2, m_file) != 2)
            return false;
        const uint32_t left = width - filled;
        if (pair[0] > 128) {
            const uint32_t run = pair[0] - 128u;
            if (run > left)
                return false;
            std::memset(channel + filled, pair[1], run);
            filled += run;
            continue;
        }
        const uint32_t literal = pair[0];
        // A count of 0 would add nothing to the filled part, so it is treated as damage.
        if (literal == 0 || literal > left)
            return false;
        channel[filled] = pair[1];
        if (literal > 1 && std::fread(channel + filled + 1, 1, literal - 1, m_file) != literal - 1)
            return false;
        filled += literal;
    }
    return true;
}

// The file must stand at the data offset and the destination must hold width × height pixels.
// After a failure, the rows decoded so far stay in the destination.
bool reader::readPixels(qrv_RGBAn8* destination) {
    if (!isOpen())
        return false;
    const uint32_t width = m_header->width;
    const uint32_t height = m_header->height;
    if (width < 8 || width > 32767)
        return readFlat(destination, uint64_t{width} * height);
    // Holds one scanline by channel: all red bytes, then all green, blue and exponent bytes, each
    // part width bytes long.
    m_scanline.resize(uint64_t{width} * 4);
    for (uint32_t y = 0; y < height; ++y) {
        qrv_RGBAn8* row = destination + uint64_t{y} * width;
        unsigned char start[4];
        if (std::fread(start, 1, 4, m_file) != 4)
            return false;
        if (start[0] != 2 || start[1] != 2 || start[2] >= 128) {
            // Flat from here on: these four bytes are the next pixel.
            *row = {start[0], start[1], start[2], start[3]};
            // Later scanlines are no longer tested for a run-length start. With width 10, height 5
            // and y = 3, 20 pixels remain, one of which is already stored, so 19 are read.
            return readFlat(row + 1, uint64_t{height - y} * width - 1);
        }
        // The start repeats the width, high byte first: 4, 0 stands for 1024. As the high byte is
        // below 128, 32767 is the largest width it can state.
        if ((uint32_t{start[2]} << 8 | start[3]) != width)
            return false;
        for (uint32_t c = 0; c < 4; ++c) {
            if (!readChannel(m_scanline.data() + uint64_t{c} * width, width))
                return false;
        }
        for (uint32_t x = 0; x < width; ++x) {
            row[x] = {m_scanline[x], m_scanline[width + x], m_scanline[2 * uint64_t{width} + x],
                      m_scanline[3 * uint64_t{width} + x]};
        }
    }
    return true;
}

} // namespace qrv_hdr

qrv_linear_color hdrToLinear(const qrv_RGBAn8& pixel) {
    if (pixel.a == 0)
        return {0.0f, 0.0f, 0.0f};
    // 136 is the exponent bias of 128 plus 8 for the division of the bytes by 256. The pixel (128,
    // 64, 0, 129) has the factor 2^-7 and becomes (1, 0.5, 0).
    const float f = std::ldexp(1.0f, static_cast<int>(pixel.a) - 136);
    return {pixel.r * f, pixel.g * f, pixel.b * f};
}

int loadHDRImage(const std::wstring& path, qrv_image_hdr& image) {
    qrv_hdr::reader reader;
    if (!reader.open(path))
        return 32;
    const uint32_t width = reader.getHeader()->width;
    const uint32_t height = reader.getHeader()->height;
    // Set before the checks, so the stated size is available to the caller even when the picture
    // is then refused with 64 or 33.
    image.hdrWidth = width;
    image.hdrHeight = height;
    if (uint64_t{width} * height > kMaxHDRPixels)
        return 64;
    // Refuse a size that the data cannot bear before allocating for it.
    FILE* file = reader.file();
    if (fseeko(file, 0, SEEK_END) != 0)
        return 33;
    const int64_t end = ftello(file);
    // The first comparison keeps the unsigned subtraction from wrapping. The seek returns from the
    // end of the file to the first pixel, where readPixels has to start.
    if (end < reader.dataOffset() ||
        static_cast<uint64_t>(end - reader.dataOffset()) < qrv_hdr::reader::minimumDataSize(width, height) ||
        !reader.seek(1, 0))
        return 33;
    if (!image.resize(width, height, true))
        return 64;
    return reader.readPixels(image.pixels()) ? 0 : 33;
}

namespace {

// A colour value in [0, 1] (anything else, or not a number, clamped) as a byte.
unsigned char toByte(float value) {
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // The exponent is 1 / 2.2 and the result is cut, not rounded: 0.5 gives 186.
    return static_cast<unsigned char>(std::pow(value, 0.45454544f) * 255.0f);
}

struct PreviewSize {
    uint32_t width;
    uint32_t height;
};

// If either side is 0, both come from the source. The result is then brought to twice as wide as
// high: 300 × 200 becomes 300 × 150, 1000 × 200 becomes 400 × 200, and 256 × 256 becomes 256 ×
// 128. A width of 1 can give height 0, which makeHDRPreview returns as an empty preview.
PreviewSize previewSize(uint32_t width, uint32_t height, uint32_t sourceWidth, uint32_t sourceHeight) {
    if (width == 0 || height == 0) {
        width = sourceWidth;
        height = sourceHeight;
    }
    if (width == 0 || height == 0)
        return {0, 0};
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (height < width) {
        if (ratio < 2.0f)
            height = static_cast<uint32_t>(static_cast<float>(width) * 0.5f);
        else if (ratio > 2.0f)
            width = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{height} * 2, UINT32_MAX));
    } else {
        height = static_cast<uint32_t>(static_cast<float>(width) * 0.5f);
    }
    return {width, height};
}

} // namespace

qrv_image_RGBAn8* makeHDRPreview(const qrv_image_hdr& image, uint32_t width, uint32_t height, bool toneMap) {
    const uint32_t sw = image.width();
    const uint32_t sh = image.height();
    const PreviewSize size = previewSize(width, height, sw, sh);
    auto* preview = new qrv_image_RGBAn8(size.width, size.height, true, 0);
    preview->addRef();
    const uint32_t ow = preview->width();
    const uint32_t oh = preview->height();
    if (ow == 0 || oh == 0 || sw == 0 || sh == 0)
        return preview;
    const float sx = static_cast<float>(sw) / static_cast<float>(ow);
    const float sy = static_cast<float>(sh) / static_cast<float>(oh);
    const uint32_t columns = std::min(ow, sw);
    const uint32_t rows = std::min(oh, sh);
    const auto source = [&](uint32_t x, uint32_t y) -> const qrv_RGBAn8& {
        // Takes a single source pixel without averaging: from 1000 to 250 columns, sx is 4 and x =
        // 10 reads column 40. The upper limit catches a product that float rounding carries past
        // the last column.
        const uint32_t px = std::min(static_cast<uint32_t>(static_cast<float>(x) * sx), sw - 1);
        const uint32_t py = std::min(static_cast<uint32_t>(static_cast<float>(y) * sy), sh - 1);
        return image.at(px, py);
    };
    if (!toneMap) {
        for (uint32_t y = 0; y < rows; ++y) {
            // The exponent byte lands in alpha here, whereas the tone-mapped path writes 255.
            for (uint32_t x = 0; x < columns; ++x)
                preview->at(x, y) = source(x, y);
        }
        return preview;
    }
    const auto luminance = [](const qrv_linear_color& c) {
        return 0.2126729f * c.r + 0.7151522f * c.g + 0.072175f * c.b;
    };
    double sum = 1.0;
    uint64_t counted = 0;
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < columns; ++x) {
            const float l = luminance(hdrToLinear(source(x, y)));
            // Black pixels are left out, as their logarithm would be minus infinity and spoil the
            // mean.
            if (l > 0.0f) {
                sum += std::log(l);
                ++counted;
            }
        }
    }
    // The reciprocal of the exponential of the mean log luminance, so a brighter picture gets a
    // smaller scale. A wholly black picture gets 0 and stays black.
    const float scale = counted > 0 ? static_cast<float>(1.0 / std::exp(sum / static_cast<double>(counted))) : 0.0f;
    constexpr float kSmallest = 1.1754944e-38f;
    for (uint32_t y = 0; y < rows; ++y) {
        for (uint32_t x = 0; x < columns; ++x) {
            const qrv_linear_color c = hdrToLinear(source(x, y));
            float bigY = luminance(c);
            const float bigX = 0.4124564f * c.r + 0.3575761f * c.g + 0.1804375f * c.b;
            const float bigZ = 0.0193339f * c.r + 0.119192f * c.g + 0.9503041f * c.b;
            // Splits the colour into its chromaticity, cx and cy, and its luminance bigY. Only the
            // luminance is scaled below, so the hue is kept.
            const float s = bigX + bigY + bigZ;
            float cx = 0.0f;
            float cy = 0.0f;
            if (s > kSmallest) {
                cx = bigX / s;
                cy = bigY / s;
            } else {
                bigY = 0.0f;
            }
            // A pixel of luminance 1 / scale comes out at 0.18, for a grey about byte 117.
            // Highlights are not compressed: from roughly 5.6 times that luminance, grey is
            // clamped to 255.
            const float y2 = scale * 0.18f * bigY;
            float x2 = 0.0f;
            float z2 = 0.0f;
            float yOut = 0.0f;
            // Guards the divisions by cy; a pixel without usable luminance keeps the zeros and
            // becomes black.
            if (cy >= kSmallest) {
                x2 = cx * y2 / cy;
                z2 = (1.0f - cx - cy) * y2 / cy;
                yOut = y2;
            }
            // Back from XYZ to linear red, green and blue. Strongly saturated colours can fall
            // below 0 or above 1, which toByte clamps.
            const float r = 3.2404542f * x2 - 1.5371385f * yOut - 0.4985314f * z2;
            const float g = -0.969266f * x2 + 1.8760108f * yOut + 0.041556f * z2;
            const float b = 0.0556434f * x2 - 0.2040259f * yOut + 1.0572252f * z2;
            preview->at(x, y) = {toByte(r), toByte(g), toByte(b), 255};
        }
    }
    return preview;
}

} // namespace Qrv
