#include "document/MetadataImpl.h"

#include "io/SqlStorage.h"
#include "io/Storage.h"

#include "foundation/buffer/DataBuffer.h"
#include "foundation/buffer/DataBufferInputStream.h"
#include "foundation/buffer/DataBufferOutputStream.h"
#include "foundation/system/RegularFile.h"

#include <cereal/archives/binary.hpp>

#include <bit>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace quorin::dawn {
namespace {

using foundation::DataBuffer;

// The binary archive writes in the machine's order; the chunk is little-endian.
static_assert(std::endian::native == std::endian::little);

// Bytes of the chunk before the first pixel: two class versions, width, height and the count.
constexpr std::size_t kPixelsOffset = 4 + 4 + 4 + 4 + 8;

void writeThumbnail(cereal::BinaryOutputArchive& archive, const ThumbnailImpl& thumbnail) {
    const std::uint64_t count = thumbnail.pixels().size();
    archive(MetadataImpl::thumbnailClassVersion, thumbnail.width(), thumbnail.height(), count);
    if (count > 0) {
        archive(cereal::binary_data(thumbnail.pixels().data(), count * sizeof(Rgba)));
    }
}

// Whether a stored preview is a picture the program can show: width times height pixels and
// both sides within the thumbnail limit.
bool isAcceptablePreview(std::uint32_t width, std::uint32_t height, std::uint64_t count) {
    return width <= kMaxThumbnailSide && height <= kMaxThumbnailSide &&
           count == static_cast<std::uint64_t>(width) * height;
}

// Reads the preview record that follows its class version. The count comes from the file: it is
// checked against the bytes the chunk still holds before anything is sized by it. A preview
// that is no acceptable picture is read past (the format version follows it) and given back
// empty.
ThumbnailImpl readThumbnail(cereal::BinaryInputArchive& archive, std::size_t chunkSize) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t count = 0;
    archive(width, height, count);
    const std::size_t available = chunkSize > kPixelsOffset ? chunkSize - kPixelsOffset : 0;
    if (count > available / sizeof(Rgba)) {
        throw std::runtime_error("kMetadata: the preview's pixel count exceeds the chunk");
    }
    std::vector<Rgba> pixels(static_cast<std::size_t>(count));
    if (count > 0) {
        archive(cereal::binary_data(pixels.data(), pixels.size() * sizeof(Rgba)));
    }
    if (!isAcceptablePreview(width, height, count)) {
        return {};
    }
    return ThumbnailImpl(width, height, std::move(pixels));
}

} // namespace

bool MetadataImpl::read(const Storage& storage) {
    const std::optional<DataBuffer> chunk = storage.loadChunk(chunkName, Storage::defaultTable);
    if (!chunk) {
        return false;
    }
    foundation::DataBufferInputStream stream(*chunk);
    cereal::BinaryInputArchive archive(stream);

    std::uint32_t version = 0;
    archive(version);
    if (version != classVersion) {
        return false;
    }
    std::uint32_t previewVersion = 0;
    archive(previewVersion);
    if (previewVersion == thumbnailClassVersion) {
        m_thumbnail = readThumbnail(archive, chunk->size());
    }
    archive(m_formatVersion);
    return true;
}

bool MetadataImpl::load(const Storage& storage) {
    const bool found = read(storage);
    m_formatVersion = currentFormatVersion();
    return found;
}

void MetadataImpl::save(Storage& storage) const {
    DataBuffer bytes;
    {
        foundation::DataBufferOutputStream stream(bytes);
        cereal::BinaryOutputArchive archive(stream);
        archive(classVersion);
        writeThumbnail(archive, m_thumbnail);
        archive(m_formatVersion);
    }
    storage.write(chunkName, std::move(bytes), Storage::Options{}, Storage::defaultTable);
}

std::unique_ptr<Metadata> MetadataImpl::fromFile(const std::filesystem::path& path) noexcept {
    try {
        // Only a regular file is read: opening a FIFO blocks until a writer comes, and a device
        // or a folder holds no project.
        if (foundation::checkRegularFile(path) != foundation::FileFault::None) {
            return nullptr;
        }
        const SqlStorage storage(path, SqlStorage::Mode::ReadOnly, false);
        auto metadata = std::make_unique<MetadataImpl>();
        if (!metadata->read(storage)) {
            return nullptr;
        }
        return metadata;
    } catch (...) {
        // A file that is no chunk store, a damaged chunk or exhausted memory: the file has no
        // metadata that can be shown.
        return nullptr;
    }
}

void MetadataImpl::setThumbnail(const Thumbnail& thumbnail) {
    m_thumbnail = ThumbnailImpl(thumbnail);
}

} // namespace quorin::dawn
