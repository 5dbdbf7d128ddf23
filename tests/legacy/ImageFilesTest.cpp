// Radiance HDR pictures (headers, flat and run-length encoded pixels, damaged and oversized files,
// previews) and the image tool (file-type tables, pixel copies, previews through its services).
#include "QrSln/CSlnURLTool.h"
#include "QrvHdr.h"
#include "XCImageTool.h"
#include "support/ErrorText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using Qrv::qrv_image_hdr;
using Qrv::qrv_image_RGBAn8;
using Qrv::qrv_RGBAn8;
using Quorin::XCImageTool;

namespace {

using Bytes = std::vector<unsigned char>;

// Widens byte by byte, which is correct for ASCII paths only.
std::wstring wide(const std::string& path) {
    return {path.begin(), path.end()};
}

// Binary mode keeps line ends and pixel bytes as given. The data follows the text directly, so the
// text must bring its own line breaks.
void writeFile(const std::string& path, const std::string& text, const Bytes& data = {}) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A header written by the library for that size, followed by the pixel data given.
void writePicture(const std::string& path, uint32_t width, uint32_t height, const Bytes& data) {
    {
        // The writer goes at the end of this scope and so finishes the header before the pixel
        // data is appended through a second stream.
        Qrv::qrv_image_file::handle writer;
        auto header = std::make_unique<Qrv::qrv_hdr::header>();
        header->width = width;
        header->height = height;
        writer.setHeader(std::move(header));
        // In a helper, a failed ASSERT leaves only the helper. The test goes on and then fails
        // where it loads the picture.
        ASSERT_TRUE(writer.open(wide(path), 1));
    }
    std::ofstream(path, std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Gives the same pixels on each call. With width 40, row 1 has red 41 for x from 0 to 19, and at x
// = 20 (740 + 11) % 256 = 239. Both kinds of code in the encoder below are exercised by this.
std::vector<qrv_RGBAn8> pattern(uint32_t width, uint32_t height) {
    std::vector<qrv_RGBAn8> pixels;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // Runs in the first half of a row, varying bytes in the second.
            const auto v = static_cast<unsigned char>(x < width / 2 ? 40 + y : (x * 37 + y * 11) % 256);
            pixels.push_back({v, static_cast<unsigned char>(v / 2), static_cast<unsigned char>(255 - v),
                              static_cast<unsigned char>(120 + y)});
        }
    }
    return pixels;
}

Bytes flat(const std::vector<qrv_RGBAn8>& pixels) {
    Bytes out;
    for (const qrv_RGBAn8& p : pixels)
        out.insert(out.end(), {p.r, p.g, p.b, p.a});
    return out;
}

// Run-length encodes one channel: runs of 4 or more equal bytes as (128 + n, value), the rest as
// literals of at most 128 bytes.
void encodeChannel(const Bytes& channel, Bytes& out) {
    // The bytes 7 7 7 7 7 9 become 133 7, a run of five, and then 1 9, a literal of one.
    size_t i = 0;
    while (i < channel.size()) {
        size_t run = 1;
        // Runs stop at 127 because 128 + 127 = 255 is the largest count byte. The 150 equal bytes
        // in a row of the 300-wide picture thus need two codes, 127 and 23.
        while (i + run < channel.size() && run < 127 && channel[i + run] == channel[i])
            ++run;
        // Shorter repeats go into literals. Since a run code is at least 132 and a literal count
        // at most 128, the count byte tells the two apart.
        if (run >= 4) {
            out.push_back(static_cast<unsigned char>(128 + run));
            out.push_back(channel[i]);
            i += run;
            continue;
        }
        // Starts at 1 because no run of four begins at this byte. The literal then grows until the
        // data ends, 128 bytes are reached or four equal bytes follow, which the next round turns
        // into a run.
        size_t literal = 1;
        while (i + literal < channel.size() && literal < 128 &&
               !(i + literal + 3 < channel.size() && channel[i + literal] == channel[i + literal + 1] &&
                 channel[i + literal] == channel[i + literal + 2] && channel[i + literal] == channel[i + literal + 3]))
            ++literal;
        out.push_back(static_cast<unsigned char>(literal));
        out.insert(out.end(), channel.begin() + static_cast<long>(i), channel.begin() + static_cast<long>(i + literal));
        i += literal;
    }
}

// Run-length encoded scanlines; the rows from flatFrom on are written flat.
Bytes encoded(const std::vector<qrv_RGBAn8>& pixels, uint32_t width, uint32_t height, uint32_t flatFrom = UINT32_MAX) {
    Bytes out;
    for (uint32_t y = 0; y < height; ++y) {
        // The default for flatFrom is larger than any row number used here, so without it all rows
        // are encoded.
        if (y == flatFrom) {
            const std::vector<qrv_RGBAn8> rest(pixels.begin() + static_cast<long>(y) * width, pixels.end());
            const Bytes tail = flat(rest);
            out.insert(out.end(), tail.begin(), tail.end());
            break;
        }
        // Each encoded scanline starts with 2, 2 and the width in two bytes, high byte first: 300
        // becomes 1, 44.
        out.insert(out.end(), {2, 2, static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF)});
        // The four channels of a row are stored one after the other, not pixel by pixel, so equal
        // values of one channel lie side by side.
        for (int c = 0; c < 4; ++c) {
            Bytes channel;
            for (uint32_t x = 0; x < width; ++x) {
                const qrv_RGBAn8& p = pixels[y * width + x];
                channel.push_back(c == 0 ? p.r : c == 1 ? p.g : c == 2 ? p.b : p.a);
            }
            encodeChannel(channel, out);
        }
    }
    return out;
}

