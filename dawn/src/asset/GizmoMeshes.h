#pragma once

#include <memory>

namespace quorin::dawn {

class MeshAsset;
class Uri;

// The meshes of the viewport's gizmos, built from fixed numbers for the overlay asset factory.
// Each takes the address asked for, which the mesh keeps in its descriptor. Section i of a mesh is
// drawn with the material of slot i of its gizmo's object definition. The meshes keep the empty
// bounding box: the renderer places and scales every gizmo itself each frame.
namespace gizmo {

// Nine triangle sections: the arrows along x, y and z, the centre sphere, the squares of the
// planes yz, xz and xy, the quarter ring about y and the scale cube above the y arrow.
[[nodiscard]] std::shared_ptr<MeshAsset> transformMesh(const Uri& request);
// The view lines from the camera along -z, and the small cube where it stands.
[[nodiscard]] std::shared_ptr<MeshAsset> cameraMesh(const Uri& request);
// A disc of radius 0.1 and a padlock beside it; the camera's target and the light's target
// differ only in the mesh's name.
[[nodiscard]] std::shared_ptr<MeshAsset> cameraTargetMesh(const Uri& request);
[[nodiscard]] std::shared_ptr<MeshAsset> targetMesh(const Uri& request);
// The lines of a spot light's cone, opening along -z to a circle of radius 1 at z = -1.
[[nodiscard]] std::shared_ptr<MeshAsset> spotLightMesh(const Uri& request);
// The ground grid from -200 to 200: lines every 10 units, then lines every unit.
[[nodiscard]] std::shared_ptr<MeshAsset> gridMesh(const Uri& request);
// A wind rose of radius 1 on the ground, north along -x: the lit and shadow halves of the north
// arrow, those of the other three arrows, and the circle.
[[nodiscard]] std::shared_ptr<MeshAsset> compassMesh(const Uri& request);
// The ring between the square from -1 to 1 and the square from -100 to 100 in the plane z = 0.
[[nodiscard]] std::shared_ptr<MeshAsset> safeFrameMesh(const Uri& request);
// The twelve edges of the cube from -1 to 1.
[[nodiscard]] std::shared_ptr<MeshAsset> boundingBoxMesh(const Uri& request);

} // namespace gizmo
} // namespace quorin::dawn
