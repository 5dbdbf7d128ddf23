/*
 * Runs real image files through the texture importer and checks the resulting asset, the journal
 * and the success flag together. Fixtures are written to a temporary folder, importFile runs all
 * import steps on the calling thread, and hasEntry searches the journal afterwards. One table
 * lists readable formats with the pixel format they must be stored in, another lists bad files
 * with the journal code and message they must leave. Further tests cover pixel fidelity, naming,
 * cut files and the size budget, which is also tested on its own and through the decoder.
 */
#include "support/ImageFixtures.h"
#include "support/CpuTime.h"
#include "support/TempDir.h"

#include "asset/AssetImporter.h"
#include "asset/ImageCodec.h"
#include "asset/ImportCodes.h"
#include "asset/asset/TextureAsset.h"
#include "io/Thumbnail.h"

#include "foundation/util/ImageBudget.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace quorin;
using namespace quorin::dawn;
using namespace quorin::test;

// Holds on to the importer as well as the texture, so that a test can read the journal and the log
// level after the run. The texture stays null if the import left no asset or its first asset is of
// another kind.
struct ImportResult {
    bool succeeded = false;
    std::shared_ptr<AssetImporter> importer;
    std::shared_ptr<TextureAsset> texture;
};

ImportResult importFile(const std::filesystem::path& path) {
    ImporterDescriptor descriptor(path, foundation::Uid::generate(), {});
    // Set by hand so that files such as notes.xyz are also handed over as textures, whatever their
    // extension.
    descriptor.type = ImporterType::Texture;
    ImportResult result;
    result.importer = createImporter(nullptr, descriptor);
    result.succeeded = result.importer->runAllSteps();
    // A failed import leaves the asset list empty, and calling front() on it would be undefined.
    if (!result.importer->assets().empty()) {
        result.texture = std::dynamic_pointer_cast<TextureAsset>(result.importer->assets().front());
    }
    return result;
}

// Level and code must match exactly, while the text may appear anywhere in the message. An empty
// text is found in every message, so it turns the search into one for level and code alone.
bool hasEntry(const AssetImporter& importer, LogLevel level, std::uint32_t code, const std::string& text) {
    const auto& entries = importer.journal().entries();
    return std::any_of(entries.begin(), entries.end(), [&](const JournalEntry& entry) {
        return entry.level == level && entry.code == code && entry.message.find(text) != std::string::npos;
    });
}

// One readable file: how to write it, under which name, and the pixel format the texture must end
// up with. The writer reports whether the file was saved.
struct FormatCase {
    const char* name;
    const char* file;
    std::function<bool(const std::filesystem::path&)> write;
    TextureFormat stored;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << c.name;
}

// Colour sources end as BGR24, including palette, 16-bit and float images; an opaque 32-bit image
// loses its alpha, and just the transparent one keeps BGRA32. One-bit and grey images become R8.
// Odd widths are deliberate test values in effect: 5 pixels of 3 bytes make 15 bytes, which is no
// multiple of four, and 9 one-bit pixels spill into a second byte. All files share the stem "a",
// which the test expects as the asset name.
const FormatCase kFormats[] = {
    {"Png24", "a.png", [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 24), FIF_PNG, p); },
     TextureFormat::BGR24},
    {"Png32Opaque", "a.png", [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 32), FIF_PNG, p); },
     TextureFormat::BGR24},
    {"Png32Transparent", "a.png",
     [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 32, true), FIF_PNG, p); },
     TextureFormat::BGRA32},
    {"Jpeg", "a.jpg", [](const auto& p) { return saveBitmap(patternBitmap(16, 8, 24), FIF_JPEG, p); },
     TextureFormat::BGR24},
    {"Tiff", "a.tif", [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 24), FIF_TIFF, p); },
     TextureFormat::BGR24},
    {"Bmp", "a.bmp", [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 24), FIF_BMP, p); },
     TextureFormat::BGR24},
    {"Tga", "a.tga", [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 24), FIF_TARGA, p); },
     TextureFormat::BGR24},
    {"Hdr", "a.hdr", [](const auto& p) { return saveBitmap(floatBitmap(5, 3), FIF_HDR, p); },
     TextureFormat::BGR24},
    {"Exr", "a.exr", [](const auto& p) { return saveBitmap(floatBitmap(5, 3), FIF_EXR, p); },
     TextureFormat::BGR24},
    {"OneBitBlackAndWhite", "a.bmp",
     [](const auto& p) { return saveBitmap(patternBitmap(9, 3, 1), FIF_BMP, p); }, TextureFormat::R8},
    {"Grey8", "a.png", [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 8), FIF_PNG, p); },
     TextureFormat::R8},
    {"Palette8", "a.png", [](const auto& p) { return saveBitmap(paletteBitmap(5, 3), FIF_PNG, p); },
     TextureFormat::BGR24},
    {"Rgb565", "a.bmp", [](const auto& p) { return saveBitmap(patternBitmap(5, 3, 16), FIF_BMP, p); },
     TextureFormat::BGR24},
};