std::vector<qrv_RGBAn8> pixelsOf(const qrv_image_RGBAn8& image) {
    return {image.pixels(), image.pixels() + image.pixelCount()};
}

// An HDR image of that size whose pixels are all the one given.
qrv_image_hdr* uniform(uint32_t width, uint32_t height, qrv_RGBAn8 pixel) {
    // Returned with one reference, which the caller must release.
    auto* image = new qrv_image_hdr(0);
    image->addRef();
    EXPECT_TRUE(image->resize(width, height, true));
    for (uint64_t i = 0; i < image->pixelCount(); ++i)
        image->pixels()[i] = pixel;
    return image;
}

class HDRFiles : public ::testing::Test {
protected:
    [[nodiscard]] std::string path(const std::string& name) const { return (m_dir.path() / name).string(); }
    // Returns the loader's code. In these tests 0 means loaded, 32 that the header could not be
    // read, 33 damaged or too little pixel data, and 64 a picture that is too large.
    int load(const std::string& name, qrv_image_hdr& image) const { return Qrv::loadHDRImage(wide(path(name)), image); }

private:
    quorin::test::TempDir m_dir;
};

} // namespace

TEST_F(HDRFiles, ReadsTheHeaderLinesItKnowsAndSkipsTheRest) {
    // The comment and the SOFTWARE line are to be skipped. An empty line ends the header, and the
    // size line after it gives the height before the width.
    writeFile(path("sky.hdr"), "#?RADIANCE\n# made by hand\nGAMMA=2.2\nEXPOSURE=0.5\nFORMAT=32-bit_rle_rgbe\n"
                               "SOFTWARE=x\n\n-Y 512 +X 1024\n");
    Qrv::qrv_hdr::reader reader;
    ASSERT_TRUE(reader.open(wide(path("sky.hdr"))));
    // The reader hands out a base class pointer. The cast gives null for a missing header as well
    // as for one of another type, so the next check covers both.
    const auto* header = dynamic_cast<Qrv::qrv_hdr::header*>(reader.getHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->width, 1024u);
    EXPECT_EQ(header->height, 512u);
    EXPECT_FLOAT_EQ(header->gamma, 2.2f);
    EXPECT_FLOAT_EQ(header->exposure, 0.5f);
    EXPECT_TRUE(reader.isOpen());
    EXPECT_FALSE(reader.open(wide(path("sky.hdr")))); // open already
    EXPECT_TRUE(reader.seek(4, 2));

    // Only the standard orientation is understood; a missing file fails the same way.
    writeFile(path("flipped.hdr"), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n+Y 512 +X 1024\n");
    qrv_image_hdr image;
    EXPECT_EQ(load("flipped.hdr", image), 32);
    EXPECT_EQ(load("missing.hdr", image), 32);
    Qrv::qrv_hdr::reader refused;
    EXPECT_FALSE(refused.open(wide(path("flipped.hdr"))));
    // A refused file leaves the reader without a header and closed, so seeking fails too.
    EXPECT_EQ(refused.getHeader(), nullptr);
    EXPECT_FALSE(refused.seek(1, 0));
}

TEST_F(HDRFiles, WritesTheHeaderTextExactly) {
    Qrv::qrv_image_file::handle writer;
    auto header = std::make_unique<Qrv::qrv_hdr::header>();
    header->width = 1024;
    header->height = 512;
    writer.setHeader(std::move(header));
    ASSERT_TRUE(writer.open(wide(path("out.hdr")), 1));
    // Closed before the file is read back, so that the whole text has reached it.
    writer.close();
    // The exposure is written although the test did not set it, in its default of 1 with six
    // decimals, and no gamma line appears.
    EXPECT_EQ(readFile(path("out.hdr")), "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\nEXPOSURE=1.000000\n\n-Y 512 +X 1024\n");
    // Without a header nothing is opened.
    Qrv::qrv_image_file::handle bare;
    EXPECT_FALSE(bare.open(wide(path("bare.hdr")), 1));
}

TEST_F(HDRFiles, FlatAndRunLengthEncodedPicturesRoundTrip) {
    struct Case {
        const char* name;
        uint32_t width, height;
        bool rle;
        uint32_t flatFrom;
    };
    // "mixed" has rows 0 and 1 encoded and rows 2 and 3 flat, so the reader must choose the form
    // again within a picture. "flat_wide" is wide enough for encoding but stored flat, and "long"
    // has a width that needs both width bytes.
    const Case cases[] = {
        {"narrow.hdr", 4, 3, false, UINT32_MAX},  {"rle.hdr", 40, 3, true, UINT32_MAX},
        {"long.hdr", 300, 2, true, UINT32_MAX},   {"mixed.hdr", 16, 4, true, 2},
        {"flat_wide.hdr", 16, 2, false, UINT32_MAX},
    };
    for (const Case& c : cases) {
        const std::vector<qrv_RGBAn8> pixels = pattern(c.width, c.height);
        writePicture(path(c.name), c.width, c.height,
                     c.rle ? encoded(pixels, c.width, c.height, c.flatFrom) : flat(pixels));
        qrv_image_hdr image;
        ASSERT_EQ(load(c.name, image), 0) << c.name;
        EXPECT_EQ(image.hdrWidth, c.width);
        EXPECT_EQ(image.hdrHeight, c.height);
        EXPECT_EQ(pixelsOf(image), pixels) << c.name;
    }
}

TEST_F(HDRFiles, DecodesRunsAndLiteralsAndRefusesDamagedScanlines) {
    // One scanline of width 8: red (130, 7) (3, 7) 8 9 (3, 1) 2 3; green, blue, exponent as runs.
    const Bytes header = {2, 2, 0, 8};
    // 130 stands for 130 - 128 = 2 equal bytes, and each 3 for three literal ones: 2 + 3 + 3 fills
    // the width of 8 exactly.
    const Bytes red = {130, 7, 3, 7, 8, 9, 3, 1, 2, 3};
    // 136 is 128 + 8, one run across the whole row for each of the other channels.
    const Bytes rest = {136, 10, 136, 20, 136, 128};
    Bytes good = header;
    good.insert(good.end(), red.begin(), red.end());
    good.insert(good.end(), rest.begin(), rest.end());
    writePicture(path("good.hdr"), 8, 1, good);
    qrv_image_hdr image;
    ASSERT_EQ(load("good.hdr", image), 0);
    const unsigned char expectedRed[8] = {7, 7, 7, 8, 9, 1, 2, 3};
    for (uint32_t x = 0; x < 8; ++x)
        EXPECT_EQ(image.at(x, 0), (qrv_RGBAn8{expectedRed[x], 10, 20, 128})) << x;

    struct Case {
        const char* name;
        Bytes data;
    };
    // 137 would repeat a byte nine times in a row of eight, and the literal of nine overruns it
    // the same way. "length field" claims a width of 9 where the header says 8. "cut short" has 14
    // bytes, enough for the minimum of 12, so only decoding finds that its last literal lacks two
    // bytes.
    const Case damaged[] = {
        {"zero count", {2, 2, 0, 8, 0, 7, 136, 1, 136, 1, 136, 1, 136, 1}},
        {"run too long", {2, 2, 0, 8, 137, 7, 136, 1, 136, 1, 136, 1}},
        {"literal too long", {2, 2, 0, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 136, 1, 136, 1, 136, 1}},
        {"length field", {2, 2, 0, 9, 136, 7, 136, 1, 136, 1, 136, 1}},
        {"cut short", {2, 2, 0, 8, 136, 7, 136, 1, 136, 1, 5, 1, 2, 3}},
    };
    for (const Case& c : damaged) {
        const std::string name = std::string(c.name) + ".hdr";
        writePicture(path(name), 8, 1, c.data);
        qrv_image_hdr broken;
        EXPECT_EQ(load(name, broken), 33) << c.name;
    }
}

TEST_F(HDRFiles, SizesAreCheckedAgainstTheDataBeforeAnythingIsAllocated) {
    struct Case {
        const char* name;
        uint32_t width, height;
        size_t bytes;
        int code;
    };
    // 30000 × 30000 is 900 million pixels and over the limit. 10000 × 10000 is within it, but its
    // rows need at least 10000 × 12 = 120000 bytes and the file has 4096. The last case has 767
    // bytes, one less than 64 × 12.
    const Case cases[] = {
        {"huge", 100000, 100000, 64, 64},           // above the pixel limit
        {"wide", 30000, 30000, 4096, 64},
        {"claims much", 10000, 10000, 4096, 33},    // 100 Mi pixels in 4 KiB
        {"flat cut", 4, 4, 60, 33},                 // 16 flat pixels need 64 bytes
        {"rle cut", 64, 64, 64 * 12 - 1, 33},       // each scanline needs at least 12 bytes
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.name) + ".hdr";
        writePicture(path(name), c.width, c.height, Bytes(c.bytes, 2));
        qrv_image_hdr image;
        EXPECT_EQ(load(name, image), c.code) << c.name;
        // The size from the header is already stored when the load fails, while the pixel count of
        // zero shows that no pixels were allocated.
        EXPECT_EQ(image.hdrWidth, c.width) << c.name;
        EXPECT_EQ(image.pixelCount(), 0u) << c.name;
    }
    // The 12 bytes of a scanline are 4 for its start and 2 for one run in each of four channels.
    // The 4 × 4 picture counts as flat instead, with 16 pixels of 4 bytes.
    EXPECT_EQ(Qrv::qrv_hdr::reader::minimumDataSize(64, 64), 64u * 12u);
    EXPECT_EQ(Qrv::qrv_hdr::reader::minimumDataSize(4, 4), 64u);
}

