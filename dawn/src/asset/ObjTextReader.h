#pragma once

#include <tiny_obj_loader.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace quorin::dawn {

// What an OBJ file holds, in tinyobjloader's forms: the attribute lists, the shapes with their
// triangulated faces, lines and points, and the MTL materials the file names.
struct ObjContents {
    tinyobj::attrib_t attributes;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warning;
    std::string error;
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
    };
    Fault fault = Fault::None;
    // The line of the fault, from 1.
    std::size_t line = 0;
};

// The bytes read from the file at a time; a line longer than this grows the buffer.
inline constexpr std::size_t kObjReadBlock = std::size_t{1} << 20;

// Reads an OBJ file in one pass over blocks of its bytes, and its MTL files (found in
// `mtlFolder`) with tinyobjloader. Shapes, triangulation and warnings follow tinyobjloader's
// LoadObj with triangulation on; numbers are read strictly: an optional sign, decimal digits, an
// optional fraction and exponent, coordinates finite in double precision, indices within 32 bits.
// Lines end at "\n", "\r\n" or a lone "\r". Reading stops at the first fault.
[[nodiscard]] ObjReadResult readObjFile(const std::filesystem::path& path,
                                        const std::filesystem::path& mtlFolder, ObjContents& contents,
                                        std::size_t blockSize = kObjReadBlock);

} // namespace quorin::dawn