class TextureImport : public ::testing::TestWithParam<FormatCase> {
protected:
    // GoogleTest builds a new fixture object per test, so cases that share a file name such as
    // a.png do not write into one folder.
    TempDir m_dir;
};

// Every readable image becomes one texture whose PNG data decodes to exactly the rows its size
// and stored format describe, with a thumbnail.
TEST_P(TextureImport, StoresTheImageInTheFormatItsDataDecodesTo) {
    const FormatCase& c = GetParam();
    const std::filesystem::path path = m_dir.path() / c.file;
    // Fatal, because an import of a file that was not written would fail for a reason unrelated to
    // the format.
    ASSERT_TRUE(c.write(path)) << "fixture not written";

    const ImportResult result = importFile(path);
    ASSERT_TRUE(result.succeeded);
    ASSERT_EQ(result.importer->assets().size(), 1u);
    ASSERT_NE(result.texture, nullptr);
    const TextureAsset& texture = *result.texture;
    EXPECT_EQ(texture.format(), c.stored);
    EXPECT_EQ(texture.descriptor().name, "a");
    EXPECT_EQ(texture.descriptor().state, AssetState::None);
    EXPECT_FALSE(texture.descriptor().isPrivate);
    // The stored data is PNG whatever the source format was, so it must open with the eight
    // signature bytes.
    const std::vector<std::uint8_t> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // std::equal reads eight bytes from the data without knowing where it ends, so the length is
    // settled first.
    ASSERT_GE(texture.data().size(), pngSignature.size());
    EXPECT_TRUE(std::equal(pngSignature.begin(), pngSignature.end(), texture.data().begin()));

    const auto rows = utils::decodeImage(texture.data(), texture.size(), texture.format());
    // Rows are packed without padding: 5 x 3 pixels take 45 bytes as BGR24, 60 as BGRA32 and 15 as
    // R8. Widening the first factor keeps the product in std::size_t.
    EXPECT_EQ(rows.size(), std::size_t{texture.width()} * texture.height() * utils::bpp(texture.format()));
    EXPECT_TRUE(texture.thumbnail().isValid());
    EXPECT_TRUE(hasEntry(*result.importer, LogLevel::Info, 0, "Import begin : "));
    // The empty text matches any message, so this rules out every warning with code 0.
    EXPECT_FALSE(hasEntry(*result.importer, LogLevel::Warning, 0, "")) << "a sound file warns of nothing";
}

INSTANTIATE_TEST_SUITE_P(Formats, TextureImport, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextureImporter, KeepsThePixelsOfATrueColourImage) {
    TempDir dir;
    const std::filesystem::path path = dir.path() / "photo.bmp";
    const BitmapPtr image = patternBitmap(7, 4, 24);
    ASSERT_TRUE(saveBitmap(image, FIF_BMP, path));

    const ImportResult result = importFile(path);
    ASSERT_TRUE(result.succeeded);
    EXPECT_EQ(result.texture->size(), glm::uvec2(7, 4));
    EXPECT_EQ(result.texture->info(), (AssetInfo{{"size_x", "7"}, {"size_y", "4"}, {"format", "BGR"}}));
    const auto rows = utils::decodeImage(result.texture->data(), {7, 4}, TextureFormat::BGR24);
    for (int y = 0; y < 4; ++y) {
        const BYTE* line = FreeImage_GetScanLine(image.get(), y);
        EXPECT_TRUE(std::equal(line, line + 21, rows.begin() + y * 21)) << "row " << y;
    }
    // The thumbnail is the image thumbnail of the raw rows.
    EXPECT_EQ(result.texture->thumbnail(), makeImageThumbnail({7, 4}, TextureFormat::BGR24, rows, 0.0));
}

