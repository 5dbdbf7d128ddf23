#pragma once

#include <cstdint>
#include <string_view>

namespace quorin::dawn {

// The codes of the WARNING entries with which an import says what it left out: the import goes on
// and finishes without the file that the entry's subject names, and the code says why.
enum class LeftOutCode : std::uint32_t {
    MaterialFileMissing = 20,
    // A folder, a FIFO or a device.
    MaterialFileNotRegular = 21,
    MaterialFileTooLarge = 22,
    MaterialFileUnreadable = 23,
    // The material file named is the model's own file.
    MaterialFileIsTheModel = 24,
    // A folder, a FIFO or a device.
    TextureNotRegular = 25,
    // Its pixels would exceed the memory budget of one image.
    TextureTooLarge = 26,
    // Not an image, one that cannot be decoded, or a name that leads nowhere readable (a link
    // that loops).
    TextureUnreadable = 27,
    // A texture inside the model (SketchUp) that could not be written out for its import.
    TextureNotWritten = 28,
    // Found neither where the model names it nor in the folders searched, and left out.
    TextureMissing = 29,
    // A file a scene refers to (another scene, an object, a picture) that was not found.
    ReferencedFileMissing = 30,
    // A file a scene refers to that was found but not loaded: a folder, a FIFO or a device, a
    // link that loops, a file that refers back to the scene, one past the import's size bounds
    // or one that cannot be read.
    ReferencedFileNotLoaded = 31,
    // A material a model's faces use that none of its material files defines: the faces take the
    // default material. The subject is the material's name.
    MaterialMissing = 32,
    // An image whose data ends before its last pixel (a file cut short).
    TextureCutShort = 33,
    // Materials of a model's material files beyond the most one import makes: their faces take
    // the default material. The subject is how many were left out.
    MaterialsOverLimit = 34,
};

[[nodiscard]] constexpr std::uint32_t codeOf(LeftOutCode code) noexcept {
    return static_cast<std::uint32_t>(code);
}

[[nodiscard]] constexpr bool isLeftOutCode(std::uint32_t code) noexcept {
    return code >= codeOf(LeftOutCode::MaterialFileMissing) &&
           code <= codeOf(LeftOutCode::MaterialsOverLimit);
}

// The category of the entries an importer writes into its journal: its own words on what it read
// and why it stopped, which name the file and the place in it. The library's entries about an
// import (its registration, a step that threw) carry the library's category.
inline constexpr std::string_view kImporterCategory = "importer";

// Codes of the CRITICAL entries that end an import, beyond those each importer keeps for itself:
// an image whose pixels would exceed the memory budget of one image, a model file in which
// nothing can be placed (no geometry, or no file of the model's format), and a FIFO or a device
// given as the file to import.
inline constexpr std::uint32_t kImageTooLargeCode = 14;
inline constexpr std::uint32_t kNoGeometryCode = 15;
// The file to import is a FIFO or a device: it is never opened.
inline constexpr std::uint32_t kNotAFileCode = 16;
// An image whose data ends before its last pixel: the file was cut short.
inline constexpr std::uint32_t kImageCutShortCode = 17;

} // namespace quorin::dawn
