#pragma once

// Helper entities: one per kind of on-screen aid that the render engine draws over the scene
// (the transform gizmo, the highlight, the safe frame, the bounding box, the spot-light,
// compass, camera, camera-target and target gizmos, and the grid). Each anchors one overlay
// asset. A helper entity belongs to the system level, is never saved with the project, and its
// changes never make the document modified. A document holds at most one of each kind: the
// overlay assets and the render engine reach them through helperEntity.

#include "document/components/KindMarkers.h"
#include "document/components/StateMarkers.h"

#include "entt/entt.hpp"

#include <cstdint>
#include <optional>

namespace quorin::dawn {

class Document;
class Registry;
class Uri;

// The tag classes that name the helper kinds to their overlay assets.
struct GizmoEntity {};
struct HighlightGizmoEntity {};
struct SafeFrameEntity {};
struct BoundingBoxEntity {};
struct SpotLightGizmoEntity {};
struct CompassGizmoEntity {};
struct CameraGizmoEntity {};
struct CameraTargetGizmoEntity {};
struct TargetGizmoEntity {};
struct GridGizmoEntity {};

// Adds the skip-save mark with its construction signal. Unlike setSkipSave it never touches the
// modified flag.
SkipSaveComponent& emplaceSkipSaveComponent(Registry& registry, entt::entity entity);

// Each makes `entity`, fresh from the registry, the helper of its kind: the skip-save mark first
// (so that nothing after it marks the document modified), the kind's component, then the asset
// base with the kind's fixed name at the system level.
void createGizmoEntity(Document& document, entt::entity entity);
void createHighlightGizmoEntity(Document& document, entt::entity entity);
void createSafeFrameEntity(Document& document, entt::entity entity);
void createBoundingBoxEntity(Document& document, entt::entity entity);
void createSpotLightGizmoEntity(Document& document, entt::entity entity);
void createCompassGizmoEntity(Document& document, entt::entity entity);
void createCameraGizmoEntity(Document& document, entt::entity entity);
void createCameraTargetGizmoEntity(Document& document, entt::entity entity);
void createTargetGizmoEntity(Document& document, entt::entity entity);
void createGridGizmoEntity(Document& document, entt::entity entity);

// What each tag class names: the kind's component and its creation function.
template <typename Tag> struct HelperKind;

template <typename KindComponent, void (*Create)(Document&, entt::entity)> struct HelperKindOf {
    using Component = KindComponent;
    static constexpr void (*create)(Document&, entt::entity) = Create;
};

template <> struct HelperKind<GizmoEntity> : HelperKindOf<GizmoComponent, &createGizmoEntity> {};
template <>
struct HelperKind<HighlightGizmoEntity> : HelperKindOf<HighlightGizmoComponent, &createHighlightGizmoEntity> {
};
template <> struct HelperKind<SafeFrameEntity> : HelperKindOf<SafeFrameComponent, &createSafeFrameEntity> {};
template <>
struct HelperKind<BoundingBoxEntity> : HelperKindOf<BoundingBoxComponent, &createBoundingBoxEntity> {};
template <>
struct HelperKind<SpotLightGizmoEntity> : HelperKindOf<SpotLightGizmoComponent, &createSpotLightGizmoEntity> {
};
template <>
struct HelperKind<CompassGizmoEntity> : HelperKindOf<CompassGizmoComponent, &createCompassGizmoEntity> {};
template <>
struct HelperKind<CameraGizmoEntity> : HelperKindOf<CameraGizmoComponent, &createCameraGizmoEntity> {};
template <>
struct HelperKind<CameraTargetGizmoEntity>
    : HelperKindOf<CameraTargetGizmoComponent, &createCameraTargetGizmoEntity> {};
template <>
struct HelperKind<TargetGizmoEntity> : HelperKindOf<TargetGizmoComponent, &createTargetGizmoEntity> {};
template <> struct HelperKind<GridGizmoEntity> : HelperKindOf<GridGizmoComponent, &createGridGizmoEntity> {};

// The helper entity of the kind `Tag` names: the last entity in the storage of its component, or,
// when there is none, a new one, given a null link to its object definition and made by the
// kind's creation function.
template <typename Tag> entt::entity helperEntity(Document& document);

// Reads the overlay kind that an overlay material's address names; empty for an address of
// anything else. The overlay asset factory provides it.
using OverlayKindReader = std::optional<std::uint32_t> (*)(const Uri& uri);

// The overlay kind of a live material, read from its address by `readOverlayKind`; empty for a
// soft-deleted material and for an entity that is not a material.
[[nodiscard]] std::optional<std::uint32_t> overlayMaterialKind(const Document& document, entt::entity entity,
                                                               OverlayKindReader readOverlayKind);

} // namespace quorin::dawn
