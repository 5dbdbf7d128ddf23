#pragma once

#include "document/Metadata.h"
#include "io/Thumbnail.h"
#include "io/Versioning.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace quorin::dawn {

class Storage;

// The metadata of the open project, kept by the document and written at every save, save-as and
// auto-save as the chunk "kMetadata" of the default table: the class version, the preview's
// record (its class version, width, height, pixel count and RGBA pixels) and the format version,
// little-endian, as a binary archive writes them.
class MetadataImpl final : public Metadata, public Versioning<MetadataImpl> {
public:
    static inline const std::string chunkName{"kMetadata"};
    // The class version of the preview's record inside the chunk.
    static constexpr std::uint32_t thumbnailClassVersion = 1;

    // An empty preview and the current format version.
    MetadataImpl() = default;

    [[nodiscard]] const Thumbnail& thumbnail() const override { return m_thumbnail; }
    [[nodiscard]] std::int32_t version() const override { return m_formatVersion; }
    [[nodiscard]] bool hasThumbnail() const override { return m_thumbnail.isValid(); }

    // Reads the chunk into this object, keeping the format version it holds. False, changing
    // nothing, when there is no chunk or its class version is not 1. A preview record of another
    // class version is skipped: the preview stays as it was. A preview whose pixel count is not
    // its width times its height, or with a side above kMaxThumbnailSide, is not accepted: the
    // preview becomes empty. A chunk that ends early, or whose
    // pixel count exceeds what it holds, throws and may leave fields read before the failure.
    [[nodiscard]] bool read(const Storage& storage);
    // `read`, then the format version becomes the current one (unless `read` threw), so that the
    // next save writes the current version whatever the file held.
    bool load(const Storage& storage);
    // Writes the chunk, uncompressed and not enciphered, replacing any earlier one.
    void save(Storage& storage) const;

    // The metadata of the project file at `path`, read without opening the project; null for a
    // missing path, a directory, a file that is not a project file or has no metadata chunk, or
    // any other failure. Never throws and logs nothing.
    [[nodiscard]] static std::unique_ptr<Metadata> fromFile(const std::filesystem::path& path) noexcept;

    // The preview becomes a copy of `thumbnail`: its size and width times height pixels.
    void setThumbnail(const Thumbnail& thumbnail);

private:
    ThumbnailImpl m_thumbnail;
    std::int32_t m_formatVersion = currentFormatVersion();
};

} // namespace quorin::dawn
