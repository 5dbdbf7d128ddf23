/*
 * Finds how deep into the view a box reaches, and lays square orthographic light maps over slices
 * of that depth. visibleDepthRange works in camera space, clipping the box's faces by the view
 * planes. placeSunCascades takes such a range, cuts it into slices and hands each to placeSlice,
 * which builds the light matrices; cascadeTouches then compares a box with a finished cascade in
 * the same light space. Depths are positive distances along the camera's -Z axis throughout.
 * Nothing is kept between calls, so the results depend on the arguments alone.
 */
#include "gl/ShadowCascades.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace RED::detail::gl {

namespace {
// A plane of the view volume in camera space: inside where a.x + b.y + c.z + d >= 0.
struct Plane {
    double a, b, c, d;
    [[nodiscard]] double at(const Vector3& p) const { return a * p._x + b * p._y + c * p._z + d; }
};

// The perspective side planes pass through the eye, so their limit grows with depth: with extentX
// 0.5, a point at z = -10 and x = 5 gives -5 + 0.5 * 10 = 0 and lies exactly on planes[0]. The
// parallel ones stand at a fixed distance from the axis.
std::array<Plane, 6> viewPlanes(const CameraVolume& camera) {
    const double ex = camera.extentX, ey = camera.extentY;
    std::array<Plane, 6> planes{};
    if (camera.perspective) {
        planes[0] = {-1.0, 0.0, -ex, 0.0}; // x <= -z ex
        planes[1] = {1.0, 0.0, -ex, 0.0};
        planes[2] = {0.0, -1.0, -ey, 0.0};
        planes[3] = {0.0, 1.0, -ey, 0.0};
    } else {
        planes[0] = {-1.0, 0.0, 0.0, ex};
        planes[1] = {1.0, 0.0, 0.0, ex};
        planes[2] = {0.0, -1.0, 0.0, ey};
        planes[3] = {0.0, 1.0, 0.0, ey};
    }
    planes[4] = {0.0, 0.0, -1.0, -camera.nearDistance}; // -z >= near
    planes[5] = {0.0, 0.0, 1.0, camera.farDistance};    // -z <= far
    return planes;
}

// Walks the edges of a convex polygon, keeping each corner on the inner side and adding a point
// where an edge crosses the plane. With dp = 3 and dq = -1 the crossing lies at 3 / 4 of the way
// from p to q. The division is reached only when the signs differ, so dp - dq is not zero there.
// An empty polygon gives an empty one.
std::vector<Vector3> clip(const std::vector<Vector3>& polygon, const Plane& plane) {
    std::vector<Vector3> out;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vector3& p = polygon[i];
        const Vector3& q = polygon[(i + 1) % n];
        const double dp = plane.at(p), dq = plane.at(q);
        if (dp >= 0.0) {
            out.push_back(p);
        }
        if ((dp >= 0.0) != (dq >= 0.0)) {
            out.push_back(p + (q - p) * (dp / (dp - dq)));
        }
    }
    return out;
}

// The index holds one bit per axis: 1 for x, 2 for y, 4 for z, set for the maximum. Corner 5 is
// thus (max x, min y, max z). The face table in visibleDepthRange relies on this numbering.
std::array<Vector3, 8> corners(const Bounds& b) {
    std::array<Vector3, 8> c;
    for (int i = 0; i < 8; ++i) {
        c[i] = {(i & 1) ? b.maximum._x : b.minimum._x, (i & 2) ? b.maximum._y : b.minimum._y,
                (i & 4) ? b.maximum._z : b.minimum._z};
    }
    return c;
}

bool inside(const Bounds& b, const Vector3& p) {
    // The slack grows with the box's diagonal, so that a point on a face still counts as inside
    // after the rounding of the matrix transforms.
    const double tolerance = 1e-9 * std::max(1.0, (b.maximum - b.minimum).GetLength());
    return p._x >= b.minimum._x - tolerance && p._x <= b.maximum._x + tolerance &&
           p._y >= b.minimum._y - tolerance && p._y <= b.maximum._y + tolerance &&
           p._z >= b.minimum._z - tolerance && p._z <= b.maximum._z + tolerance;
}

// The four corners of the view's cross-section at a depth, in world space.
std::array<Vector3, 4> section(const CameraVolume& camera, double depth) {
    const double x = camera.perspective ? depth * camera.extentX : camera.extentX;
    const double y = camera.perspective ? depth * camera.extentY : camera.extentY;
    return {camera.cameraToWorld.TransformPoint({-x, -y, -depth}),
            camera.cameraToWorld.TransformPoint({x, -y, -depth}),
            camera.cameraToWorld.TransformPoint({x, y, -depth}),
            camera.cameraToWorld.TransformPoint({-x, y, -depth})};
}

