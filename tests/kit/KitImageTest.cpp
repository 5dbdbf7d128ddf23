// Images: pixels, format conversion, files, environment maps and the physical sky texture.
#include "support/KitFixture.h"

#include "support/CpuTime.h"
#include "support/ImageHeaders.h"
#include "support/TempDir.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kittest {
namespace {

using Images = KitFixture;

// A 5 x 3 image whose every byte differs: colour rows from bottom to top.
std::vector<unsigned char> pattern(int channels) {
    // Five pixels by three rows make 45 bytes for three channels and 60 for four. Width and height
    // differ, so an image that comes back with its sides swapped is noticed.
    std::vector<unsigned char> bytes(std::size_t(5) * 3 * channels);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 37 is odd, so it shares no factor with 256 and the values do not repeat within the first
        // 256 bytes: byte 0 is 11, byte 1 is 48, and byte 7 is 270 - 256 = 14.
        bytes[i] = static_cast<unsigned char>((i * 37 + 11) % 256);
    }
    if (channels == 4) {
        for (std::size_t i = 3; i < bytes.size(); i += 4) {
            bytes[i] = 255; // opaque: formats without alpha keep the pixels too
        }
    }
    return bytes;
}

// One round trip through a file. The format is both the one the pixels are saved from and the one
// asked for on loading, and it also decides how many channels the pattern has.
struct FileCase {
    const char* extension;
    RED::FORMAT format;
    double tolerance; // mean absolute difference per byte: 0 for lossless files
};

class ImageFiles : public KitFixture, public ::testing::WithParamInterface<FileCase> {};

// The round trip shows that saving and loading agree with each other on row and channel order. It
// would not notice both of them turning the rows over, which is why a file written by hand is
// checked separately further down.
TEST_P(ImageFiles, SaveThenLoadKeepsThePixels) {
    const FileCase c = GetParam();
    const quorin::test::TempDir folder;
    const std::string path = (folder.path() / (std::string("image.") + c.extension)).string();
    // The cases use RGBA or RGB alone. Another format added to the list would be taken for three
    // channels here, so this choice has to grow with it.
    const int channels = c.format == RED::FMT_RGBA ? 4 : 3;
    const std::vector<unsigned char> pixels = pattern(channels);
    RED::IImage2D* image = makeImage();
    ASSERT_EQ(image->SetLocalPixels(pixels.data(), c.format, 5, 3, state()), RED_OK);
    ASSERT_EQ(RED::ImageTools::Save(image, true, path.c_str(), true, channels == 4, 1.0f), RED_OK);
    RED::IImage2D* loaded = makeImage();
    ASSERT_EQ(RED::ImageTools::Load(loaded, path.c_str(), c.format, true, true, RED::TGT_TEX_2D, state()),
              RED_OK);
    // The size and format are asserted before the pixels are touched, because the loop below reads
    // as many bytes from the loaded image as the pattern holds. A row of five RGB pixels is 15
    // bytes, which BMP pads to 16 in the file, so the comparison also shows that no padding
    // reaches the image.
    ASSERT_EQ(loaded->GetLocalWidth(), 5);
    ASSERT_EQ(loaded->GetLocalHeight(), 3);
    ASSERT_EQ(loaded->GetLocalFormat(), c.format);
    const unsigned char* read = loaded->GetLocalPixels();
    double difference = 0.0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        difference += std::abs(int(read[i]) - int(pixels[i]));
    }
    // With a tolerance of 0, a single byte off by one already fails: 1 / 45 is about 0.02. With
    // 0.5, the differences of the 45 bytes may add up to 22.
    EXPECT_LE(difference / double(pixels.size()), c.tolerance) << c.extension;
}