TEST(TextureImporter, NamesTheTextureAfterTheStemAndKeysItsPath) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "one");
    std::filesystem::create_directories(dir.path() / "two");
    // Equal file names in two folders, with a second dot in the name: the stem drops the last
    // extension alone and leaves "wall.tex".
    ASSERT_TRUE(saveBitmap(patternBitmap(2, 2, 24), FIF_PNG, dir.path() / "one" / "wall.tex.png"));
    ASSERT_TRUE(saveBitmap(patternBitmap(2, 2, 24), FIF_PNG, dir.path() / "two" / "wall.tex.png"));

    const ImportResult first = importFile(dir.path() / "one" / "wall.tex.png");
    const ImportResult second = importFile(dir.path() / "two" / "wall.tex.png");
    ASSERT_TRUE(first.succeeded && second.succeeded);
    EXPECT_EQ(first.texture->descriptor().name, "wall.tex");
    EXPECT_EQ(second.texture->descriptor().name, "wall.tex");
    // The whole Uri and the ref tell the two textures apart, while the fragment is the same for
    // both.
    EXPECT_NE(first.texture->descriptor().uri, second.texture->descriptor().uri);
    EXPECT_EQ(first.texture->descriptor().uri.fragment(), second.texture->descriptor().uri.fragment());
    EXPECT_NE(first.texture->descriptor().ref, second.texture->descriptor().ref);
}

struct FailureCase {
    const char* name;
    const char* file;
    // Receives the test's folder, so a builder that needs a real file first can write it there;
    // the others ignore the argument.
    std::function<std::vector<std::uint8_t>(const std::filesystem::path&)> bytes;
    std::uint32_t code;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<std::uint8_t> truncatedPng(const std::filesystem::path& folder) {
    const auto whole = folder / "whole.png";
    saveBitmap(patternBitmap(64, 64, 24), FIF_PNG, whole);
    std::vector<std::uint8_t> bytes = readFile(whole);
    // Half the file still holds the signature and the header, so the image is recognised and its
    // size is known before the pixel data runs out.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// A file not recognised as an image gets code 12, while one that merely carries an image extension
// gets as far as loading and gets code 5. The budget cases consist of headers that declare a size:
// 11585 x 11585 is 134,212,225 pixels, which makes about 1.07e9 bytes at 8 per pixel and 1.61e9 at
// 12. Messages given here may be just the beginning, since hasEntry looks for a part of the text.
const FailureCase kFailures[] = {
    {"NotAnImage", "notes.xyz",
     [](const auto&) {
         return std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'};
     },
     12, "Unsupported texture format: "},
    {"GarbageWithAnImageName", "fake.png",
     [](const auto&) { return std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}; }, 5,
     "Failed to load : "},
    {"TruncatedPng", "cut.png", truncatedPng, kImageCutShortCode,
     "The image's data ends before its last pixel"},
    {"AbsurdDimensions", "huge.png", [](const auto&) { return pngHeaderDeclaring(100000, 100000); },
     kImageTooLargeCode, "Image too large"},
    // Fewer pixels than the side limit allows, but 16-bit RGBA: a gigabyte once decoded.
    {"SixteenBitPngBeyondTheBudget", "deep.png",
     [](const auto&) { return pngHeaderDeclaring(11585, 11585, 16, 6); }, kImageTooLargeCode,
     "Image too large (11585 x 11585 pixels of 8 bytes)"},
    // Three floats per pixel: 1.5 gigabytes once decoded.
    {"HdrBeyondTheBudget", "sky.hdr", [](const auto&) { return hdrHeaderDeclaring(11585, 11585); },
     kImageTooLargeCode, "Image too large (11585 x 11585 pixels of 12 bytes)"},
    {"EmptyFile", "empty.png", [](const auto&) { return std::vector<std::uint8_t>{}; }, 5,
     "Failed to load : "},
};

class TextureImportFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    TempDir m_dir;
};