TEST(HDRPreview, TakesTheShapeOfAPanorama) {
    qrv_image_hdr* source = uniform(1024, 512, {1, 2, 3, 4});
    struct Case {
        uint32_t width, height, outWidth, outHeight;
    };
    // The result is twice as wide as high and fits the box asked for: 400 × 400 is limited by its
    // width, 1000 × 200 by its height. A size of 0 × 0 means the size of the source.
    for (const Case& c : {Case{400, 400, 400, 200}, Case{1000, 200, 400, 200}, Case{0, 0, 1024, 512},
                          Case{300, 200, 300, 150}, Case{200, 100, 200, 100}}) {
        qrv_image_RGBAn8* preview = Qrv::makeHDRPreview(*source, c.width, c.height, false);
        EXPECT_EQ(preview->width(), c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(preview->height(), c.outHeight) << c.width << "x" << c.height;
        // The preview comes with one reference that belongs to the caller, hence the release in
        // each round.
        EXPECT_EQ(preview->referenceCount(), 1u);
        // The last pixel is checked because a sampling or size mistake would show in the far
        // corner first.
        EXPECT_EQ(preview->at(preview->width() - 1, preview->height() - 1), (qrv_RGBAn8{1, 2, 3, 4}));
        preview->release();
    }
    source->release();

    // Sampled at the source pixel below each preview pixel, bytes copied as they are.
    qrv_image_hdr* small = uniform(8, 4, {});
    // Each pixel holds its own coordinates, so the preview shows where it was sampled: halved in
    // both directions, its pixel (1, 1) must read (2, 2).
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 8; ++x)
            small->at(x, y) = {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 0, 0};
    }
    qrv_image_RGBAn8* half = Qrv::makeHDRPreview(*small, 4, 2, false);
    ASSERT_EQ(half->width(), 4u);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(half->at(x, y), (qrv_RGBAn8{static_cast<unsigned char>(2 * x), static_cast<unsigned char>(2 * y), 0, 0}));
    }
    half->release();
    small->release();
}