// The pattern jumps from byte to byte, which is the worst kind of picture for JPEG's lossy coding,
// hence its wide tolerance. The files holding floating-point values get a small one for the way
// from bytes to floats and back.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImageFiles,
    ::testing::Values(FileCase{"png", RED::FMT_RGB, 0}, FileCase{"png", RED::FMT_RGBA, 0},
                      FileCase{"bmp", RED::FMT_RGB, 0}, FileCase{"tif", RED::FMT_RGBA, 0},
                      FileCase{"jpg", RED::FMT_RGB, 40.0}, FileCase{"exr", RED::FMT_RGB, 0.5},
                      FileCase{"hdr", RED::FMT_RGB, 1.0}),
    [](const auto& info) {
        // Test names within a suite have to be unique, and png appears twice, so the format is
        // part of the name: pngRgb and pngRgba.
        return std::string(info.param.extension) + (info.param.format == RED::FMT_RGBA ? "Rgba" : "Rgb");
    });

TEST_F(Images, FloatPixelsSurviveHighDynamicRangeFiles) {
    const quorin::test::TempDir folder;
    // Two RGB pixels. The values 4 and 16 lie above 1, so they would be lost if the pixels went
    // through bytes or were clamped on the way.
    const float pixels[] = {0.0f, 0.5f, 1.0f, 4.0f, 16.0f, 0.125f};
    for (const char* name : {"sky.exr", "sky.hdr"}) {
        const std::string path = (folder.path() / name).string();
        RED::IImage2D* image = makeImage();
        ASSERT_EQ(image->SetLocalPixels(pixels, RED::FMT_FLOAT_RGB, 2, 1, state()), RED_OK);
        ASSERT_EQ(RED::ImageTools::Save(image, true, path.c_str(), true, false, 1.0f), RED_OK);
        RED::IImage2D* loaded = makeImage();
        ASSERT_EQ(RED::ImageTools::Load(loaded, path.c_str(), RED::FMT_FLOAT_RGB, true, true,
                                        RED::TGT_TEX_RECT, state()),
                  RED_OK);
        const auto* read = reinterpret_cast<const float*>(loaded->GetLocalPixels());
        for (int i = 0; i < 6; ++i) {
            // The margin is one hundredth of the value plus a small constant, which leaves room at
            // 0: about 0.161 for 16 and 0.001 for 0. An hdr pixel shares one exponent among its
            // channels, so beside 16 the step is 0.125, and the last value is exactly one step.
            EXPECT_NEAR(read[i], pixels[i], pixels[i] * 0.01 + 1e-3) << name << " value " << i;
        }
    }
}

// Files store their top row first; images store their bottom row first.
TEST_F(Images, LoadingPutsTheFilesTopRowLast) {
    const quorin::test::TempDir folder;
    const std::string path = (folder.path() / "rows.ppm").string();
    {
        // The inner block ends the stream's life, so its bytes have reached the file before Load
        // opens it. Binary mode keeps the pixel bytes from being altered as line ends.
        std::ofstream file(path, std::ios::binary);
        // The PPM header gives one column, two rows and a greatest value of 255. The raw bytes
        // follow right after its last line end.
        file << "P6\n1 2\n255\n";
        const unsigned char rows[] = {255, 0, 0, 0, 0, 255}; // top red, bottom blue
        file.write(reinterpret_cast<const char*>(rows), sizeof rows);
    }
    RED::IImage2D* image = makeImage();
    // The fourth argument decides the row order. With true the file's last row, the blue one,
    // comes first in memory; with false, as in the second load, the rows stay as they are in the
    // file.
    ASSERT_EQ(RED::ImageTools::Load(image, path.c_str(), RED::FMT_RGB, true, true, RED::TGT_TEX_2D, state()),
              RED_OK);
    const unsigned char* p = image->GetLocalPixels();
    EXPECT_EQ(std::vector<unsigned char>(p, p + 6), (std::vector<unsigned char>{0, 0, 255, 255, 0, 0}));
    ASSERT_EQ(RED::ImageTools::Load(image, path.c_str(), RED::FMT_RGB, false, true, RED::TGT_TEX_2D, state()),
              RED_OK);
    // The pointer is fetched again because the second load put new pixels into the same image, and
    // the earlier pointer need not hold any longer.
    p = image->GetLocalPixels();
    EXPECT_EQ(std::vector<unsigned char>(p, p + 6), (std::vector<unsigned char>{255, 0, 0, 0, 0, 255}));
}

