#pragma once

#include <tiny_obj_loader.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorin::dawn {

// The most bytes of one MTL file that are read; a longer file is left out.
inline constexpr std::uint64_t kMaxMaterialFileBytes = std::uint64_t{64} << 20;

// The most MTL materials one import reads, in the order of the material files: each becomes an
// asset that costs memory for the import's whole life in the history, and whose row and record
// are made at the import's end. The text of the materials beyond is not parsed.
inline constexpr std::size_t kMaxImportedMaterials = 1000;

// An MTL file that a "mtllib" statement names and that was not read, and why.
struct SkippedMaterialFile {
    enum class Reason {
        Missing,
        // A folder, a FIFO or a device.
        NotRegular,
        // Longer than kMaxMaterialFileBytes.
        TooLarge,
        Unreadable,
        // The OBJ file itself.
        IsTheModel,
    };
    // As the statement writes it.
    std::string name;
    Reason reason;
};

// What an OBJ file holds, in tinyobjloader's forms: the attribute lists, the shapes with their
// triangulated faces, lines and points, and the MTL materials the file names.
struct ObjContents {
    tinyobj::attrib_t attributes;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;
    // The MTL files that "mtllib" statements name and that were not read, each once.
    std::vector<SkippedMaterialFile> skippedMaterialFiles;
    // The materials "usemtl" statements name that no MTL file read by then defines, each once,
    // in the order first used: their faces take the default material.
    std::vector<std::string> unknownMaterials;
    // How many materials the MTL files define beyond kMaxImportedMaterials: their text is not
    // parsed, so "usemtl" statements that name them find them unknown.
    std::size_t materialsOverLimit = 0;
};

// How reading an OBJ file ended.
struct ObjReadResult {
    enum class Fault {
        None,
        // The file could not be opened or read.
        Unreadable,
        // A statement the format forbids: an index of 0.
        Unparsable,
        // A number that is not in the format's decimal form, or out of its range: an index
        // beyond 32 bits, a coordinate that is not finite ("nan", "inf", "1e999").
        MalformedNumber,
        // A relative index that reaches before the first element of its list.
        MissingVertex,
        // The caller asked the reading to stop.
        Cancelled,
    };
    Fault fault = Fault::None;
    // The line of the fault, from 1.
    std::size_t line = 0;
};

// The bytes read from the file at a time; a line longer than this grows the buffer.
inline constexpr std::size_t kObjReadBlock = std::size_t{1} << 20;

// Polygons of up to this many corners are cut into ears as tinyobjloader cuts them. Cutting ears
// costs the square of the corners or more, so a larger polygon (a site outline, a contour line)
// is triangulated under its outline as constraints instead, in time close to proportional to its
// corners.
inline constexpr std::size_t kMaxEarCutCorners = 64;

// Reads an OBJ file in one pass over blocks of its bytes, and its MTL files (found in
// `mtlFolder`, taken whole whatever characters it holds) with tinyobjloader's MTL parser. The OBJ
// and its MTL files are read only when they are regular files. Shapes, triangulation (up to
// kMaxEarCutCorners corners a polygon) and warnings follow tinyobjloader's LoadObj with
// triangulation on; numbers are read strictly: an optional sign, decimal digits, an optional
// fraction and exponent, coordinates finite in double precision, indices within 32 bits. Lines
// end at "\n", "\r\n" or a lone "\r". Reading stops at the first fault, and soon after
// `cancelled` (when given) answers true.
[[nodiscard]] ObjReadResult readObjFile(const std::filesystem::path& path,
                                        const std::filesystem::path& mtlFolder, ObjContents& contents,
                                        std::size_t blockSize = kObjReadBlock,
                                        const std::function<bool()>& cancelled = {});

} // namespace quorin::dawn
