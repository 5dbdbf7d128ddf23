/*
 * Pins the bytes of the metadata chunk and what reading them does to a metadata object. Tests
 * either save an object and compare the raw chunk, or build a chunk by hand from little-endian
 * words, put it into an in-memory storage and read it. The layout is class version, preview class
 * version, width, height, 64-bit pixel count, four bytes per pixel, format version. The last tests
 * go through project files on disk, where a bad file gives a null pointer instead of an exception.
 */
#include "document/MetadataImpl.h"

#include "storage/support/MemoryStorage.h"
#include "storage/support/ProjectFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;
using foundation::DataBuffer;

// Lowest byte first whatever the host's byte order: 0x40000000 becomes 0, 0, 0, 0x40. A 64-bit
// field is spelled as two of these, low half first.
DataBuffer le32(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

DataBuffer concat(std::initializer_list<DataBuffer> parts) {
    DataBuffer bytes;
    for (const DataBuffer& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

DataBuffer chunkOf(const test::MemoryStorage& storage) {
    return storage.loadChunk(MetadataImpl::chunkName, Storage::defaultTable).value();
}

void putChunk(test::MemoryStorage& storage, const DataBuffer& bytes) {
    storage.writeCopy(MetadataImpl::chunkName, bytes, Storage::Options{}, Storage::defaultTable);
}

TEST(Metadata, EmptyPreviewIsWrittenAsTwentyEightBytes) {
    test::MemoryStorage storage;
    MetadataImpl().save(storage);

    // 4 + 4 + 16 + 4 = 28 bytes. The sixteen zeros are width, height and the 64-bit pixel count of
    // an empty preview, which is written out in full and not left out.
    const DataBuffer expected = concat({le32(1), le32(1), DataBuffer(16, 0), le32(2)});
    EXPECT_EQ(chunkOf(storage), expected);

    MetadataImpl back;
    ASSERT_TRUE(back.read(storage));
    EXPECT_FALSE(back.hasThumbnail());
    EXPECT_EQ(back.version(), 2);
}

TEST(Metadata, PreviewPixelsAreWrittenAsRgbaBytesAndReadBack) {
    MetadataImpl metadata;
    metadata.setThumbnail(ThumbnailImpl(2, 1, {Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 0}}));
    test::MemoryStorage storage;
    metadata.save(storage);

    const DataBuffer pixels{0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0};
    // The words 2, 1, 2, 0 before the pixels are width, height and the two halves of the pixel
    // count. Alpha comes last in a pixel and is stored as it is, even when it is 0.
    const DataBuffer expected = concat({le32(1), le32(1), le32(2), le32(1), le32(2), le32(0), pixels, le32(2)});
    EXPECT_EQ(chunkOf(storage), expected);

    MetadataImpl back;
    ASSERT_TRUE(back.read(storage));
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(back.thumbnail()), ThumbnailImpl(2, 1, {Rgba{255, 0, 0, 255}, Rgba{0, 0, 255, 0}}));
}

TEST(Metadata, LoadKeepsTheCurrentVersionWhatTheChunkSays) {
    test::MemoryStorage storage;
    putChunk(storage, concat({le32(1), le32(1), DataBuffer(16, 0), le32(1)}));

    MetadataImpl read;
    ASSERT_TRUE(read.read(storage));
    EXPECT_EQ(read.version(), 1);

    MetadataImpl loaded;
    // read() took the stored 1 above; load() reads the same chunk but leaves the object at version
    // 2, so that a later save writes 2.
    EXPECT_TRUE(loaded.load(storage));
    EXPECT_EQ(loaded.version(), 2);
    loaded.save(storage);
    // The format version starts at offset 4 + 4 + 16 = 24, lowest byte first, so 2 stands there
    // and the last byte is 0.
    EXPECT_EQ(chunkOf(storage).back(), 0);
    EXPECT_EQ(chunkOf(storage)[24], 2);
}

TEST(Metadata, MissingChunkOrOtherClassVersionChangesNothing) {
    MetadataImpl metadata;
    metadata.setThumbnail(ThumbnailImpl(1, 1, {Rgba{1, 2, 3, 4}}));
    const ThumbnailImpl before = static_cast<const ThumbnailImpl&>(metadata.thumbnail());

    test::MemoryStorage empty;
    EXPECT_FALSE(metadata.load(empty));
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(metadata.thumbnail()), before);
    EXPECT_EQ(metadata.version(), 2);

    test::MemoryStorage otherClass;
    // Class version 2 stops the read before anything is taken: neither the empty preview nor the
    // format version 7 reaches the object.
    putChunk(otherClass, concat({le32(2), le32(1), DataBuffer(16, 0), le32(7)}));
    EXPECT_FALSE(metadata.read(otherClass));
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(metadata.thumbnail()), before);
    EXPECT_EQ(metadata.version(), 2);
}