TEST(HDRPreview, ToneMapsByTheLogAverageLuminance) {
    // Grey of linear value 1.0 (128 × 2^(129 − 136)); one pixel with exponent 0.
    qrv_image_hdr* image = uniform(4, 2, {128, 128, 128, 129});
    // With exponent 0 the pixel is black, whatever its colour bytes say.
    image->at(3, 1) = {200, 100, 50, 0};
    EXPECT_EQ(Qrv::hdrToLinear(image->at(3, 1)).r, 0.0f);
    EXPECT_EQ(Qrv::hdrToLinear(image->at(0, 0)).g, 1.0f);
    qrv_image_RGBAn8* preview = Qrv::makeHDRPreview(*image, 0, 0, true);
    ASSERT_EQ(preview->width(), 4u);
    ASSERT_EQ(preview->height(), 2u);
    EXPECT_EQ(preview->at(3, 1), (qrv_RGBAn8{0, 0, 0, 255}));
    // Seven pixels of luminance 1: the scale is 1 / exp((1 + 7 ln 1) / 7); grey maps to grey.
    const double grey = std::pow(0.18 / std::exp(1.0 / 7.0), 1.0 / 2.2) * 255.0;
    const qrv_RGBAn8 p = preview->at(0, 0);
    EXPECT_NEAR(p.r, grey, 1.0);
    EXPECT_NEAR(p.g, grey, 1.0);
    EXPECT_NEAR(p.b, grey, 1.0);
    EXPECT_EQ(p.a, 255);
    preview->release();
    image->release();
}