TEST_F(Images, MissingOrUnknownFilesAreReported) {
    const quorin::test::TempDir folder;
    RED::IImage2D* image = makeImage();
    const std::string missing = (folder.path() / "missing.png").string();
    EXPECT_EQ(
        RED::ImageTools::Load(image, missing.c_str(), RED::FMT_RGB, true, true, RED::TGT_TEX_2D, state()),
        RED_FILE_NOT_FOUND);
    // The image gets a pixel before the two saves, so that their failures come from the path and
    // not from an image with nothing to save.
    const unsigned char rgb[] = {1, 2, 3};
    ASSERT_EQ(image->SetLocalPixels(rgb, RED::FMT_RGB, 1, 1, state()), RED_OK);
    const std::string unknown = (folder.path() / "image.xyz").string();
    EXPECT_EQ(RED::ImageTools::Save(image, true, unknown.c_str(), true, false, 1.0f), RED_UNSUPPORTED_FORMAT);
    // The extension is a known one here, so the format check passes and what fails is opening a
    // file in folders that do not exist.
    const std::string unwritable = (folder.path() / "no" / "such" / "folder.png").string();
    EXPECT_EQ(RED::ImageTools::Save(image, true, unwritable.c_str(), true, false, 1.0f),
              RED_FILE_WRITE_ERROR);
}

