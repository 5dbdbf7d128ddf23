#pragma once

#include "RED/Color.h"
#include "RED/Matrix.h"
#include "RED/Object.h"

namespace RED {

// An ordered list of viewpoints drawn into one picture of a window: on screen (the window's own
// list, number 0) or into the 2D image bound to it with IImage2D::SetRenderImage.
class IViewpointRenderList : public virtual Object {
public:
    virtual RED_RC SetSize(int width, int height, const State& state) = 0;
    virtual RED_RC GetSize(int& width, int& height) const = 0;
    virtual RED_RC SetMustClear(bool clear, const State& state) = 0;
    virtual RED_RC SetClearColor(const Color& color, const State& state) = 0;
    [[nodiscard]] virtual const Color& GetClearColor() const = 0;

    // Appends a viewpoint (drawn in insertion order); inserting it twice changes nothing.
    virtual RED_RC InsertViewpoint(ObjectRef viewpoint, const State& state) = 0;
    virtual RED_RC RemoveViewpoint(ObjectRef viewpoint, const State& state) = 0;
    virtual RED_RC GetViewpointsCount(int& count) const = 0;
    virtual RED_RC GetViewpoint(Object*& viewpoint, int index) const = 0;

    // Ray tracing: n x n samples per pixel.
    virtual RED_RC SetSoftAntiAlias(int n, const State& state) = 0;
    [[nodiscard]] virtual int GetSoftAntiAlias() const = 0;
    // Real-time drawing: multisample anti-aliasing with this many samples (0 or 1: none).
    virtual RED_RC SetHardAntiAlias(int samples, const State& state) = 0;
    [[nodiscard]] virtual int GetHardAntiAlias() const = 0;

    // What is seen where no geometry is: a cube environment (the list takes it and deletes it
    // with itself) and/or a 2D image, each with its matrix and intensity; visible false keeps the
    // clear colour in the picture (they still light ray-traced scenes).
    virtual RED_RC SetBackgroundImages(ObjectRef cubeImage, const Matrix& cubeMatrix, ObjectRef image2D,
                                       const Matrix& imageMatrix, bool visible, double cubeIntensity,
                                       double imageIntensity, const State& state) = 0;
};

} // namespace RED