namespace {

// An image service that records its calls.
class RecordingImages final : public Quorin::XIImageReaderWriter {
public:
    qrv_image_RGBAn8* loadImage(const char*, bool) override { return nullptr; }
    qrv_image_RGBAn8* loadImage(const char*, int) override { return nullptr; }
    bool saveImage(const qrv_image_RGBAn8&, const char*) override { return true; }
    // Notes the path, so a test can tell whether the service was asked at all. The image returned
    // carries one reference for the caller.
    qrv_image_RGBAn8* loadPreview(const char* path, uint32_t width, uint32_t height) override {
        previews.push_back(path);
        auto* image = new qrv_image_RGBAn8(width, height, true, 0);
        image->addRef();
        return image;
    }
    void stretch(qrv_image_RGBAn8& destination, const qrv_image_RGBAn8& source, uint32_t width, uint32_t height,
                 bool) override {
        // Keeps the first source pixel as proof of what was passed in. The destination only gets
        // its new size, so its pixels say nothing about stretching.
        stretchedFrom = source.at(0, 0);
        destination.resize(width, height, true);
    }
    void stretch(qrv_image_RGBAn8&, const qrv_image_RGBAn8&, uint32_t, uint32_t, int) override {}
    qrv_image_RGBAn8* makePostcard(const qrv_image_RGBAn8&, uint32_t, uint32_t) override { return nullptr; }
    bool convertImageFile(const char*, const char*) override { return false; }
    bool getImageSize(const char*, uint32_t& width, uint32_t& height) override {
        // 11 × 12 differs from the 3 × 4 of the cache below, so the numbers show which of the two
        // answered.
        width = 11;
        height = 12;
        return true;
    }
    bool saveImage(const qrv_image_RGBAn8&, const char*, int) override { return true; }

