#pragma once

// Cameras: a targeted transform, a field of view, an exposure correction and the ratio of the
// images they take; and the document's free camera, the view the user flies through, which
// exists once per document.
//
// The getters expect a camera; the entity handles make sure of that before calling. The setters
// are guarded writes: they refuse an entity that is not alive, lacks the component, is
// soft-deleted or locked, or a value that changes nothing, and then change nothing at all.

#include "document/ArchetypeLevel.h"

#include "entt/entt.hpp"

#include <string>

namespace quorin::dawn {

class Document;

// The field of view is kept within these degrees, the exposure correction within these factors.
inline constexpr double kMinFov = 10.0;
inline constexpr double kMaxFov = 110.0;
inline constexpr double kMinExposureCorrection = 0.1;
inline constexpr double kMaxExposureCorrection = 5.0;

// A new camera named "Camera-" and three random characters, standing at (5, 5, 5) and looking at
// (0, 5, 1), with a field of view of 45 degrees, an exposure correction of 1 and a ratio of
// 1.77778.
entt::entity createCamera(Document& document, ArchetypeLevel level);

// Makes `entity`, which the caller created, a camera named `name` exactly.
void emplaceCameraComponents(Document& document, entt::entity entity, const std::string& name,
                             ArchetypeLevel level);

// The document's free camera, made on the first request as "Free camera" at the public level;
// every later request returns the same entity.
entt::entity freeCamera(Document& document);

// Give the entity the component with its default (45 degrees, 1.0), construction signal fired.
void emplaceFocalComponent(Document& document, entt::entity entity);
void emplacePostProcessComponent(Document& document, entt::entity entity);

[[nodiscard]] bool cameraFlag(const Document& document, entt::entity entity);
[[nodiscard]] double cameraRatio(const Document& document, entt::entity entity);
// Degrees.
[[nodiscard]] double fov(const Document& document, entt::entity entity);
[[nodiscard]] double exposureCorrection(const Document& document, entt::entity entity);

// Tell the CameraObservers.
bool setCameraFlag(Document& document, entt::entity entity, bool flag);
bool setCameraRatio(Document& document, entt::entity entity, double ratio);
// Clamps to [kMinFov, kMaxFov] before comparing and writing (refusing a NaN); tells the
// FocalObservers.
bool setFov(Document& document, entt::entity entity, double degrees);
// Clamps to [kMinExposureCorrection, kMaxExposureCorrection] before comparing and writing
// (refusing a NaN); tells the PostProcessObservers and marks the component changed for the
// render engine.
bool setExposureCorrection(Document& document, entt::entity entity, double correction);

} // namespace quorin::dawn
