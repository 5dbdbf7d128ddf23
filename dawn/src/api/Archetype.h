#pragma once

#include "foundation/util/EnumBitfield.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::dawn {

// Base of the value handles that name one entity of one document. It also carries the
// vocabulary of entity kinds that the document, its queries and its selection share.
class Archetype {
public:
    // The kind of an entity, one bit each. A mask of several kinds (their bitwise OR) selects
    // every entity whose kind bit it holds; 0 is no kind.
    enum class Type : std::uint64_t {
        None = 0,
        Archetype = 0x1,
        Asset = 0x2,
        ObjectDefinition = 0x4,
        Environment = 0x8,
        LightDefinition = 0x10,
        Camera = 0x20,
        Material = 0x40,
        Mesh = 0x80,
        Texture = 0x100,
        Baking = 0x200,
        Render = 0x400,
        Gizmo = 0x800,
        HighlightGizmo = 0x1000,
        SpotLightGizmo = 0x2000,
        SafeFrame = 0x4000,
        BoundingBox = 0x8000,
        CompassGizmo = 0x10000,
        CameraGizmo = 0x20000,
        CameraTargetGizmo = 0x40000,
        TargetGizmo = 0x80000,
        GridGizmo = 0x100000,
        OrthoCamera = 0x200000,
        SceneGraphItem = 0x400000,
        Instance = 0x800000,
        ObjectInstance = 0x1000000,
        GroupInstance = 0x2000000,
        LightInstance = 0x4000000,
        ProjectSettings = 0x8000000,
        VisibilityConfig = 0x10000000,
        Ground = 0x20000000,
        FreeCamera = 0x40000000,
        Auxiliary = 0x80000000,
    };

    // The stored name of a single kind; "Unknown" for 0 and for masks of several kinds.
    [[nodiscard]] static std::string typeToString(Type type);
    // The kind of a stored name (exact, case-sensitive); 0 for any other text.
    [[nodiscard]] static Type typeFromString(std::string_view name);
};

QUORIN_ENUM_BITFIELD(Archetype::Type)

} // namespace quorin::dawn