TEST_P(TextureImportFailure, FailsWithAJournalEntryAndNoAsset) {
    const FailureCase& c = GetParam();
    const std::filesystem::path path = m_dir.path() / c.file;
    // The builder and the import share one folder, so a scratch file made by the builder needs a
    // name other than the case's own.
    writeFile(path, c.bytes(m_dir.path()));

    const ImportResult result = importFile(path);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.importer->assets().empty());
    EXPECT_TRUE(hasEntry(*result.importer, LogLevel::Critical, c.code, c.message));
    // The logger keeps the worst level as a plain integer, hence the cast.
    EXPECT_EQ(result.importer->logger().worstLevel(), static_cast<std::int32_t>(LogLevel::Critical));
}

INSTANTIATE_TEST_SUITE_P(BadFiles, TextureImportFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// The image library decodes what is there and greys the rest: the user must learn of it.
TEST(TextureImporter, AJpegCutShortImportsWithAWarningInTheJournal) {
    TempDir dir;
    const std::filesystem::path whole = dir.path() / "whole.jpg";
    ASSERT_TRUE(saveBitmap(patternBitmap(64, 64, 24), FIF_JPEG, whole));
    std::vector<std::uint8_t> bytes = readFile(whole);
    bytes.resize(bytes.size() / 2);
    const std::filesystem::path cut = dir.path() / "cut.jpg";
    writeFile(cut, bytes);

    const ImportResult result = importFile(cut);
    // Both outcomes are accepted, but neither may be silent: a texture must come with the
    // decoder's warning, and a refusal with a critical entry and no asset.
    if (result.succeeded) {
        EXPECT_TRUE(hasEntry(*result.importer, LogLevel::Warning, 0, "Premature end of JPEG file"));
        // The comparison relies on the numbers of LogLevel rising with severity.
        EXPECT_GE(result.importer->logger().worstLevel(), static_cast<std::int32_t>(LogLevel::Warning));
    } else {
        EXPECT_TRUE(result.importer->assets().empty());
        EXPECT_EQ(result.importer->logger().worstLevel(), static_cast<std::int32_t>(LogLevel::Critical));
    }
}

// An image whose data ends before its last pixel is refused with that reason, whatever its
// decoder makes of it: the PNG decoder fails, the JPEG one fills the rest with grey and warns,
// the BMP and TGA ones fill it with black and say nothing.
TEST(TextureImporter, AnImageCutShortIsRefusedSayingItsDataEndsEarlyInEveryFormat) {
    const auto saved = [](FREE_IMAGE_FORMAT format) {
        // The format is captured by value because the inner function runs long after the call that
        // made it has returned.
        return [format](const std::filesystem::path& folder) {
            const std::filesystem::path whole = folder / "whole";
            // ASSERT_TRUE cannot be used here: it returns without a value, and this function has
            // to return the bytes.
            EXPECT_TRUE(saveBitmap(patternBitmap(512, 512, 24), format, whole));
            return readFile(whole);
        };
    };
    const struct {
        const char* name;
        const char* file;
        std::function<std::vector<std::uint8_t>(const std::filesystem::path&)> whole;
    } cases[] = {
        {"a PNG of 512 x 512 pixels", "cut.png",
         [](const auto&) {
             return pngOfStoredPixels(512, 512);
         }},
        {"a JPEG", "cut.jpg", saved(FIF_JPEG)},
        {"a BMP", "cut.bmp", saved(FIF_BMP)},
        {"a TGA", "cut.tga", saved(FIF_TARGA)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::uint8_t> bytes = c.whole(dir.path());
        // Makes certain that cutting at 3000 bytes drops more than half the file. A fixture that
        // compressed too well would stop here instead of passing as a cut one.
        ASSERT_GT(bytes.size(), 6000u);
        const std::filesystem::path whole = dir.path() / (std::string("whole-") + c.file);
        writeFile(whole, bytes);
        // Importing the uncut bytes first shows that the failure below comes from the cut and not
        // from the fixture.
        EXPECT_TRUE(importFile(whole).succeeded) << "the whole file imports";

        // The start of the file survives, but little of the image does: a row of 512 BGR pixels
        // takes 1536 bytes, so the BMP keeps less than two rows of 512.
        bytes.resize(3000);
        const std::filesystem::path cut = dir.path() / c.file;
        writeFile(cut, bytes);
        const ImportResult result = importFile(cut);
        EXPECT_FALSE(result.succeeded);
        EXPECT_TRUE(result.importer->assets().empty());
        EXPECT_TRUE(hasEntry(*result.importer, LogLevel::Critical, kImageCutShortCode,
                             "The image's data ends before its last pixel"));
    }
}

// Decoding such a file first would take seconds and gigabytes before it failed: seconds of the
// processor's time, which a loaded machine does not stretch as it does wall time.
TEST(TextureImporter, ImagesBeyondTheBudgetAreRefusedFromTheirHeaderAtOnce) {
    TempDir dir;
    const std::filesystem::path png = dir.path() / "deep.png";
    const std::filesystem::path hdr = dir.path() / "sky.hdr";
    writeFile(png, pngHeaderDeclaring(11585, 11585, 16, 6));
    writeFile(hdr, hdrHeaderDeclaring(11585, 11585));

    // The clock counts this thread's processor time, so the measurement holds as long as the
    // import steps run on the calling thread.
    const double start = threadCpuSeconds();
    EXPECT_FALSE(importFile(png).succeeded);
    EXPECT_FALSE(importFile(hdr).succeeded);
    EXPECT_LT(threadCpuSeconds() - start, 1.0);
}

TEST(ImageCodecBudget, DecodingRefusesAnImageBeyondTheBudgetFromItsHeader) {
    const std::vector<std::uint8_t> png = pngHeaderDeclaring(11585, 11585, 16, 6);
    const std::vector<std::uint8_t> hdr = hdrHeaderDeclaring(11585, 11585);
    const double start = threadCpuSeconds();
    // The size passed in is a tiny 1 x 1, so the refusal has to come from the size in the image's
    // own header.
    EXPECT_TRUE(utils::decodeImage(png, {1, 1}, TextureFormat::BGR24).empty());
    EXPECT_TRUE(utils::decodeImage(hdr, {1, 1}, TextureFormat::BGR24).empty());
    EXPECT_LT(threadCpuSeconds() - start, 1.0);
}

TEST(ImageBudget, CountsTheBytesOfTheDecodedFormat) {
    // 8192 * 4096 * 16 is 536,870,912 bytes, exactly 512 MiB, and still fits; one more row does
    // not. At 4 bytes per pixel 11585 x 11585 comes to 536,848,900, just below it.
    EXPECT_TRUE(foundation::fitsImageBudget(8192, 4096, 16)) << "a large float environment";
    EXPECT_FALSE(foundation::fitsImageBudget(8192, 4097, 16));
    EXPECT_TRUE(foundation::fitsImageBudget(11585, 11585, 4));
    EXPECT_FALSE(foundation::fitsImageBudget(11585, 11585, 8));
    // Only 32769 bytes, yet refused: the side length has a limit of its own, apart from the byte
    // count.
    EXPECT_FALSE(foundation::fitsImageBudget(32769, 1, 1));
    // Cut to 32 bits, this pixel size would become 0 and pass, so the value has to stay 64 bits
    // wide.
    EXPECT_FALSE(foundation::fitsImageBudget(1, 1, std::uint64_t{1} << 40));
    // One bit per pixel rounds up to a whole byte; 96 bits are three floats, or 12 bytes.
    EXPECT_EQ(foundation::bytesPerPixel(1), 1u);
    EXPECT_EQ(foundation::bytesPerPixel(96), 12u);
}

TEST(TextureImporter, AMissingFileFailsToLoad) {
    TempDir dir;
    // A path with no file behind it ends as an ordinary failed import, reported through the result
    // and not by an exception.
    const ImportResult result = importFile(dir.path() / "gone.png");
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.importer->assets().empty());
}

} // namespace