    std::vector<std::string> previews;
    qrv_RGBAn8 stretchedFrom{};
};

class Cache final : public Quorin::XIImageSizeCache {
public:
    bool getImageDescription(const char* url, uint32_t& width, uint32_t& height) override {
        if (url != knownURL)
            return false;
        width = 3;
        height = 4;
        return true;
    }
    bool getCachedPreview(const char*, const qrv_RGBAn8*& out, uint32_t& width, uint32_t& height) override {
        if (!hasPreview)
            return false;
        // With hasPreview set and no pixels, the cache reports success but gives a null pointer, a
        // case that the tool has to handle.
        out = pixels.empty() ? nullptr : pixels.data();
        width = 2;
        height = 1;
        return true;
    }
    std::string knownURL;
    bool hasPreview = false;
    std::vector<qrv_RGBAn8> pixels;
};

} // namespace

TEST(ImageTool, TellsFileTypesByExtension) {
    struct Case {
        const char* path;
        bool image, hdr, shader, movie, ies;
        int type;
    };
    // Upper and lower case extensions are known but the mixed "Jpg" is not. Shader and IES files
    // are recognised and still have type 0, so 0 does not mean an unknown file. In
    // "dir.v2/file.tif" the dot of the folder is ignored.
    const Case cases[] = {
        {"photo.jpeg", true, false, false, false, false, 1}, {"photo.JFIF", true, false, false, false, false, 1},
        // "pe" is found in "jpeg" and in "mpeg".
        {"photo.pe", true, false, false, true, false, 1},    {"photo.Jpg", false, false, false, false, false, 0},
        {"sky.hdr", false, true, false, false, false, 7},     {"sky.HDR", false, true, false, false, false, 7},
        {"a.xsh", false, false, true, false, false, 0},       {"notes.txt", false, false, true, false, false, 0},
        {"a.mp4", false, false, false, true, false, 15},      {"a.ies", false, false, false, false, true, 0},
        {"a.jpg", true, false, false, false, false, 1},       {"dir.v2/file.tif", true, false, false, false, false, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XCImageTool::isImageFile(c.path), c.image) << c.path;
        EXPECT_EQ(XCImageTool::isHDRFile(c.path), c.hdr) << c.path;
        EXPECT_EQ(XCImageTool::isShaderFile(c.path), c.shader) << c.path;
        EXPECT_EQ(XCImageTool::isMovieFile(c.path), c.movie) << c.path;
        EXPECT_EQ(XCImageTool::isIESFile(c.path), c.ies) << c.path;
        EXPECT_FALSE(XCImageTool::isHTMLFile(c.path)) << c.path;
        EXPECT_EQ(XCImageTool::getFileType(c.path), c.type) << c.path;
    }
    const auto images = XCImageTool::writableImageTypes();
    EXPECT_EQ(images.names.size(), 7u);
    EXPECT_EQ(std::count(images.names.begin(), images.names.end(), "GIF"), 0);
    const auto movies = XCImageTool::writableMovieTypes();
    EXPECT_EQ(movies.names, (std::vector<std::string>{"JPEG", "TGA", "AVI", "MPEG-4"}));
    // Names and extensions are parallel lists: the same index belongs to the same type.
    EXPECT_EQ(movies.extensions, (std::vector<std::string>{"jpg", "tga", "avi", "mp4"}));
    EXPECT_TRUE(XCImageTool::writableHDRTypes().names.empty());
    EXPECT_TRUE(XCImageTool::readableHTMLTypes().names.empty());
    EXPECT_EQ(XCImageTool::readableImageTypes().names.size(), 8u);
    EXPECT_EQ(XCImageTool::getDefaultExtension("Quicktime Movie"), "mov");
    EXPECT_EQ(XCImageTool::getDefaultExtension("HDRI"), "");
    // A name that is in no table gets "jpg", while HDRI above gives an empty extension.
    EXPECT_EQ(XCImageTool::getDefaultExtension("Sketch"), "jpg");
    EXPECT_EQ(XCImageTool::getTypeId("Quicktime Movie"), 12);
    EXPECT_EQ(XCImageTool::getTypeId("PICT"), 6);
    EXPECT_EQ(XCImageTool::getTypeId("IES"), 0);
}