// A file whose data ends before its last pixel is refused, whatever the decoder makes of it: a
// BMP or an HDR environment cut short decodes black or stale rows without a word.
TEST_F(Images, FilesCutShortAreRefusedAndTheirWholeSelvesLoad) {
    const quorin::test::TempDir folder;
    const int side = 64;
    std::vector<unsigned char> pixels(std::size_t(side) * side * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<unsigned char>((i * 37 + 11) % 256);
    }
    RED::IImage2D* image = makeImage();
    ASSERT_EQ(image->SetLocalPixels(pixels.data(), RED::FMT_RGB, side, side, state()), RED_OK);
    for (const char* extension : {"png", "bmp", "hdr"}) {
        SCOPED_TRACE(extension);
        const std::string whole = (folder.path() / (std::string("whole.") + extension)).string();
        ASSERT_EQ(RED::ImageTools::Save(image, true, whole.c_str(), true, false, 1.0f), RED_OK);
        RED::IImage2D* loaded = makeImage();
        // The whole file has to load first. Otherwise the refusal of its half could come from the
        // format or the path rather than from the cut.
        EXPECT_EQ(
            RED::ImageTools::Load(loaded, whole.c_str(), RED::FMT_RGB, true, true, RED::TGT_TEX_2D, state()),
            RED_OK);
        std::ifstream in(whole, std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being read as the
        // declaration of a function.
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The header stands at the front of the file and outlives the cut. The half therefore
        // still declares 64 x 64 pixels, and it is the data behind the header that falls short.
        bytes.resize(bytes.size() / 2);
        const std::string cut = (folder.path() / (std::string("cut.") + extension)).string();
        // The stream is a temporary that closes at the end of the statement, so the cut file is
        // complete on disk when Load reads it.
        std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        EXPECT_EQ(
            RED::ImageTools::Load(loaded, cut.c_str(), RED::FMT_RGB, true, true, RED::TGT_TEX_2D, state()),
            RED_FILE_DATA_ERROR);
    }
}

// Decoding such a file first would take seconds and gigabytes before it failed.
TEST_F(Images, FilesBeyondTheImageBudgetAreRefusedFromTheirHeaderAtOnce) {
    const quorin::test::TempDir folder;
    RED::IImage2D* image = makeImage();
    // 11585 x 11585 is 134,212,225 pixels. Three floats a pixel would take about 1.6 GB and four
    // about 2.1 GB, while the files written here are tiny.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        RED::FORMAT format;
    } cases[] = {
        {"sky.hdr", quorin::test::hdrHeaderDeclaring(11585, 11585), RED::FMT_FLOAT_RGB},
        {"deep.png", quorin::test::pngHeaderDeclaring(11585, 11585, 16, 6), RED::FMT_RGBA},
        {"wide.png", quorin::test::pngHeaderDeclaring(11585, 11585), RED::FMT_FLOAT_RGBA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder.path() / c.name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        // At once: in processor time, which a loaded machine does not stretch.
        const double start = quorin::test::threadCpuSeconds();
        // The code expected is the allocation failure and not the data error that files cut short
        // give, so the declared size has to be judged before the pixel data is looked for.
        EXPECT_EQ(RED::ImageTools::Load(image, path.c_str(), c.format, true, true, RED::TGT_TEX_2D, state()),
                  RED_ALLOC_FAILURE);
        EXPECT_LT(quorin::test::threadCpuSeconds() - start, 1.0);
    }
}

TEST_F(Images, ConvertingFormatsKeepsColours) {
    // The values cover the edges of the conversion to bytes: 0.5 x 255 = 127.5 rounds up to 128,
    // 0.75 x 255 = 191.25 rounds to 191, 2 is held at 255 and -1 at 0.
    const float source[] = {0.0f, 0.5f, 1.0f, 0.25f, 2.0f, -1.0f, 0.75f, 1.0f};
    RED::IImage2D* from = makeImage();
    ASSERT_EQ(from->SetLocalPixels(source, RED::FMT_FLOAT_RGBA, 2, 1, state()), RED_OK);
    RED::IImage2D* to = makeImage();
    ASSERT_EQ(RED::ImageTools::ConvertFormat(to, from, true, RED::FMT_RGB), RED_OK);
    ASSERT_EQ(to->GetLocalFormat(), RED::FMT_RGB);
    const unsigned char* p = to->GetLocalPixels();
    // Rounded, clamped to [0, 1], alpha dropped.
    EXPECT_EQ(std::vector<unsigned char>(p, p + 6), (std::vector<unsigned char>{0, 128, 255, 255, 0, 191}));
    // The way back writes into the first image and replaces its floats. The bytes carry no alpha,
    // so it is filled with 255, and the 0.25 of the first pixel does not return.
    ASSERT_EQ(RED::ImageTools::ConvertFormat(from, to, true, RED::FMT_RGBA), RED_OK);
    p = from->GetLocalPixels();
    EXPECT_EQ(std::vector<unsigned char>(p, p + 8),
              (std::vector<unsigned char>{0, 128, 255, 255, 255, 0, 191, 255}));
}

// The render engine's image read: the framebuffer image read back and converted to three bytes.
TEST_F(Images, RenderImagesReadBackAsDrawn) {
    const Picture picture = makePicture(4, 2, RED::Color{1.0, 0.5, 0.0});
    ASSERT_EQ(window().FrameDrawing(state()), RED_OK);
    unsigned int name = 0;
    ASSERT_EQ(picture.image->GetOpenGLInfo(name), RED_OK);
    // OpenGL keeps the name 0 for no object of the caller's, so another value shows that the image
    // really has one on the graphics side.
    EXPECT_NE(name, 0u);
    // The frame was drawn into the graphics memory. This call brings it into the image's local
    // pixels, which the conversion then reads, so it has to come between the two.
    ASSERT_EQ(picture.image->GetPixels(0xFFFFFFFF), RED_OK);
    RED::IImage2D* copy = makeImage();
    ASSERT_EQ(RED::ImageTools::ConvertFormat(copy, picture.image, true, RED::FMT_RGB), RED_OK);
    ASSERT_EQ(copy->GetLocalWidth(), 4);
    const unsigned char* p = copy->GetLocalPixels();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(p[i * 3], 255);
        EXPECT_EQ(p[i * 3 + 1], 128);
        EXPECT_EQ(p[i * 3 + 2], 0);
    }
}

