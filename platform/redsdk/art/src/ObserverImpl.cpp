/*
 * Holds the camera's placement and half angle and turns pixels into rays in planet space. The
 * setters check their input before storing it, so a rejected call leaves the former camera in
 * place. The picture's size is not kept here: GetPrimaryRay asks the world for it, which must be
 * started, and rayThrough takes it as arguments.
 */
#include "ObserverImpl.h"

#include "KitAccess.h"
#include "PlanetImpl.h"
#include "WorldImpl.h"
#include "core/FrameGate.h"

#include <cmath>
#include <numbers>

namespace ART::detail {

ObserverImpl& ObserverImpl::instance() {
    // Lives as long as the program: the kit's singletons are never deleted.
    static ObserverImpl* observer = new ObserverImpl();
    return *observer;
}

RED_RC ObserverImpl::SetParentCelestialBody(RED::ObjectRef planet) {
    RED_KIT_ENTRY();
    if (planet.get() != static_cast<RED::Object*>(&PlanetImpl::instance())) {
        return fail(RED_INVALID_OBJECT, "ART::IObserver::SetParentCelestialBody: not a planet of the world");
    }
    // A raw pointer is enough: the check above lets only the planet singleton through, and that is
    // never deleted.
    m_planet = planet.get();
    return RED_OK;
}

RED_RC ObserverImpl::SetViewMatrix(const RED::Matrix& cameraToPlanet) {
    RED_KIT_ENTRY();
    // Invert works in place, so it is tried on a copy. The inverse is only a test; the matrix is
    // stored as given, camera to planet.
    RED::Matrix inverse = cameraToPlanet;
    if (!inverse.Invert()) {
        return fail(RED_BAD_PARAM, "ART::IObserver::SetViewMatrix: the matrix cannot be inverted");
    }
    m_view = cameraToPlanet;
    return RED_OK;
}

RED_RC ObserverImpl::SetFOV(double halfAngle) {
    RED_KIT_ENTRY();
    // Written as a negated range so that NaN is refused too. Both ends are excluded: at 0 the
    // picture has no width, and towards pi/2 the tangent grows without bound.
    if (!(halfAngle > 0.0 && halfAngle < std::numbers::pi / 2.0)) {
        return fail(RED_BAD_PARAM, "ART::IObserver::SetFOV: the half angle must lie between 0 and pi/2");
    }
    m_halfAngle = halfAngle;
    return RED_OK;
}

void ObserverImpl::rayThrough(double x, double y, int width, int height, RED::Vector3& origin,
                              RED::Vector3& direction) const {
    // The half angle is the horizontal one; the vertical extent follows from the picture's shape.
    // The camera looks along -z, and row 0 is the top. Example: at 30 degrees in a 4 x 2 picture,
    // tanX is 0.577 and tanY 0.289; pixel (0, 0) has ndc (-0.75, 0.5), giving (-0.433, 0.144, -1)
    // before the turn into planet space.
    const double tanX = std::tan(m_halfAngle);
    const double tanY = tanX * double(height) / double(width);
    const double ndcX = (x + 0.5) / width * 2.0 - 1.0;
    const double ndcY = 1.0 - (y + 0.5) / height * 2.0;
    origin = m_view.GetTranslation();
    direction = m_view.TransformDirection({ndcX * tanX, ndcY * tanY, -1.0});
    direction.Normalize();
}

RED_RC ObserverImpl::GetPrimaryRay(RED::Vector3& eye, RED::Vector3& point, int x, int y) const {
    RED_KIT_ENTRY();
    int width = 0, height = 0;
    if (!WorldImpl::instance().IsStarted()) {
        return fail(RED_WORKFLOW_ERROR, "ART::IObserver::GetPrimaryRay: the world is not started");
    }
    WorldImpl::instance().GetWindowSize(width, height);
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return fail(RED_BAD_PARAM, "ART::IObserver::GetPrimaryRay: pixel outside the world's picture");
    }
    RED::Vector3 direction;
    rayThrough(x, y, width, height, eye, direction);
    // The direction has unit length, so the point lies one unit from the eye.
    point = eye + direction;
    return RED_OK;
}

RED_RC ObserverImpl::GetMatrix(RED::Matrix& matrix) const {
    RED_KIT_ENTRY();
    matrix = RED::Matrix::IDENTITY;
    return RED_OK;
}

RED::Object* ObserverImpl::GetViewpoint() const {
    RED_KIT_ENTRY();
    return WorldImpl::instance().sceneViewpoint();
}

} // namespace ART::detail