TEST(Metadata, PreviewOfAnotherClassVersionIsSkipped) {
    MetadataImpl metadata;
    metadata.setThumbnail(ThumbnailImpl(1, 1, {Rgba{1, 2, 3, 4}}));
    test::MemoryStorage storage;
    // The four bytes after the preview's class version are taken as the format version.
    putChunk(storage, concat({le32(1), le32(2), le32(5)}));

    ASSERT_TRUE(metadata.read(storage));
    EXPECT_EQ(metadata.version(), 5);
    // A preview of another class version leaves the held one in place, unlike a preview of the
    // known version with a wrong size, which empties it.
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(metadata.thumbnail()), ThumbnailImpl(1, 1, {Rgba{1, 2, 3, 4}}));
}

TEST(Metadata, DamagedChunksThrowWithoutHugeAllocations) {
    // The first chunk ends after the width, the second after one of two announced pixels, the last
    // before the format version. In the third, a high half of 0x40000000 makes the count 2^62;
    // times four bytes that is 2^64, which wraps to 0 in 64 bits, so a check on the product alone
    // would pass it.
    const std::vector<DataBuffer> damaged = {
        concat({le32(1), le32(1), le32(2)}),
        concat({le32(1), le32(1), le32(2), le32(1), le32(2), le32(0), DataBuffer(4, 9)}),
        // A pixel count of 2^62: refused before the pixel list is sized by it.
        concat({le32(1), le32(1), le32(1), le32(1), le32(0), le32(0x40000000), le32(2)}),
        concat({le32(1), le32(1), DataBuffer(16, 0)}),
    };
    for (const DataBuffer& bytes : damaged) {
        test::MemoryStorage storage;
        putChunk(storage, bytes);
        MetadataImpl metadata;
        EXPECT_ANY_THROW(static_cast<void>(metadata.read(storage))) << bytes.size();
    }
}

TEST(Metadata, SetThumbnailCopiesWidthTimesHeightPixels) {
    MetadataImpl metadata;
    metadata.setThumbnail(ThumbnailImpl(3, 2, std::vector<Rgba>(6, Rgba{9, 9, 9, 9})));
    EXPECT_TRUE(metadata.hasThumbnail());
    EXPECT_EQ(static_cast<const ThumbnailImpl&>(metadata.thumbnail()).pixels().size(), 6U);
    EXPECT_EQ(metadata.version(), 2);
}

TEST(Metadata, PresenceOfThePreviewFollowsSizeAndPixels) {
    // Width 0, height 4, four pixels: present. Width 0, height 0: never.
    EXPECT_TRUE(ThumbnailImpl(0, 4, std::vector<Rgba>(4)).isValid());
    EXPECT_FALSE(ThumbnailImpl(0, 0, std::vector<Rgba>(1)).isValid());

    test::MemoryStorage storage;
    putChunk(storage, concat({le32(1), le32(1), le32(0), le32(0), le32(1), le32(0), DataBuffer(4, 7), le32(2)}));
    MetadataImpl none;
    // The one pixel's four bytes must still be read past although both sides are 0, or the format
    // version would be looked for in them.
    ASSERT_TRUE(none.read(storage));
    EXPECT_FALSE(none.hasThumbnail());
}

