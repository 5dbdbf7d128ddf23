#pragma once

#include "document/Registry.h"

#include "entt/entt.hpp"

namespace quorin::test {

// A small document with one entity of every kind that is saved, whose components together fill
// every pool of the snapshot with values other than their defaults, and three entities that
// are not saved. Entities are made in the order of the fields, the first one in a recycled slot
// (identifier 0x00100000: index 0, version 1), the others at indices 1 to 23 with version 0.
// Every ArchetypeComponent is added at the end, in field order, so the snapshot lists the saved
// entities from `render` back to `texture`.
struct SnapshotScene {
    entt::entity texture;
    entt::entity realistic;
    entt::entity pbr;
    entt::entity emissive;
    entt::entity water;
    entt::entity mesh;
    entt::entity definition;
    entt::entity group;
    entt::entity objectInstance;
    entt::entity lightDefinition;
    entt::entity lightInstance;
    entt::entity ground;
    entt::entity camera;
    entt::entity freeCamera;
    entt::entity orthoCamera;
    entt::entity auxiliary;
    entt::entity environment;
    entt::entity projectSettings;
    entt::entity visibilityConfig;
    entt::entity baking;
    entt::entity render;
    // Not saved: skip-save, soft-deleted, and without ArchetypeComponent.
    entt::entity skipped;
    entt::entity deleted;
    entt::entity loose;
};

// Builds the scene in an empty registry.
[[nodiscard]] SnapshotScene buildSnapshotScene(dawn::Registry& registry);

} // namespace quorin::test
