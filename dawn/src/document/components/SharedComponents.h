#pragma once

// Data components that entities of many kinds share. The address (Uri), the thumbnails
// (TimedThumbnailImpl, ThumbnailImpl) and the placements (Transform, TargetedTransform) are
// value types of their own layers, held as components as they are.

#include "api/Transform.h"
#include "document/Uri.h"
#include "io/Thumbnail.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace quorin::dawn {

// The name every finished entity shows.
struct NameComponent {
    std::string name = "n/a";

    [[nodiscard]] bool operator==(const NameComponent& other) const = default;
};

// How many link fields point at an asset entity, those of soft-deleted holders included.
// Only relinking changes it.
struct Counter {
    std::uint32_t count = 0;

    [[nodiscard]] bool operator==(const Counter& other) const = default;
};

// A scene item's place in the hierarchy: its parent (null for a root item) and its children in
// the order they were attached, each at most once.
struct RelationshipComponent {
    entt::entity parent = entt::null;
    std::vector<entt::entity> children;

    [[nodiscard]] bool operator==(const RelationshipComponent& other) const = default;
};

// The script of a material, an environment or a scene item, run by the script tasks.
struct ScriptComponent {
    std::string code;

    [[nodiscard]] bool operator==(const ScriptComponent& other) const = default;
};

// A counted link to another entity, one type per kind linked to (named by that kind's marker):
// an instance's definition, a render's camera, environment and visibility configuration. The
// target changes only through relinking, which keeps the targets' use counts.
template <typename Kind> struct LinkComponent {
    entt::entity target = entt::null;

    [[nodiscard]] bool operator==(const LinkComponent& other) const = default;
};

} // namespace quorin::dawn
