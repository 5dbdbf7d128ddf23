#pragma once

#include <cstdint>

namespace quorin::dawn {

class Thumbnail;

// The small record every project file carries beside its content: the version of the project
// file format and a preview image of the project. It can be read from a file without opening
// the project (MetadataImpl::fromFile), for the list of recent projects and to refuse files
// written by a newer program.
class Metadata {
public:
    virtual ~Metadata() = default;

    // The preview of the project; empty when none was stored.
    [[nodiscard]] virtual const Thumbnail& thumbnail() const = 0;
    // The project file format version.
    [[nodiscard]] virtual std::int32_t version() const = 0;
    // Whether the preview holds a picture.
    [[nodiscard]] virtual bool hasThumbnail() const = 0;

    // The format version this program writes, and the newest it opens.
    [[nodiscard]] static constexpr std::int32_t currentFormatVersion() { return 2; }

protected:
    Metadata() = default;
    Metadata(const Metadata&) = default;
    Metadata& operator=(const Metadata&) = default;
};

} // namespace quorin::dawn
