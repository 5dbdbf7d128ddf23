#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::dawn {

// The kind of source file an importer reads.
enum class ImporterType : std::uint32_t {
    None = 0,
    Texture = 1,
    WavefrontObj = 2,
    SolvaneArchive = 3,
    SolvaneObject = 4,
    SolvaneShader = 5,
    SketchUp = 6,
    RawData = 7,
    Medx = 8,
};

// The setting an import option holds.
enum class ImporterOptionKind : std::uint32_t {
    None = 0,
    Finalize = 1,
    Embedded = 2,
    Up = 3,
    Scale = 4,
    Hierarchy = 5,
    Views = 6,
};

// Names as the importer database stores them: "Unknown" for a value without a name, and 0 for
// a name outside the table.
[[nodiscard]] std::string importerTypeName(ImporterType type);
[[nodiscard]] ImporterType importerTypeFromName(std::string_view name);

[[nodiscard]] std::string importerOptionKindName(ImporterOptionKind kind);
[[nodiscard]] ImporterOptionKind importerOptionKindFromName(std::string_view name);

} // namespace quorin::dawn
