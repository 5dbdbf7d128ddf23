#pragma once

// Walks the shape graph seen by a viewpoint: every leaf whose path from a root passes the layer
// tests, with its accumulated matrix and the material that draws it. Knows nothing of OpenGL;
// both renderers and the picking use it.

#include "RED/LayerSet.h"
#include "RED/Matrix.h"
#include "scene/LightShapeImpl.h"
#include "scene/MeshShapeImpl.h"

#include <functional>
#include <vector>

namespace RED::detail {

class MaterialImpl;
class ShapeImpl;
class ViewpointImpl;

struct LeafVisit {
    const ShapeImpl* leaf = nullptr;
    const Matrix* world = nullptr;    // leaf space to world space
    MaterialImpl* material = nullptr; // own material or the nearest ancestor's; may be null
    const std::vector<const ShapeImpl*>* path = nullptr; // root first, leaf last
    const std::vector<Matrix>* matrices = nullptr;       // local matrices along the path
};

// Calls visit for every leaf of the viewpoint's roots whose path passes: every shape on it has
// layers meeting the viewpoint's layers and, when extra is given, meeting extra too.
void walkViewpoint(const ViewpointImpl& viewpoint, const LayerSet* extra,
                   const std::function<void(const LeafVisit&)>& visit);

// A drawable leaf with its world matrix.
struct DrawItem {
    const ShapeImpl* leaf = nullptr;
    Matrix world;
    MaterialImpl* material = nullptr;
    Bounds worldBounds;
    bool backdrop = false; // below a backdrop transform
};

// A light in world space.
struct LightItem {
    const LightShapeImpl* shape = nullptr;
    LightKind kind = LightKind::Point;
    Vector3 position;
    Vector3 direction; // unit, the way the light travels
    Color color;       // diffuse times intensity
    Color specular;
    int attenuation = ATN_NONE;
    double cosOuter = 0.0;
    double cosInner = 1.0;
    bool shadowMap = false;
    double shadowBias = 0.0;
};

struct SceneList {
    std::vector<DrawItem> meshes;
    std::vector<DrawItem> lines;
    std::vector<LightItem> lights;
    Color ambient = Color::BLACK;
    // The first active sky light, the environment of the scene, and its share of ambient.
    const LightShapeImpl* sky = nullptr;
    Color skyAmbient = Color::BLACK;
    Bounds bounds; // of meshes and lines
    long long triangles = 0;
};

// What the viewpoint shows, in world space: meshes and lines whose material draws on the
// viewpoint's layers, active lights, and the sum of the ambient lights.
[[nodiscard]] SceneList collectScene(const ViewpointImpl& viewpoint);

} // namespace RED::detail
