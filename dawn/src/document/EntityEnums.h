#pragma once

#include "foundation/util/EnumBitfield.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::dawn {

// What a render produces.
enum class RenderType : std::uint32_t {
    None = 0,
    Perspective = 1,
    Panorama = 2,
};

// Where the heliodon's sun comes from: the project's place and the heliodon's date and time, or
// the stored sun position.
enum class HeliodonMode : std::uint32_t {
    None = 0,
    DateTime = 1,
    Manual = 2,
};

// The six orthographic cameras of the auxiliary views.
enum class AuxiliaryCamera : std::uint32_t {
    Front = 0,
    Back = 1,
    Left = 2,
    Right = 3,
    Top = 4,
    Bottom = 5,
    Count = 6,
};

// The shading model of a material; None when the material carries no model.
enum class MaterialModel : std::uint32_t {
    Realistic = 1,
    PbrMetallic = 2,
    Emissive = 3,
    Water = 4,
    Overlay = 5,
    None = 0xffffffff,
};

// Public-visibility flags of one part of a material; the empty set is Public.
enum class MaterialVisibility : std::uint32_t {
    Public = 0,
    OnlyPresets = 1,
    HideTexture = 2,
    Private = 4,
};

QUORIN_ENUM_BITFIELD(MaterialVisibility)

// Each pair below writes "Unknown" for a value without a name and reads an unknown name as 0,
// except where noted.
[[nodiscard]] std::string renderTypeToString(RenderType type);
[[nodiscard]] RenderType renderTypeFromString(std::string_view name);

[[nodiscard]] std::string heliodonModeToString(HeliodonMode mode);
[[nodiscard]] HeliodonMode heliodonModeFromString(std::string_view name);

// The front camera is stored as "Font"; a value without a name is written "Count", which, like
// "Front", reads back as the front camera.
[[nodiscard]] std::string auxiliaryCameraToString(AuxiliaryCamera camera);
[[nodiscard]] AuxiliaryCamera auxiliaryCameraFromString(std::string_view name);

[[nodiscard]] std::string materialModelToString(MaterialModel model);
[[nodiscard]] MaterialModel materialModelFromString(std::string_view name);

// The name of a single flag or of the empty set; "Unknown" for a combination.
[[nodiscard]] std::string materialVisibilityName(MaterialVisibility flag);
[[nodiscard]] MaterialVisibility materialVisibilityFromName(std::string_view name);

// A set of flags as stored: "Public" alone for the empty set, otherwise the names of the set
// flags in the order OnlyPresets, HideTexture, Private. Other bits are not written.
[[nodiscard]] std::vector<std::string> materialVisibilityNames(MaterialVisibility flags);
// The union of the flags of the names; "Public" and unknown names add nothing.
[[nodiscard]] MaterialVisibility materialVisibilityFromNames(std::span<const std::string> names);

} // namespace quorin::dawn