// A spherical map whose upper half is white and lower half black lights the +Z face and leaves
// the -Z face dark.
TEST_F(Images, EnvironmentMapsFollowTheSphericalLayout) {
    const int width = 64;
    const int height = 32;
    std::vector<float> source(std::size_t(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        const float value = row >= height / 2 ? 1.0f : 0.0f; // bottom row first: upper half white
        for (int column = 0; column < width; ++column) {
            float* p = &source[(std::size_t(row) * width + column) * 3];
            p[0] = p[1] = p[2] = value;
        }
    }
    RED::Object* object = nullptr;
    ASSERT_EQ(resources().CreateImageCube(object, state()), RED_OK);
    auto* cube = object->As<RED::IImageCube>();
    ASSERT_EQ(cube->CreateEnvironmentMap(RED::FMT_FLOAT_RGBA, RED::ENV_SPHERICAL, 8, source.data(), width,
                                         height, RED::FMT_FLOAT_RGB, RED::WM_CLAMP_TO_BORDER,
                                         RED::WM_CLAMP_TO_BORDER, RED::Color::BLACK, RED::Matrix::IDENTITY,
                                         RED::Matrix::IDENTITY, state()),
              RED_OK);
    const auto value = [&](int face, int x, int y) {
        const auto* p = reinterpret_cast<const float*>(cube->GetLocalPixels(face));
        // The faces are 8 x 8 texels of four floats, and the first float stands for the grey
        // value. Texel (4, 4) begins at float (4 x 8 + 4) x 4 = 144.
        return p[(y * 8 + x) * 4];
    };
    EXPECT_FLOAT_EQ(value(4, 4, 4), 1.0f); // +Z: up
    EXPECT_FLOAT_EQ(value(5, 4, 4), 0.0f); // -Z: down
    // The faces follow OpenGL's cube layout: on the +X face, z grows towards column 0.
    EXPECT_FLOAT_EQ(value(0, 0, 4), 1.0f);
    // Texel centres on a face run from -0.875 to 0.875. On +X, column 0 looks towards z = 0.875,
    // the white half, and column 7 towards z = -0.875, the black half; a mirrored face would swap
    // the two.
    EXPECT_FLOAT_EQ(value(0, 7, 4), 0.0f);
    ASSERT_EQ(resources().DeleteImage(object, state()), RED_OK);
}

// The sky of one environment is made into a cube once: every image and panorama face made from
// it shares the same faces, until the sun moves; a cube deleted leaves the others whole.
TEST_F(Images, EnvironmentCubesOfOneSkyAreSharedUntilTheSkyChanges) {
    auto* sky = make<RED::ISkyLightShape>(RED::CID_LightShape);
    // Makes a cube from the sky with its sun in the given direction and hands it to the caller,
    // who deletes it. The checks are EXPECT ones because ASSERT returns without a value, which a
    // lambda returning a cube does not allow.
    const auto cubeOf = [&](const RED::Vector3& sun) {
        EXPECT_EQ(sky->SetPhysicalModel(1.0, 1.8, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, sun, 1.0, 1.0, -sun, 1.0,
                                        1.0, 0.0, 0.7, state()),
                  RED_OK);
        RED::Object* texture = nullptr;
        EXPECT_EQ(sky->CreatePhysicalSkyTexture(texture, false, 64, false, true, false, state()), RED_OK);
        auto* image = texture->As<RED::IImage2D>();
        RED::Object* cube = nullptr;
        EXPECT_EQ(resources().CreateImageCube(cube, state()), RED_OK);
        EXPECT_EQ(cube->As<RED::IImageCube>()->CreateEnvironmentMap(
                      RED::FMT_FLOAT_RGBA, RED::ENV_SPHERICAL, 16, image->GetLocalPixels(), image->GetLocalWidth(),
                      image->GetLocalHeight(), image->GetLocalFormat(), RED::WM_CLAMP_TO_BORDER,
                      RED::WM_CLAMP_TO_BORDER, RED::Color::BLACK, RED::Matrix::IDENTITY, RED::Matrix::IDENTITY,
                      state()),
                  RED_OK);
        // The texture goes before the cube is used, so the cube's faces cannot lean on its pixels.
        // Two calls also make two textures, so faces are shared although the source image is a new
        // one.
        EXPECT_EQ(resources().DeleteImage(texture, state()), RED_OK);
        return cube;
    };
    const auto faces = [](RED::Object* cube) {
        const auto* p = reinterpret_cast<const float*>(cube->As<RED::IImageCube>()->GetLocalPixels(4));
        // A copy of the 16 x 16 texels of the +Z face, four floats each, so it can still be
        // compared after the cube it came from is deleted.
        return std::vector<float>(p, p + 16 * 16 * 4);
    };
    RED::Object* first = cubeOf({0.0, 0.6, 0.8});
    RED::Object* second = cubeOf({0.0, 0.6, 0.8});
    // Equal addresses show that the faces are held once. Comparing their contents would pass for
    // two separate copies as well.
    EXPECT_EQ(first->As<RED::IImageCube>()->GetLocalPixels(4), second->As<RED::IImageCube>()->GetLocalPixels(4));
    const std::vector<float> noon = faces(first);
    RED::Object* evening = cubeOf({0.8, 0.0, 0.6});
    EXPECT_NE(evening->As<RED::IImageCube>()->GetLocalPixels(4), first->As<RED::IImageCube>()->GetLocalPixels(4));
    EXPECT_NE(faces(evening), noon);
    ASSERT_EQ(resources().DeleteImage(first, state()), RED_OK);
    // Compared with the copy taken earlier, since the first cube is gone: its deletion must not
    // free or change the faces the second one still uses.
    EXPECT_EQ(faces(second), noon);
    ASSERT_EQ(resources().DeleteImage(second, state()), RED_OK);
    ASSERT_EQ(resources().DeleteImage(evening, state()), RED_OK);
}

TEST_F(Images, PhysicalSkyTextureIsBlueAboveAndHoldsTheSun) {
    auto* sky = make<RED::ISkyLightShape>(RED::CID_LightShape);
    const RED::Vector3 sun{0.0, 0.6, 0.8};
    ASSERT_EQ(sky->SetPhysicalModel(1.0, 1.8, 1.0, 7, RED::Color{0.5}, 0.7, -0.7, sun, 1.0, 1.0, -sun, 1.0,
                                    1.0, 0.0, 0.7, state()),
              RED_OK);
    RED::Object* texture = nullptr;
    ASSERT_EQ(sky->CreatePhysicalSkyTexture(texture, true, 128, false, true, false, state()), RED_OK);
    auto* image = texture->As<RED::IImage2D>();
    ASSERT_EQ(image->GetLocalWidth(), 128);
    // The map spans 360 degrees across and 180 from bottom to top, so it is half as high as it is
    // wide.
    ASSERT_EQ(image->GetLocalHeight(), 64);
    ASSERT_EQ(image->GetLocalFormat(), RED::FMT_FLOAT_RGB);
    const auto* p = reinterpret_cast<const float*>(image->GetLocalPixels());
    const auto at = [&](int column, int row) {
        return p + (std::size_t(row) * 128 + column) * 3;
    };
    // Away from the sun, high in the sky: blue dominates.
    const float* zenithSide = at(96, 60);
    EXPECT_GT(zenithSide[2], zenithSide[0]);
    // The brightest pixel is the sun's: azimuth 90 degrees, 37 degrees from the zenith.
    std::size_t brightest = 0;
    for (std::size_t i = 0; i < std::size_t(128) * 64; ++i) {
        if (p[i * 3 + 1] > p[brightest * 3 + 1]) {
            brightest = i;
        }
    }
    // Column 32 of 128 is a quarter turn, the 90 degrees of a sun direction with x = 0 and y above
    // 0.
    EXPECT_EQ(int(brightest % 128), 32);
    // The rows count up from the nadir. acos(0.8) is 0.6435, or 0.2048 of a half turn, so the sun
    // is at 0.7952 x 64 = 50.9, cut to row 50; a row either way is allowed.
    EXPECT_NEAR(int(brightest / 128), int((1.0 - std::acos(0.8) / 3.14159265) * 64), 1);
    ASSERT_EQ(resources().DeleteImage(texture, state()), RED_OK);
}

} // namespace
} // namespace kittest