TEST(ImageTool, OperationsWithoutTheirServiceThrowTheirMessage) {
    // The shared instance must have no services installed when this test runs, since each expected
    // message reports a missing one.
    XCImageTool& tool = XCImageTool::instance();
    qrv_image_RGBAn8 image(2, 2, true, 0);
    uint32_t width = 0;
    uint32_t height = 0;
    double duration = 0.0;
    std::vector<std::string> a;
    std::vector<std::string> b;
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    // The first call names a file that does not exist and still gets the message about the
    // service, so the service is checked before the file. The two spaces in "movie  writer" belong
    // to the expected text.
    const Case cases[] = {
        {[&] { (void)tool.LoadPreviewFromFile("/no/such/file.png", 4, 4, nullptr); },
         "XCImageTool::LoadPreviewFromFile : no image reader writer"},
        {[&] { tool.StretchImage(image, image, 1, 1, true); }, "XCImageTool::StretchImage : no image reader writer"},
        {[&] { (void)tool.MakePostcardImage(image, 1, 1); }, "XCImageTool::MakePostcardImage : no image reader writer"},
        {[&] { (void)tool.LoadImageFromFilePath("a.png", 0); },
         "XCImageTool::LoadImageFromFilePath : no image reader writer"},
        {[&] { (void)tool.SaveImageToFile(image, "a.png"); }, "XCImageTool::SaveImageToFile : no image reader writer"},
        {[&] { (void)tool.ConvertImageFileFormat("a.png", "b.jpg"); },
         "XCImageTool::ConvertImageFileFormat : no image reader writer"},
        {[&] { (void)tool.GetMovieSizeAndDuration("a.avi", width, height, duration); },
         "XCImageTool::GetMovieSizeAndDuration : no movie reader"},
        {[&] { (void)tool.GetCodecListAndTypes(a, b); }, "XCImageTool::GetCodecListAndTypes : no movie  writer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quorin::test::messageOf<std::runtime_error>(c.call), c.message);
}

TEST(ImageTool, PreviewsComeFromTheCacheFromHDRFilesOrFromTheImageService) {
    quorin::test::TempDir dir;
    const std::string photo = (dir.path() / "photo.png").string();
    const std::string sky = (dir.path() / "sky.hdr").string();
    writeFile(photo, "not read here");
    // Eight equal pixels, for the 4 × 2 picture, each of linear value 1.
    writePicture(sky, 4, 2, flat(std::vector<qrv_RGBAn8>(8, {128, 128, 128, 129})));
    auto images = std::make_shared<RecordingImages>();
    XCImageTool tool(images, nullptr, nullptr);
    Cache cache;

    // With a service present, a missing file gives null instead of an exception, and the service
    // is not asked: its list below holds the photo alone.
    EXPECT_EQ(tool.LoadPreviewFromFile((dir.path() / "missing.png").string().c_str(), 8, 8, &cache), nullptr);
    qrv_image_RGBAn8* fromService = tool.LoadPreviewFromFile(photo.c_str(), 8, 6, &cache);
    ASSERT_NE(fromService, nullptr);
    EXPECT_EQ(images->previews, std::vector<std::string>{photo});
    fromService->release();

    cache.hasPreview = true;
    // An answer from the cache is final even when it is empty. The tool does not turn to the
    // service, as the count of one preview further down confirms.
    EXPECT_EQ(tool.LoadPreviewFromFile(photo.c_str(), 8, 6, &cache), nullptr); // cached without pixels
    cache.pixels = {{9, 8, 7, 6}, {1, 1, 1, 1}};
    // The cached preview is 2 × 1 and 8 × 6 is asked for, so it goes through the service's
    // stretch. The request for 2 × 1 below gets the cached pixels unchanged.
    qrv_image_RGBAn8* cached = tool.LoadPreviewFromFile(photo.c_str(), 8, 6, &cache);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->width(), 8u); // stretched to the size asked, from a copy of the cached pixels
    EXPECT_EQ(images->stretchedFrom, (qrv_RGBAn8{9, 8, 7, 6}));
    cached->release();
    qrv_image_RGBAn8* exact = tool.LoadPreviewFromFile(photo.c_str(), 2, 1, &cache);
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->at(1, 0), (qrv_RGBAn8{1, 1, 1, 1}));
    exact->release();

    // HDR files never come from the cache: they are read and tone-mapped.
    qrv_image_RGBAn8* hdr = tool.LoadPreviewFromFile(sky.c_str(), 0, 0, &cache);
    ASSERT_NE(hdr, nullptr);
    EXPECT_EQ(hdr->width(), 4u);
    EXPECT_EQ(hdr->at(0, 0).a, 255);
    // Above zero, so the picture was really read and mapped and is not just an opaque black image.
    EXPECT_GT(hdr->at(0, 0).r, 0);
    hdr->release();
    EXPECT_EQ(images->previews.size(), 1u);

    uint32_t width = 0;
    uint32_t height = 0;
    // The cache does not know this URL yet, so the size comes from the service.
    tool.GetImageWidthAndHeightWithFilePath(photo.c_str(), width, height, &cache);
    EXPECT_EQ(width, 11u);
    // The cache is asked by URL and not by path, so the key must be built with the same conversion
    // that the tool uses.
    cache.knownURL = QrSln::CSlnURLTool::path2URL(photo.c_str()).c_str();
    tool.GetImageWidthAndHeightWithFilePath(photo.c_str(), width, height, &cache);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 4u);
}