// World to light space: +X right, +Y up, looking along the light (-Z).
Matrix lightRotation(const Vector3& direction) {
    // The direction need not have unit length, but it must not be zero.
    Vector3 forward = direction;
    forward.Normalize();
    // A light shining nearly straight up or down is almost parallel to Z, and the cross product
    // below would shrink towards zero; Y then serves as the helper axis.
    Vector3 up = std::abs(forward._z) < 0.99 ? Vector3::ZAXIS : Vector3::YAXIS;
    Vector3 right = forward.Cross(up);
    right.Normalize();
    up = right.Cross(forward);
    Matrix m;
    // The rows are the light's axes, so a transformed point holds its distances along right, up
    // and against the light. A point further along the light has a smaller z.
    m(0, 0) = float(right._x), m(0, 1) = float(right._y), m(0, 2) = float(right._z);
    m(1, 0) = float(up._x), m(1, 1) = float(up._y), m(1, 2) = float(up._z);
    m(2, 0) = float(-forward._x), m(2, 1) = float(-forward._y), m(2, 2) = float(-forward._z);
    return m;
}
} // namespace

bool visibleDepthRange(const CameraVolume& camera, const Bounds& worldBounds, double& lowest,
                       double& highest) {
    if (worldBounds.empty()) {
        return false;
    }
    const Matrix worldToCamera = camera.cameraToWorld.Inverse();
    const std::array<Vector3, 8> world = corners(worldBounds);
    std::array<Vector3, 8> c;
    for (int i = 0; i < 8; ++i) {
        c[i] = worldToCamera.TransformPoint(world[i]);
    }
    // Each row goes around the rim of one face. Listing the corners in plain numeric order would
    // make a self-crossing polygon, which clip cannot handle.
    static constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                        {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    const std::array<Plane, 6> planes = viewPlanes(camera);
    // The range starts inverted, so that it stays lowest > highest if neither a face nor a section
    // corner adds a depth; the test further down takes that as out of view.
    lowest = std::numeric_limits<double>::max();
    highest = -std::numeric_limits<double>::max();
    for (const auto& face : faces) {
        std::vector<Vector3> polygon{c[face[0]], c[face[1]], c[face[2]], c[face[3]]};
        for (const Plane& plane : planes) {
            polygon = clip(polygon, plane);
            if (polygon.empty()) {
                break;
            }
        }
        for (const Vector3& p : polygon) {
            lowest = std::min(lowest, -p._z);
            highest = std::max(highest, -p._z);
        }
    }
    // The box may hold a whole cross-section of the view without a face crossing it.
    for (const Vector3& p : section(camera, camera.nearDistance)) {
        if (inside(worldBounds, p)) {
            lowest = camera.nearDistance;
            highest = std::max(highest, camera.nearDistance);
        }
    }
    for (const Vector3& p : section(camera, camera.farDistance)) {
        if (inside(worldBounds, p)) {
            highest = camera.farDistance;
            lowest = std::min(lowest, camera.farDistance);
        }
    }
    if (lowest > highest) {
        return false;
    }
    // Interpolation in clip can leave a point slightly beyond the near or far plane. The clamps
    // restore near <= lowest <= highest <= far, provided that near does not exceed far.
    lowest = std::clamp(lowest, camera.nearDistance, camera.farDistance);
    highest = std::clamp(highest, lowest, camera.farDistance);
    return true;
}

std::vector<Cascade> placeSunCascades(const CameraVolume& camera, double lowest, double highest,
                                      const Vector3& direction, const Bounds& sceneBounds, int mapSize) {
    std::vector<Cascade> cascades;
    lowest = std::max(lowest, camera.nearDistance);
    highest = std::min({highest, camera.farDistance, sunShadowDistance});
    // Written as a negation so that a NaN depth also ends here with no cascades.
    if (!(highest > lowest) || sceneBounds.empty()) {
        return cascades;
    }
    // Logarithmic split depths: each cascade's texels are about as large as the pixels of the
    // view at its depths, from the nearest to the farthest. Any uniform share would stretch the
    // nearest cascade over tens of metres of a long view, whose texels then show on a wall near
    // the camera as teeth along every shadow edge.
    const double start = std::max(lowest, highest * 1e-3);
    // For depths 0.1 to 1000, start is 1 and the splits are 0.1, about 5.6, 31.6 and 178, then
    // 1000. The floor on start keeps a tiny near distance from drawing most of the cascades up
    // against the camera; the first one still begins at lowest.
    std::array<double, sunCascades + 1> splits{};
    splits[0] = lowest;
    splits[sunCascades] = highest;
    for (int i = 1; i < sunCascades; ++i) {
        const double t = double(i) / sunCascades;
        splits[i] = std::max(splits[i - 1], start * std::pow(highest / start, t));
    }
    for (int i = 0; i < sunCascades; ++i) {
        // A slice without depth is dropped, so callers must go by the size of the result and not
        // count on sunCascades entries.
        if (splits[i + 1] > splits[i]) {
            cascades.push_back(placeSlice(camera, splits[i], splits[i + 1], direction, sceneBounds, mapSize));
        }
    }
    return cascades;
}

Cascade placeSlice(const CameraVolume& camera, double lowest, double highest, const Vector3& direction,
                   const Bounds& sceneBounds, int mapSize) {
    const Matrix rotation = lightRotation(direction);
    Vector3 forward = direction;
    forward.Normalize();
    // Depth along the light comes from the scene's box and not from the slice, which needs
    // sceneBounds to be non-empty; placeSunCascades has checked that before it calls.
    double depthLow = std::numeric_limits<double>::max();
    double depthHigh = -std::numeric_limits<double>::max();
    for (const Vector3& p : corners(sceneBounds)) {
        depthLow = std::min(depthLow, forward.Dot(p));
        depthHigh = std::max(depthHigh, forward.Dot(p));
    }
    // Keeps f above n even for a scene that is flat along the light, since the projection divides
    // by f - n.
    const double margin = std::max(1e-3, (depthHigh - depthLow) * 1e-3);
    const double n = depthLow - margin;
    const double f = depthHigh + margin;
    std::array<Vector3, 8> slice{};
    const std::array<Vector3, 4> front = section(camera, lowest);
    const std::array<Vector3, 4> back = section(camera, highest);
    std::copy(front.begin(), front.end(), slice.begin());
    std::copy(back.begin(), back.end(), slice.begin() + 4);
    Vector3 centre = Vector3::ZERO;
    for (const Vector3& p : slice) {
        centre = centre + p * 0.125;
    }
    double radius = 1e-4;
    for (const Vector3& p : slice) {
        radius = std::max(radius, (p - centre).GetLength());
    }
    // Rounded up to a step of 2^(1/8): the texel size changes only now and then.
    radius = std::exp2(std::ceil(std::log2(radius) * 8.0) / 8.0);
    Cascade cascade;
    cascade.lightView = rotation;
    cascade.radius = radius;
    cascade.texelSize = 2.0 * radius / mapSize;
    const Vector3 inLight = rotation.TransformPoint(centre);
    // With radius 16 and a map of 2048, a texel is 0.015625 wide, and a centre at 3.02 moves to
    // 193 texels, 3.015625. This must use the rounded radius, or the grid itself would change with
    // the camera.
    cascade.centerX = std::floor(inLight._x / cascade.texelSize) * cascade.texelSize;
    cascade.centerY = std::floor(inLight._y / cascade.texelSize) * cascade.texelSize;
    Matrix projection;
    // Takes centerX - radius to -1 and centerX + radius to 1, and likewise in y.
    projection(0, 0) = float(1.0 / radius);
    projection(0, 3) = float(-cascade.centerX / radius);
    projection(1, 1) = float(1.0 / radius);
    projection(1, 3) = float(-cascade.centerY / radius);
    // Light-space z is minus the depth along the light, hence the sign: depth n lands on -1 and
    // depth f on 1.
    projection(2, 2) = float(-2.0 / (f - n));
    projection(2, 3) = float(-(f + n) / (f - n));
    cascade.viewProjection = projection * rotation;
    return cascade;
}

// Compares the box's bounding rectangle in light space with the map's square. The rectangle can be
// larger than the box's outline, so a box may pass without touching, but one that overlaps the
// square is not missed. Depth is left out, as the map spans the whole scene along the light.
bool cascadeTouches(const Cascade& cascade, const Bounds& worldBounds) {
    double lowX = std::numeric_limits<double>::max(), highX = -lowX, lowY = lowX, highY = -lowX;
    for (const Vector3& p : corners(worldBounds)) {
        const Vector3 q = cascade.lightView.TransformPoint(p);
        lowX = std::min(lowX, q._x), highX = std::max(highX, q._x);
        lowY = std::min(lowY, q._y), highY = std::max(highY, q._y);
    }
    return highX >= cascade.centerX - cascade.radius && lowX <= cascade.centerX + cascade.radius &&
           highY >= cascade.centerY - cascade.radius && lowY <= cascade.centerY + cascade.radius;
}

} // namespace RED::detail::gl
