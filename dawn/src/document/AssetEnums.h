#pragma once

#include "api/Archetype.h"
#include "foundation/util/EnumBitfield.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::dawn {

// The kind of an asset, one bit each. The gizmo kinds are ordered differently from the entity
// kinds; the values are what asset records store.
enum class AssetType : std::uint64_t {
    None = 0,
    ObjectDefinition = 0x2,
    LightDefinition = 0x4,
    Material = 0x8,
    Mesh = 0x10,
    Texture = 0x20,
    FileConfig = 0x40,
    SceneGraph = 0x80,
    RawData = 0x100,
    Gizmo = 0x200,
    HighlightGizmo = 0x400,
    SafeFrame = 0x800,
    BoundingBox = 0x1000,
    SpotLightGizmo = 0x2000,
    CompassGizmo = 0x4000,
    CameraGizmo = 0x8000,
    CameraTargetGizmo = 0x10000,
    TargetGizmo = 0x20000,
    GridGizmo = 0x40000,
    File = 0x80000,
};

QUORIN_ENUM_BITFIELD(AssetType)

// Where an asset record stands with respect to its source.
enum class AssetState : std::uint32_t {
    None = 0,
    Dirty = 1,
    Unfound = 2,
    // Read for a state name that no record should hold.
    Unknown = 3,
};

// Pixel layout of a texture asset.
enum class TextureFormat : std::uint32_t {
    R8 = 0,
    RGB24 = 1,
    BGR24 = 2,
    RGBA32 = 3,
    ARGB32 = 4,
    BGRA32 = 5,
};

// The primitive a section of a mesh asset holds.
enum class SubSectionType : std::uint32_t {
    Mesh = 0,
    Line = 1,
    Unknown = 2,
};

// "Unknown" for 0 and for masks of several kinds; an unknown name reads as 0.
[[nodiscard]] std::string assetTypeToString(AssetType type);
[[nodiscard]] AssetType assetTypeFromString(std::string_view name);

// "Unknown" for a state without a name; an unknown name reads as AssetState::Unknown.
[[nodiscard]] std::string assetStateToString(AssetState state);
[[nodiscard]] AssetState assetStateFromString(std::string_view name);

// "Default" also reads as RGB24, which is always written "RGB24"; an unknown name reads as BGR24.
[[nodiscard]] std::string textureFormatToString(TextureFormat format);
[[nodiscard]] TextureFormat textureFormatFromString(std::string_view name);

// An unknown name reads as SubSectionType::Unknown.
[[nodiscard]] std::string subSectionTypeToString(SubSectionType type);
[[nodiscard]] SubSectionType subSectionTypeFromString(std::string_view name);

// The asset kind an entity kind is made from: object and light definitions, materials, meshes
// and textures have one; any other kind or mask gives AssetType::None.
[[nodiscard]] AssetType assetTypeOf(Archetype::Type kind) noexcept;
// The entity kind made from an asset kind; Archetype::Type::None when none is.
[[nodiscard]] Archetype::Type archetypeTypeOf(AssetType type) noexcept;

} // namespace quorin::dawn
