#pragma once

// Markers of an entity's state, level and family. A marker carries no data: its presence is the
// information, and it is added and removed with its construction and destruction signals like
// any component.

namespace quorin::dawn {

// The entity is complete. Added last when an entity is made or loaded; its construction runs
// the registry's completion handler.
struct ArchetypeComponent {};
// Soft-deleted: destroyed by an edit that may still be undone. Never saved.
struct UndeadComponent {};
// The instance's render objects are to be (re)built; the render engine removes it once built.
// Never saved.
struct AwakeComponent {};
// Left out of project files; its edits never mark the document modified. Never saved.
struct SkipSaveComponent {};
// Locked by the user: guarded writes refuse the entity unless forced.
struct LockStateComponent {};
// At the private level: hidden from the user.
struct PrivateComponent {};
// At the system level: the program's own, changed without undo.
struct SystemComponent {};

// Made with the archetype base: definitions, materials, textures, meshes, cameras, environments,
// bakings, renders, visibility configurations and gizmos.
struct AssetComponent {};
// An item of the scene graph: groups, object and light instances, the ground.
struct SceneGraphComponent {};
// Object instances, light instances and the ground.
struct InstanceComponent {};
// A render whose image comes from the ray tracer rather than the real-time path.
struct RaytracingComponent {};
// A render exported in the Qivon format.
struct QivonComponent {};

} // namespace quorin::dawn
