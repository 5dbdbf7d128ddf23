#pragma once

#include "ART/Types.h"
#include "RED/Object.h"
#include "RED/ShapePath.h"
#include "RED/Vector.h"

#include <vector>

namespace ART {

// The real-time world: the earth with its atlas or environment and the geometries placed on it,
// seen by the observer and drawn into render list number 1 of a kit window, with custom shapes
// (overlays) drawn over it. The world answers IOptions too.
//
// Coordinates: the world reports points in planet space (the space of the matrices given to
// the earth and the observer); IObserver::GetMatrix answers the identity accordingly.
class IWorld : public virtual RED::Object {
public:
    // Makes the earth (once; later calls change nothing).
    virtual RED_RC SetupEarthSystem() = 0;
    // The planet, or null when the earth system is not set up or the identifier is unknown.
    [[nodiscard]] virtual RED::Object* GetPlanet(PLANET_ID planet) = 0;

    // The number of the window's render list the world draws into; only 1 is accepted (the
    // kit windows keep that number for the world). Takes effect at the next Start.
    virtual RED_RC SetRenderListNumber(int number) = 0;
    // Starts the world on a kit window: makes its render list (number 1 of the window, the size
    // of the window's own list until resized). Fails with RED_WORKFLOW_ERROR when started.
    virtual RED_RC Start(RED::ObjectRef window) = 0;
    [[nodiscard]] virtual bool IsStarted() const = 0;
    // Brings the world's picture up to date with the observer, the earth and its geometries;
    // unless skipRender, draws the window's lists (its own included) with the real-time renderer.
    virtual RED_RC Update(bool skipRender) = 0;
    // Brings the picture up to date as Update does, then draws the window's lists on the kit's
    // own thread (RED::IWindow::StartFrameDrawing): returns at once, and the window tells when
    // the frame has ended.
    virtual RED_RC UpdateInBackground() = 0;
    // True once started: the flat earth has no landscape to stream.
    [[nodiscard]] virtual bool IsLandscapeUpdateDone() const = 0;
    // Deletes the render list and everything the world made for it; the earth keeps its
    // atlas, environment and geometries for the next start.
    virtual RED_RC Shutdown() = 0;

    virtual RED_RC GetWindowSize(int& width, int& height) const = 0;
    virtual RED_RC ResizeWindow(int width, int height) = 0;

    // Roots of shapes drawn over the scene in a viewpoint of their own (their own lights, the
    // depth cleared first, so they are never hidden by the scene).
    virtual RED_RC AddCustomShape(RED::ObjectRef root) = 0;
    virtual RED_RC RemoveCustomShape(RED::ObjectRef root) = 0;
    // The custom-shape roots the world holds, in the order they were added; roots deleted since
    // are left out.
    virtual RED_RC GetCustomShapes(std::vector<RED::Object*>& roots) const = 0;

    // The nearest geometry instance under pixel (x, y) (origin top-left) of the world's list:
    // the point and the (viewer-facing) normal in planet space, the geometry instance, and the
    // path of the shapes the geometry was made from (the root given to CreateGeometry first,
    // the hit leaf last).
    virtual RED_RC PickGeometry(bool& hasPicked, RED::Vector3& point, RED::Vector3& normal,
                                RED::Object*& geometry, RED::ShapePath& path, int x, int y) = 0;
    // The nearest of what is asked under pixel (x, y): the ground (the earth's surface, the
    // plane z = 0 of planet space), geometries, custom shapes; the point in planet space.
    virtual RED_RC Pick(bool& hasPicked, RED::Vector3& point, int x, int y, bool ground, bool geometries,
                        bool customShapes) = 0;
    // The custom shapes under pixel (x, y), nearest first. Each path runs from the custom root
    // to the leaf; its hit point and normal are in the leaf's own space, so that the path
    // matrix takes them into planet space.
    virtual RED_RC PickCustomShapes(bool& hasPicked, std::vector<RED::ShapePath>& shapes, int x, int y) = 0;
};

} // namespace ART
