#pragma once

#include "RED/Matrix.h"
#include "RED/Object.h"

namespace ART {

// The real-time camera of the world: placed on a planet by its view matrix (camera to planet
// space; the camera looks along its local -Z with +Y up), with a horizontal field of view.
class IObserver : public virtual RED::Object {
public:
    virtual RED_RC SetParentCelestialBody(RED::ObjectRef planet) = 0;
    [[nodiscard]] virtual RED::Object* GetParentCelestialBody() const = 0;

    virtual RED_RC SetViewMatrix(const RED::Matrix& cameraToPlanet) = 0;
    [[nodiscard]] virtual const RED::Matrix& GetViewMatrix() const = 0;
    // Half the horizontal angle, in radians (0 to pi/2, exclusive).
    virtual RED_RC SetFOV(double halfAngle) = 0;
    [[nodiscard]] virtual double GetFOV() const = 0;

    // Two points of the ray through the centre of pixel (x, y) (origin top-left) of the world's
    // list: the eye and the point one unit further along the ray, in planet space.
    virtual RED_RC GetPrimaryRay(RED::Vector3& eye, RED::Vector3& point, int x, int y) const = 0;
    // The matrix taking the points the world reports (picks, rays) into planet space: the
    // identity, as they are reported in planet space.
    virtual RED_RC GetMatrix(RED::Matrix& matrix) const = 0;
    // The kit viewpoint drawing the world (for its post-processing), null when the world is
    // not started.
    [[nodiscard]] virtual RED::Object* GetViewpoint() const = 0;
};

} // namespace ART
