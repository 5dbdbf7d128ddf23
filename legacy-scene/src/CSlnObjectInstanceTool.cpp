// The matrix of one object instance relative to its parent's world.
#include "QrSln/CSlnObjectInstanceTool.h"

#include "SlnVector.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace QrSln {

namespace {

using vec::cross;
using vec::normalized;

const CSlnPoint kZ{0.0, 0.0, 1.0};

// The order of the tests matters: type is checked for null before strcmp, and settings before
// isEnabled. Without a camera no instance counts as a billboard.
bool isBillboard(ISlnObjectInstance* instance, const CSlnPoint* camera) {
    const char* type = instance->getTypeName();
    ISlnBillboardSettings* settings = instance->getBillboardSettings();
    return camera && type && std::strcmp(type, "Billboard") == 0 && settings && settings->isEnabled();
}

// Faces the camera point: turned about the vertical only.
CSlnMatrix billboardRotation(ISlnObjectInstance* instance, const CSlnMatrix& parent, const CSlnPoint& camera,
                             const CSlnPoint* position, bool usePositionPoint) {
    // The given position replaces the instance's own only when it is both asked for and present.
    // It affects the facing, not where the object ends up.
    const CSlnPoint where = usePositionPoint && position ? *position : parent.transformPoint(instance->getPosition());
    const double dx = camera.x - where.x;
    const double dy = camera.y - where.y;
    // The horizontal offset to the camera, turned a quarter turn so that it lies across the line
    // of sight. For a camera at dx = -1, dy = 0 it is (0, 1, 0), the angle below is pi / 2, and up
    // becomes (-1, 0, 0), towards the camera.
    const CSlnPoint v{dy, -dx, 0.0};
    const double length = vec::length(v);
    CSlnPoint n;
    // A camera straight above or below gives no horizontal direction. The fallback (1, 0, 0) leads
    // to angle 0 and so to no turn at all.
    if (length > vec::kEpsilon && length * length > vec::kEpsilon)
        n = vec::mul(v, 1.0 / length);
    else if (length <= vec::kEpsilon)
        n = {1.0, 0.0, 0.0};
    // Rounding can push a normalized component just past 1, where acos would return NaN.
    const double nx = std::fmax(-1.0, std::fmin(1.0, n.x));
    const double a = n.y >= 0.0 ? std::acos(nx) : -std::acos(nx) - std::numbers::pi;
    const CSlnPoint up = normalized(CSlnMatrix::viewUpVector(kZ, a));
    const CSlnPoint row0 = normalized(cross(up, kZ));
    return CSlnMatrix::rows(row0, up, kZ);
}

// Stands upright in the world whatever the parent's rotation.
CSlnMatrix uprightRotation(ISlnObjectInstance* instance, const CSlnMatrix& parent, bool keepAngles) {
    const CSlnMatrix inverse = CSlnMatrix::inverse(parent);
    // The world's vertical in the parent's coordinates. The inversion throws for a parent that
    // flattens space.
    const CSlnPoint zi = inverse.row(2);
    // With an unrotated parent zi is z, a is y and b is x, so r0 is the identity.
    const CSlnPoint a = cross(zi, {1.0, 0.0, 0.0});
    CSlnMatrix r0;
    if (vec::length(a) > 0.0) {
        const CSlnPoint aw = normalized(parent.transformVector(a));
        const CSlnPoint b = normalized(cross(aw, kZ));
        r0 = CSlnMatrix::rows(b, aw, kZ);
    } else {
        // Here zi is parallel to x and the cross product above is zero, so y serves as the helper
        // axis instead.
        const CSlnPoint c = normalized(parent.transformVector(cross({0.0, 1.0, 0.0}, zi)));
        r0 = CSlnMatrix::rows(c, cross(kZ, c), kZ);
    }
    const CSlnPoint angles = instance->getAngles();
    CSlnMatrix r = r0;
    // With keepAngles set, angles.x and angles.y are left out; the turn about the vertical applies
    // either way.
    if (!keepAngles)
        r = r0 * CSlnMatrix::rotation(r0.row(1), angles.x) * CSlnMatrix::rotation(r0.row(0), angles.y);
    return r * CSlnMatrix::rotation(kZ, angles.z + instance->getExtraAngle());
}

// Looks along the instance's direction.
CSlnMatrix directionRotation(ISlnObjectInstance* instance, const CSlnMatrix& parent) {
    const CSlnPoint angles = instance->getAngles();
    const CSlnPoint d = instance->getDirection();
    // The roll is applied in the parent's coordinates, before direction and up are carried into
    // the world.
    const CSlnPoint u = CSlnMatrix::viewUpVector(d, angles.z + instance->getExtraAngle());
    const CSlnPoint dw = normalized(parent.transformVector(d));
    const CSlnPoint uw = normalized(parent.transformVector(u));
    const CSlnPoint s = normalized(cross(uw, dw));
    // The object's z axis goes to dw and its y axis to uw. Both tilts use the axes as they were
    // before tilting, angles.x first.
    return CSlnMatrix::rows(s, uw, dw) * CSlnMatrix::rotation(uw, angles.x) * CSlnMatrix::rotation(s, angles.y);
}

} // namespace

// Moves the pivot to the origin, so that scale and rotation leave it in place.
CSlnMatrix CSlnObjectInstanceTool::getLocalTranslation(ISlnObjectInstance* instance) {
    const CSlnPoint pivot = instance->getPivot();
    return CSlnMatrix::translation({-pivot.x, -pivot.y, -pivot.z});
}

// The pivot ends at the instance's position in the world. With pivot x = 1, scale 2, factor 1, no
// rotation and position x = 10 under an identity parent, x = 3 goes to (3 - 1) * 2 + 10 = 14. The
// parent's scale moves the position but not the object's size, since the rotations are built from
// normalized axes.
CSlnMatrix CSlnObjectInstanceTool::getObjectTransformToWorld(ISlnObjectInstance* instance, float factor,
                                                             const CSlnMatrix& parent, const CSlnPoint* camera,
                                                             const CSlnPoint* position, bool flag1, bool /*flag2*/,
                                                             bool flag3, bool flag4) {
    CSlnMatrix rotation;
    // The billboard test comes first and overrides the orientation mode; flag3 turns the upright
    // mode off.
    if (isBillboard(instance, camera))
        rotation = billboardRotation(instance, parent, *camera, position, flag1);
    else if (instance->getOrientationMode() == 1 && !flag3)
        rotation = uprightRotation(instance, parent, flag4);
    else
        rotation = directionRotation(instance, parent);
    const double f = static_cast<double>(factor);
    const CSlnPoint s = instance->getScale();
    const CSlnMatrix scale = CSlnMatrix::scale({s.x * f, s.y * f, s.z * f});
    const CSlnMatrix move = CSlnMatrix::translation(parent.transformPoint(instance->getPosition()));
    return getLocalTranslation(instance) * scale * rotation * move;
}

} // namespace QrSln
