#pragma once

#include "api/Archetype.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::dawn {

// A place of the user interface where entities are selected, given as the mask of the entity
// kinds it accepts. The selection manager keeps one selection per context and stores the
// context by name.
enum class SelectionContext : std::uint64_t {
    None = 0,
    // Object and light definitions, cameras, materials, meshes, textures, bakings, every gizmo
    // kind, orthographic cameras and the free camera.
    AssetManager = 0x403ffbf4,
    VisibilityConfig = 0x10000000,
    // Materials, object instances, groups and light instances.
    SceneGraph = 0x7000040,
    // Bakings and renders.
    View = 0x600,
    Camera = 0x20,
    Environment = 0x8,
};

// The kinds a context accepts.
[[nodiscard]] constexpr Archetype::Type kindsOf(SelectionContext context) noexcept {
    return static_cast<Archetype::Type>(context);
}

// True when the context accepts entities of the given kind.
[[nodiscard]] constexpr bool acceptsKind(SelectionContext context, Archetype::Type kind) noexcept {
    return kind != Archetype::Type::None && foundation::hasAllFlags(kindsOf(context), kind);
}

// The stored name of one of the six contexts; "Unknown" for any other mask.
[[nodiscard]] std::string selectionContextToString(SelectionContext context);
// The context of a stored name; 0 for any other text.
[[nodiscard]] SelectionContext selectionContextFromString(std::string_view name);

} // namespace quorin::dawn
