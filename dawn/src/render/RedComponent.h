#pragma once

#include "render/zavovi/REDsdk.h"

#include "RED/ITransformShape.h"

#include "entt/entt.hpp"

#include <memory>

namespace quorin::dawn {

// The kit side of one mirrored entity: a transform under the scene (or overlay) root and a
// second one under the auxiliary root, each holding at most one shape. Removing the component
// detaches both transforms from whatever root holds them and frees them.
struct RedComponent {
    RedComponent();
    RedComponent(RedComponent&& other) noexcept = default;
    // The transforms this component held before are deleted.
    RedComponent& operator=(RedComponent&& other) noexcept = default;
    RedComponent(const RedComponent&) = delete;
    RedComponent& operator=(const RedComponent&) = delete;
    virtual ~RedComponent();

    // Hangs `object` (or nothing, when empty) under `transform` in place of its child.
    void set(std::shared_ptr<RED::Object> object);
    // The same for `transformAuxiliary` and `pointerAuxiliary`.
    void setAuxiliary(std::shared_ptr<RED::Object> object);

    zavovi::KitPtr<RED::ITransformShape> transform;
    zavovi::KitPtr<RED::ITransformShape> transformAuxiliary;
    std::shared_ptr<RED::Object> pointer;
    std::shared_ptr<RED::Object> pointerAuxiliary;
    // The world layer the visibility configuration last put both transforms on (0: none yet).
    unsigned int layer = 0;
};

// Per-entity copies of one gizmo (the camera gizmo drawn at every camera, for example). Distinct
// types, so that an entity can carry its own RedComponent and any of these together.
struct BoundingBoxRedMeshComponent : RedComponent {};
struct LightGizmoRedMeshComponent : RedComponent {};
struct CameraGizmoRedMeshComponent : RedComponent {};
struct CameraTargetGizmoRedMeshComponent : RedComponent {};
struct TargetGizmoRedMeshComponent : RedComponent {};
struct GridGizmoRedMeshComponent : RedComponent {};

// The entity's component of type C: the one it carries, or a new one. An entity never carries
// two components of one type.
template <class C, class Registry> C& kitComponentOf(Registry& registry, entt::entity entity) {
    if (C* existing = registry.template try_get<C>(entity)) {
        return *existing;
    }
    return registry.template emplace<C>(entity);
}

} // namespace quorin::dawn