// A stored preview is taken only when it is a picture: width times height pixels, both sides
// within the thumbnail limit. Any other is read past, so the format version behind it still
// counts, and the metadata has no preview, not the one it held before.
TEST(Metadata, APreviewIsAcceptedOnlyWhenItsSizeMatchesItsPixelsAndTheLimit) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t pixels;
        bool accepted;
    };
    // Acceptance needs width times height equal to the pixel count and both sides at most
    // kMaxThumbnailSide. 2 by 1 with 3 pixels has one too many, 2 by 2 with 1 lacks three, and 0
    // by 4 gives 0 and not 4, so it is refused from a chunk although isValid() takes such a
    // preview in memory.
    const Case cases[] = {
        {2, 2, 4, true},
        {kMaxThumbnailSide, 1, kMaxThumbnailSide, true},
        {2, 1, 3, false},
        {2, 2, 1, false},
        {0, 4, 4, false},
        {kMaxThumbnailSide + 1, 1, kMaxThumbnailSide + 1, false},
        {1, kMaxThumbnailSide + 1, kMaxThumbnailSide + 1, false},
        // Width times height wraps to 4 in 32 bits.
        {0x10000, 0x10000, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " +
                     std::to_string(c.pixels));
        test::MemoryStorage storage;
        putChunk(storage, concat({le32(1), le32(1), le32(c.width), le32(c.height), le32(c.pixels), le32(0),
                                  DataBuffer(std::size_t{4} * c.pixels, 7), le32(2)}));
        MetadataImpl metadata;
        metadata.setThumbnail(ThumbnailImpl(1, 1, {Rgba{1, 2, 3, 4}}));
        ASSERT_TRUE(metadata.read(storage));
        EXPECT_EQ(metadata.version(), 2);
        EXPECT_EQ(metadata.hasThumbnail(), c.accepted);
        const auto& preview = static_cast<const ThumbnailImpl&>(metadata.thumbnail());
        if (c.accepted) {
            EXPECT_EQ(preview,
                      ThumbnailImpl(c.width, c.height, std::vector<Rgba>(c.pixels, Rgba{7, 7, 7, 7})));
        } else {
            EXPECT_EQ(preview, ThumbnailImpl());
        }
    }
}

class MetadataFromFile : public ::testing::Test {
protected:
    test::TempDir m_folder;
};

TEST_F(MetadataFromFile, ReadsVersionAndPreviewOfAProjectFile) {
    const fs::path file = m_folder.path() / "newer.slnx";
    const DataBuffer chunk = concat({le32(1), le32(1), le32(1), le32(1), le32(1), le32(0), DataBuffer{1, 2, 3, 4}, le32(3)});
    test::makeProject(file, {}, {{Storage::defaultTable, MetadataImpl::chunkName, std::string(chunk.begin(), chunk.end()), {}}});

    const auto metadata = MetadataImpl::fromFile(file);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->version(), 3);
    EXPECT_TRUE(metadata->hasThumbnail());
}

TEST_F(MetadataFromFile, GivesNullForWhatIsNoProjectWithMetadata) {
    const fs::path text = m_folder.path() / "notes.slnx";
    std::ofstream(text) << "not a database at all, just some words that are long enough";
    const fs::path withoutChunk = m_folder.path() / "bare.slnx";
    test::makeProject(withoutChunk, {}, {});
    const fs::path cutShort = m_folder.path() / "cut.slnx";
    // Six bytes are one whole word and half of the next, too few for the two class versions.
    test::makeProject(cutShort, {}, {{Storage::defaultTable, MetadataImpl::chunkName, std::string(6, '\1'), {}}});

    for (const fs::path& path : {m_folder.path() / "missing.slnx", m_folder.path(), text, withoutChunk, cutShort}) {
        EXPECT_EQ(MetadataImpl::fromFile(path), nullptr) << path;
    }
    // Asking for a missing file must not create it, as opening a database in a creating mode
    // would.
    EXPECT_FALSE(fs::exists(m_folder.path() / "missing.slnx"));
}

} // namespace
} // namespace quorin::dawn
