#pragma once

// Change markers: Changed<T> on an entity tells the render engine that its component T changed
// since the engine last looked. The document's setters emplace or replace a marker after a
// write that took effect; the engine applies the change on its next tick and removes the
// marker. Markers are never saved.

#include <cstdint>
#include <optional>

namespace quorin::dawn {

struct ObjectDefinitionDataComponent;

// A marker without data, one type per marked component type.
template <typename Component> struct Changed {};

// An object definition's marker says which material slot changed when the last change was the
// material of one slot; it is empty when the definition changed as a whole.
template <> struct Changed<ObjectDefinitionDataComponent> {
    std::optional<std::uint64_t> slot;

    [[nodiscard]] bool operator==(const Changed& other) const = default;
};

} // namespace quorin::dawn