TEST(ImageTool, CopiesPixelsFromBuffersSourcesAndOpaquePixels) {
    const std::vector<qrv_RGBAn8> pixels = {{1, 2, 3, 0}, {4, 5, 6, 255}, {7, 8, 9, 10}, {10, 11, 12, 255}};
    // A null buffer or a side of zero gives null, not an empty image.
    EXPECT_EQ(XCImageTool::imageFromBuffer(nullptr, 2, 2), nullptr);
    EXPECT_EQ(XCImageTool::imageFromBuffer(pixels.data(), 0, 2), nullptr);
    qrv_image_RGBAn8* copy = XCImageTool::imageFromBuffer(pixels.data(), 2, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pixelsOf(*copy), pixels);

    struct Source final : Quorin::XIBitmapSource {
        uint32_t getWidth() override { return 2; }
        // The height is zero until data is set, so the first call meets a source with nothing to
        // copy.
        uint32_t getHeight() override { return data ? 2 : 0; }
        const qrv_RGBAn8* getPixels() override { return data; }
        const qrv_RGBAn8* data = nullptr;
    } source;
    EXPECT_EQ(XCImageTool::imageFromBitmapSource(&source), nullptr);
    source.data = pixels.data();
    qrv_image_RGBAn8* opaque = XCImageTool::imageFromBitmapSource(&source);
    ASSERT_NE(opaque, nullptr);
    // The source pixel has alpha 0. Copying from a bitmap source sets it to 255, whereas the copy
    // from a buffer above kept all four bytes.
    EXPECT_EQ(opaque->at(0, 0), (qrv_RGBAn8{1, 2, 3, 255}));
    opaque->release();

    // Only opaque source pixels are copied, sampled at the integer ratio (2 here).
    qrv_image_RGBAn8 wide(4, 2, true, 0);
    for (uint32_t x = 0; x < 4; ++x) {
        // In the top row only x = 2 is opaque. Two target columns cover four source columns, so
        // target (1, 0) takes source (2, 0) and target (0, 0) meets the transparent source (0, 0).
        wide.at(x, 0) = {static_cast<unsigned char>(x), 0, 0, static_cast<unsigned char>(x == 2 ? 255 : 0)};
        wide.at(x, 1) = {static_cast<unsigned char>(x), 1, 0, 255};
    }
    qrv_image_RGBAn8 target(2, 2, true, 0);
    XCImageTool::copyOpaquePixels(wide, target);
    // Stays as it was created, because a transparent source pixel writes nothing.
    EXPECT_EQ(target.at(0, 0), (qrv_RGBAn8{0, 0, 0, 0}));
    EXPECT_EQ(target.at(1, 0), (qrv_RGBAn8{2, 0, 0, 255}));
    EXPECT_EQ(target.at(0, 1), (qrv_RGBAn8{0, 1, 0, 255}));
    qrv_image_RGBAn8 empty;
    XCImageTool::copyOpaquePixels(empty, target); // nothing to sample: unchanged
    EXPECT_EQ(target.at(1, 0), (qrv_RGBAn8{2, 0, 0, 255}));
    // A copy with its own reference, released separately from the image it was made from.
    qrv_image_RGBAn8* same = XCImageTool::copyImage(*copy);
    EXPECT_EQ(pixelsOf(*same), pixels);
    same->release();
    copy->release();
}
