#pragma once

#include "RED/Matrix.h"
#include "RED/Object.h"

namespace RED {

class LayerSet;
class PostProcess;

// A camera looking at root shapes. Its viewing matrix places the camera in the world: the camera
// looks along its local -Z axis with +Y up. A perspective frustum's angle spans the width.
class IViewpoint : public virtual Object {
public:
    // Roots the viewpoint shows. A leaf shape handed over here belongs to the viewpoint.
    virtual RED_RC AddShape(ObjectRef shape, const State& state) = 0;
    virtual RED_RC RemoveShape(ObjectRef shape, const State& state) = 0;
    virtual RED_RC GetShapesCount(int& count) const = 0;

    // The viewpoint shows a leaf only when every shape on its path from a root has layers
    // intersecting this set. Default: all layers.
    virtual RED_RC ApplyLayerSet(const LayerSet& layers, const State& state) = 0;
    [[nodiscard]] virtual const LayerSet& GetLayerSet() const = 0;

    virtual RED_RC SetViewingMatrix(const Matrix& cameraToWorld, const State& state) = 0;
    [[nodiscard]] virtual const Matrix& GetViewingMatrix() const = 0;

    // halfAngle: half the horizontal angle in radians; ratio: height / width.
    virtual RED_RC SetFrustumPerspective(double halfAngle, double ratio, const State& state) = 0;
    // Full width and height of the parallel view volume.
    virtual RED_RC SetFrustumParallel(double sizeX, double sizeY, const State& state) = 0;
    // Distances of the clipping planes; until set, they follow the scene's bounds.
    virtual RED_RC SetNearFar(double nearDistance, double farDistance, const State& state) = 0;
    [[nodiscard]] virtual bool IsPerspective() const = 0;

    [[nodiscard]] virtual PostProcess& GetPostProcessSettings() = 0;
};

} // namespace RED
