#pragma once

// One marker per entity kind; the kind of an entity is read from the marker it carries. The
// gizmo kinds are the render engine's own entities and never reach a project file.

namespace quorin::dawn {

struct ObjectDefinitionComponent {};
struct EnvironmentComponent {};
struct LightDefinitionComponent {};
struct CameraComponent {};
struct MaterialComponent {};
struct MeshComponent {};
struct TextureComponent {};
struct BakingComponent {};
struct RenderComponent {};
struct GizmoComponent {};
struct HighlightGizmoComponent {};
struct SpotLightGizmoComponent {};
struct SafeFrameComponent {};
struct BoundingBoxComponent {};
struct CompassGizmoComponent {};
struct CameraGizmoComponent {};
struct CameraTargetGizmoComponent {};
struct TargetGizmoComponent {};
struct GridGizmoComponent {};
struct OrthoCameraComponent {};
struct ObjectInstanceComponent {};
struct GroupInstanceComponent {};
struct LightInstanceComponent {};
struct ProjectSettingsComponent {};
struct VisibilityConfigComponent {};
struct GroundComponent {};
struct FreeCameraComponent {};
struct AuxiliaryComponent {};

} // namespace quorin::dawn
