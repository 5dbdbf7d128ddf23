/*
 * Holds what a view needs: its root shapes, camera, clipping distances, layers and numeric
 * options. The setters validate before they store, so a refused call leaves the earlier state in
 * place, and projection() later builds the matrices from the stored values without checking them
 * again. Root links follow the same protocol as a transform's children: the list changes first,
 * then the shape is linked or unlinked.
 */
#include "scene/ViewpointImpl.h"

#include "core/Errors.h"
#include "core/FrameGate.h"
#include "image/Image2DImpl.h"
#include "scene/ShapeImpl.h"

#include <algorithm>
#include <cmath>

namespace RED::detail {

ViewpointImpl::ViewpointImpl() {
    // Options not set here start at 0, as the array is value-initialised. Bool, int and double
    // options share this one array of doubles.
    m_options[OPTIONS_RAY_TRANSPARENCY] = 4;
    m_options[OPTIONS_RAY_REFRACTIONS] = 4;
    m_options[OPTIONS_RAY_REFLECTIONS] = 4;
    m_options[OPTIONS_RAY_SHADOWS] = 4;
    m_options[OPTIONS_RAY_CUTOFF] = 1e-3;
    m_options[OPTIONS_LIGHT_CUTOFF] = 0.0;
    m_options[OPTIONS_RAY_LIGHTS_SAMPLING_RATE] = 1;
    m_options[OPTIONS_RAY_GLOSSY_SAMPLING_RATE] = 1;
    m_options[OPTIONS_RAY_GI_ERROR] = 0.05;
    m_options[OPTIONS_RAY_GI_ESTIMATOR_SAMPLING_RATE] = 100;
    m_options[OPTIONS_RAY_GI_FOR_GLOSSINESS] = 1.0;
}

ViewpointImpl::~ViewpointImpl() {
    // Leaves that no other container or owner keeps are destroyed by this loop; root transforms
    // survive.
    for (ShapeImpl* root : std::exchange(m_roots, {})) {
        ShapeImpl::unlinkFrom(root, this, true);
    }
}

RED_RC ViewpointImpl::AddShape(ObjectRef shape, const State&) {
    RED_KIT_ENTRY();
    ShapeImpl* impl = liveShape(shape);
    if (!impl) {
        return fail(RED_INVALID_OBJECT, "IViewpoint::AddShape: not a live shape");
    }
    // Only duplicates among the roots are refused: a shape may be a root here and a child of a
    // transform too. No cycle check is needed, since a viewpoint is not itself a shape.
    if (std::find(m_roots.begin(), m_roots.end(), impl) != m_roots.end()) {
        return RED_NOTHING_CHANGED;
    }
    m_roots.push_back(impl);
    impl->linkViewpoint(this);
    return RED_OK;
}

RED_RC ViewpointImpl::RemoveShape(ObjectRef shape, const State&) {
    RED_KIT_ENTRY();
    const auto found = std::find(m_roots.begin(), m_roots.end(), shape.get());
    if (!shape || found == m_roots.end()) {
        return fail(RED_NOT_FOUND, "IViewpoint::RemoveShape: not a shape of this viewpoint");
    }
    ShapeImpl* impl = *found;
    m_roots.erase(found);
    // Passing false keeps the shape alive: a leaf without other links goes back to the caller.
    ShapeImpl::unlinkFrom(impl, this, false);
    return RED_OK;
}

RED_RC ViewpointImpl::GetShapesCount(int& count) const {
    RED_KIT_ENTRY();
    count = int(m_roots.size());
    return RED_OK;
}

RED_RC ViewpointImpl::ApplyLayerSet(const LayerSet& layers, const State&) {
    RED_KIT_ENTRY();
    m_layers = layers;
    return RED_OK;
}

RED_RC ViewpointImpl::SetViewingMatrix(const Matrix& cameraToWorld, const State&) {
    RED_KIT_ENTRY();
    Matrix inverse = cameraToWorld;
    // The inverse is computed only to refuse a singular matrix, because projection() inverts the
    // stored one.
    if (!inverse.Invert()) {
        return fail(RED_BAD_PARAM, "IViewpoint::SetViewingMatrix: singular matrix");
    }
    m_viewing = cameraToWorld;
    return RED_OK;
}

RED_RC ViewpointImpl::SetFrustumPerspective(double halfAngle, double ratio, const State&) {
    RED_KIT_ENTRY();
    // Written as negated comparisons so that NaN is refused too. A ratio of 0 is allowed and means
    // the picture's own height over width.
    if (!(halfAngle > 0.0 && halfAngle < 1.5707963267948966) || !(ratio >= 0.0)) {
        return fail(RED_BAD_PARAM,
                    "IViewpoint::SetFrustumPerspective: angle outside (0, pi/2) or negative ratio");
    }
    m_perspective = true;
    m_halfAngle = halfAngle;
    m_ratio = ratio;
    return RED_OK;
}

RED_RC ViewpointImpl::SetFrustumParallel(double sizeX, double sizeY, const State&) {
    RED_KIT_ENTRY();
    // Both sizes are divisors in projection(), so zero, negative and NaN values are refused. They
    // are full extents, not halves.
    if (!(sizeX > 0.0) || !(sizeY > 0.0)) {
        return fail(RED_BAD_PARAM, "IViewpoint::SetFrustumParallel: sizes must be positive");
    }
    m_perspective = false;
    m_sizeX = sizeX;
    m_sizeY = sizeY;
    return RED_OK;
}

RED_RC ViewpointImpl::SetNearFar(double nearDistance, double farDistance, const State&) {
    RED_KIT_ENTRY();
    // Near may be 0 here; projection() raises it for a perspective view.
    if (!(farDistance > nearDistance) || nearDistance < 0.0) {
        return fail(RED_BAD_PARAM, "IViewpoint::SetNearFar: needs 0 <= near < far");
    }
    m_hasNearFar = true;
    m_near = nearDistance;
    m_far = farDistance;
    return RED_OK;
}

void ViewpointImpl::setEnvironment(Image2DImpl* image, double scale) {
    m_environment = Handle<Image2DImpl>(image);
    m_environmentScale = scale;
}

Image2DImpl* ViewpointImpl::environmentImage() const {
    return m_environment.get();
}

Projection ViewpointImpl::projection(int width, int height, double sceneNear, double sceneFar) const {
    Projection p;
    p.view = m_viewing.Inverse();
    // The set distances replace the scene's as a pair, never one alone.
    double n = m_hasNearFar ? m_near : sceneNear;
    double f = m_hasNearFar ? m_far : sceneFar;
    if (m_perspective) {
        // A perspective near of 0 would break the depth mapping. With far at 10000, near becomes
        // at least 0.1; the second floor of 1e-4 takes over when far is below 10.
        n = std::max(n, f * 1e-5);
        n = std::max(n, 1e-4);
    }
    // Keeps f - n, a divisor below, above zero: near and far both 5 give 5 and 6.
    if (!(f > n)) {
        f = n + 1.0;
    }
    p.nearDistance = n;
    p.farDistance = f;
    Matrix& m = p.projection;
    m = Matrix();
    if (m_perspective) {
        // Height over width, so the half angle is horizontal: 1600 x 900 gives 0.5625, and 30
        // degrees then gives scales of about 1.73 in x and 3.08 in y.
        const double ratio = m_ratio > 0.0 ? m_ratio : double(height) / double(std::max(width, 1));
        const double tanX = std::tan(m_halfAngle);
        const double tanY = tanX * ratio;
        m(0, 0) = float(1.0 / tanX);
        m(1, 1) = float(1.0 / tanY);
        // Maps near to -1 and far to 1 after the division by w. With n = 1 and f = 3 the terms are
        // -2 and -3: z = -1 gives -1 / 1, and z = -3 gives 3 / 3.
        m(2, 2) = float(-(f + n) / (f - n));
        m(2, 3) = float(-2.0 * f * n / (f - n));
        // Makes clip w the distance in front of the camera, which picking uses to tell points
        // behind it.
        m(3, 2) = -1.0f;
        m(3, 3) = 0.0f;
    } else {
        // A width of 5 gives 0.4, so x = 2.5 lands on the edge at 1. Depth is linear here.
        m(0, 0) = float(2.0 / m_sizeX);
        m(1, 1) = float(2.0 / m_sizeY);
        m(2, 2) = float(-2.0 / (f - n));
        m(2, 3) = float(-(f + n) / (f - n));
    }
    return p;
}

RED_RC ViewpointImpl::setOption(OPTIONS option, double value) {
    // The option indexes the array directly, so the range is checked first; the getters do the
    // same and leave value untouched on failure.
    if (option < 0 || option >= OPTIONS_SIZE) {
        return fail(RED_BAD_PARAM, "IOptions::SetOptionValue: unknown option " + std::to_string(int(option)));
    }
    m_options[option] = value;
    return RED_OK;
}

RED_RC ViewpointImpl::SetOptionValue(OPTIONS option, bool value, const State&) {
    RED_KIT_ENTRY();
    return setOption(option, value ? 1.0 : 0.0);
}

RED_RC ViewpointImpl::SetOptionValue(OPTIONS option, int value, const State&) {
    RED_KIT_ENTRY();
    return setOption(option, double(value));
}

RED_RC ViewpointImpl::SetOptionValue(OPTIONS option, double value, const State&) {
    RED_KIT_ENTRY();
    return setOption(option, value);
}

RED_RC ViewpointImpl::GetOptionValue(OPTIONS option, bool& value) const {
    RED_KIT_ENTRY();
    if (option < 0 || option >= OPTIONS_SIZE) {
        return fail(RED_BAD_PARAM, "IOptions::GetOptionValue: unknown option");
    }
    // Any non-zero value reads as true, so 0.001 is true here while the int overload reads 0.
    value = m_options[option] != 0.0;
    return RED_OK;
}

RED_RC ViewpointImpl::GetOptionValue(OPTIONS option, int& value) const {
    RED_KIT_ENTRY();
    if (option < 0 || option >= OPTIONS_SIZE) {
        return fail(RED_BAD_PARAM, "IOptions::GetOptionValue: unknown option");
    }
    // Truncates toward zero: 0.05 reads as 0.
    value = int(m_options[option]);
    return RED_OK;
}

RED_RC ViewpointImpl::GetOptionValue(OPTIONS option, double& value) const {
    RED_KIT_ENTRY();
    if (option < 0 || option >= OPTIONS_SIZE) {
        return fail(RED_BAD_PARAM, "IOptions::GetOptionValue: unknown option");
    }
    value = m_options[option];
    return RED_OK;
}

void ViewpointImpl::forgetShape(const ShapeImpl* shape) {
    // Called from the shape's destructor, so the pointer is only compared, and unlinkFrom is not
    // called.
    const auto found = std::find(m_roots.begin(), m_roots.end(), shape);
    if (found != m_roots.end()) {
        m_roots.erase(found);
    }
}

} // namespace RED::detail
