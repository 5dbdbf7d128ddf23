/*
 * Finds what lies under a pixel and returns one path per hit leaf, nearest first. pickViewpoint
 * turns the pixel into a world ray and walks the viewpoint's leaves: meshes are tested in their
 * own space against the ray, lines on the screen against the pixel. Each leaf gives at most its
 * nearest hit, with point, normal, primitive index and distance along the ray. pickRenderList
 * merges the results of several viewpoints, so their distances must be comparable.
 */
#include "window/Picking.h"

#include "material/MaterialImpl.h"
#include "scene/LineShapeImpl.h"
#include "scene/MeshShapeImpl.h"
#include "scene/ViewpointImpl.h"
#include "window/SceneWalker.h"
#include "window/ViewpointRenderListImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace RED::detail {

namespace {
// Measured on the screen, so a line is equally easy to pick at any depth.
constexpr double linePickRadius = 3.0; // pixels

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

struct PickHit {
    // In units of the ray's direction vector, which need not have length 1 in leaf space.
    double distance;
    Vector3 normal; // leaf space, unnormalised
    int primitive;
};

// Clips the ray against the three pairs of planes and keeps the overlap of the intervals. Entering
// x at 1 and leaving at 3, with y from 2 to 5, leaves 2 to 3, a hit; y from 4 to 5 leaves nothing.
bool rayMeetsBounds(const Ray& ray, const Bounds& bounds) {
    double near = -std::numeric_limits<double>::infinity();
    double far = std::numeric_limits<double>::infinity();
    const double o[3] = {ray.origin._x, ray.origin._y, ray.origin._z};
    const double d[3] = {ray.direction._x, ray.direction._y, ray.direction._z};
    const double lo[3] = {bounds.minimum._x, bounds.minimum._y, bounds.minimum._z};
    const double hi[3] = {bounds.maximum._x, bounds.maximum._y, bounds.maximum._z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these planes cannot be divided by its direction: it either stays
        // between them or misses the box.
        if (std::abs(d[axis]) < 1e-300) {
            if (o[axis] < lo[axis] || o[axis] > hi[axis]) {
                return false;
            }
            continue;
        }
        double t0 = (lo[axis] - o[axis]) / d[axis];
        double t1 = (hi[axis] - o[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        near = std::max(near, t0);
        far = std::min(far, t1);
    }
    // A negative near with a positive far means that the ray starts inside the box, which counts.
    // A negative far puts the whole box behind the origin.
    return near <= far && far >= 0.0;
}

// Nearest triangle of the mesh along the ray (leaf space), Moeller-Trumbore.
std::optional<PickHit> intersectMesh(const MeshShapeImpl& mesh, const Ray& ray) {
    const FloatArray* positions = mesh.channel(MCL_VERTEX).get();
    const IndexArray* triangles = mesh.triangles().get();
    // The bounds test comes last and spares a missed mesh the loop over its triangles.
    if (!positions || !triangles || positions->components() < 3 || !rayMeetsBounds(ray, mesh.bounds())) {
        return std::nullopt;
    }
    const int components = positions->components();
    const int count = positions->count();
    const auto vertex = [&](int i) {
        const float* p = &positions->values()[std::size_t(i) * components];
        return Vector3{p[0], p[1], p[2]};
    };
    std::optional<PickHit> best;
    const auto& indices = triangles->values();
    // One or two indices left over at the end are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // An index outside the vertex array drops this triangle only, before vertex() would read
        // out of range.
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) {
            continue;
        }
        const Vector3 p0 = vertex(a);
        const Vector3 e1 = vertex(b) - p0;
        const Vector3 e2 = vertex(c) - p0;
        const Vector3 pv = ray.direction.Cross(e2);
        const double det = e1.Dot(pv);
        // Near zero the ray runs in the triangle's plane or the triangle has no area. The absolute
        // value lets both faces be hit.
        if (std::abs(det) < 1e-18) {
            continue;
        }
        const double inverse = 1.0 / det;
        const Vector3 tv = ray.origin - p0;
        const double u = tv.Dot(pv) * inverse;
        if (u < 0.0 || u > 1.0) {
            continue;
        }
        const Vector3 qv = tv.Cross(e1);
        const double v = ray.direction.Dot(qv) * inverse;
        // u and v weigh the second and third corners. Each may be valid while the point is
        // outside: 0.7 and 0.4 add up to 1.1.
        if (v < 0.0 || u + v > 1.0) {
            continue;
        }
        const double distance = e2.Dot(qv) * inverse;
        // Drops hits at or behind the origin. On equal distances the earlier triangle stays.
        if (distance > 0.0 && (!best || distance < best->distance)) {
            // Three indices make one triangle, so a hit at t = 6 is primitive 2.
            best = PickHit{distance, e1.Cross(e2), int(t / 3)};
        }
    }
    return best;
}

struct Screen {
    Matrix viewProjection;
    int width;
    int height;

    // Pixel coordinates (origin top-left) and clip w of a world point.
    [[nodiscard]] Vector3 project(const Vector3& world) const {
        const Vector4 clip = viewProjection * Vector4(world, 1.0);
        const double w = clip._w != 0.0 ? clip._w : 1e-12;
        // Clip y points up and pixel y down, hence the minus sign: y / w = 1 is row 0. At a width
        // of 800, x / w = 0 gives 400. The third component carries w, not a depth.
        return {(clip._x / w * 0.5 + 0.5) * width, (0.5 - clip._y / w * 0.5) * height, w};
    }
};

// Nearest segment passing within the pick radius of the pixel centre; distance along the ray.
struct LineHit {
    double distance;
    Vector3 point;
    int segment;
};

// Projects both ends of each segment to pixels and measures how far the pixel centre is from it
// there. px and py must use the same pixel coordinates as Screen::project.
std::optional<LineHit> intersectLine(const LineShapeImpl& line, const Matrix& world, const Ray& ray,
                                     const Screen& screen, double px, double py) {
    const FloatArray* vertices = line.vertices().get();
    const IndexArray* segments = line.segments().get();
    if (!vertices || !segments || vertices->components() < 3) {
        return std::nullopt;
    }
    const int components = vertices->components();
    const int count = vertices->count();
    std::optional<LineHit> best;
    const auto& indices = segments->values();
    for (std::size_t s = 0; s + 1 < indices.size(); s += 2) {
        const int a = indices[s], b = indices[s + 1];
        if (a < 0 || b < 0 || a >= count || b >= count) {
            continue;
        }
        const float* pa = &vertices->values()[std::size_t(a) * components];
        const float* pb = &vertices->values()[std::size_t(b) * components];
        const Vector3 wa = world.TransformPoint({pa[0], pa[1], pa[2]});
        const Vector3 wb = world.TransformPoint({pb[0], pb[1], pb[2]});
        const Vector3 sa = screen.project(wa);
        const Vector3 sb = screen.project(wb);
        if (sa._z <= 0.0 || sb._z <= 0.0) {
            continue; // behind the camera
        }
        const double dx = sb._x - sa._x, dy = sb._y - sa._y;
        const double lengthSquared = dx * dx + dy * dy;
        // Position of the closest point along the projected segment, clamped to its ends. A
        // segment seen end-on has no length, and its first end is used.
        const double f = lengthSquared > 0.0
                             ? std::clamp(((px - sa._x) * dx + (py - sa._y) * dy) / lengthSquared, 0.0, 1.0)
                             : 0.0;
        const double ex = sa._x + f * dx - px, ey = sa._y + f * dy - py;
        // Compares squares to avoid a root: an offset of (2, 2) gives 8 and is within 9, while (3,
        // 1) gives 10 and is not.
        if (ex * ex + ey * ey > linePickRadius * linePickRadius) {
            continue;
        }
        const Vector3 point = wa + (wb - wa) * f;
        // Projected onto the ray, so the direction must have length 1 for this to compare with
        // mesh distances.
        const double distance = (point - ray.origin).Dot(ray.direction);
        if (!best || distance < best->distance) {
            best = LineHit{distance, point, int(s / 2)};
        }
    }
    return best;
}

ShapePath pathOf(const LeafVisit& visit) {
    std::vector<Object*> shapes;
    for (const ShapeImpl* shape : *visit.path) {
        // The const is cast away because ShapePath takes a list of plain Object pointers.
        shapes.push_back(const_cast<IShape*>(static_cast<const IShape*>(shape)));
    }
    return ShapePath(std::move(shapes), *visit.matrices);
}
} // namespace

std::vector<ShapePath> pickRenderList(const ViewpointRenderListImpl& list, int x, int y,
                                      const LayerSet* layers) {
    std::vector<ShapePath> paths;
    for (const ViewpointImpl* viewpoint : list.viewpoints()) {
        std::vector<ShapePath> found = pickViewpoint(*viewpoint, list.width(), list.height(), x, y, layers);
        paths.insert(paths.end(), std::make_move_iterator(found.begin()),
                     std::make_move_iterator(found.end()));
    }
    // Each viewpoint's list is already sorted, but their concatenation is not. Stable, so hits at
    // equal distance keep the order of the viewpoints.
    std::stable_sort(paths.begin(), paths.end(), [](const ShapePath& p, const ShapePath& q) {
        return p.GetDistance() < q.GetDistance();
    });
    return paths;
}

std::vector<ShapePath> pickViewpoint(const ViewpointImpl& viewpoint, int width, int height, int x, int y,
                                     const LayerSet* layers) {
    std::vector<ShapePath> paths;
    // Aims at the pixel's centre: x = 400 in a width of 800 gives 400.5 and an ndcX of 0.00125.
    const double px = x + 0.5;
    const double py = y + 0.5;
    const double ndcX = px / width * 2.0 - 1.0;
    const double ndcY = 1.0 - py / height * 2.0;
    // The two distances serve only when the viewpoint has none set. They shape the matrix used to
    // unproject, and do not limit how far the ray reaches.
    const Projection projection = viewpoint.projection(width, height, 0.01, 1000.0);
    const Matrix viewProjection = projection.projection * projection.view;
    const Matrix unproject = viewProjection.Inverse();
    // The pixel's points on the near and far planes; their difference gives the ray's direction.
    const Vector3 a = unproject.TransformPoint({ndcX, ndcY, -1.0});
    const Vector3 b = unproject.TransformPoint({ndcX, ndcY, 1.0});
    // A perspective ray starts at the camera, so distances count from the eye. A parallel one
    // starts at its own point on the near plane.
    Ray ray{viewpoint.IsPerspective() ? viewpoint.GetViewingMatrix().GetTranslation() : a, b - a};
    ray.direction.Normalize();
    // Distances then count from the moved origin, which shifts them all alike and keeps their
    // order.
    if (!viewpoint.IsPerspective() && !viewpoint.hasNearFar()) {
        ray.origin = ray.origin - ray.direction * 1e6; // without clipping planes it sees its whole axis
    }
    const Screen screen{viewProjection, width, height};
    const LayerSet& viewLayers = viewpoint.GetLayerSet();
    walkViewpoint(viewpoint, layers, [&](const LeafVisit& visit) {
        // A leaf without a material skips this test and stays pickable.
        if (visit.material && !visit.material->data().visibleLayers.Intersects(viewLayers)) {
            return;
        }
        const Matrix& world = *visit.world;
        if (visit.leaf->kind() == ShapeKind::Mesh) {
            const Matrix toLeaf = world.Inverse();
            // The local direction is not normalised again, so that a distance along it also holds
            // for the world ray, as the hit point below requires.
            const Ray local{toLeaf.TransformPoint(ray.origin), toLeaf.TransformDirection(ray.direction)};
            const std::optional<PickHit> hit =
                intersectMesh(static_cast<const MeshShapeImpl&>(*visit.leaf), local);
            if (!hit) {
                return;
            }
            const Vector3 point = ray.origin + ray.direction * hit->distance;
            // Normals need the transposed inverse to stay perpendicular under uneven scaling: with
            // x scaled by 2, (1, 1, 0) becomes (0.5, 1, 0) before normalising.
            Vector3 normal = toLeaf.Transposed().TransformDirection(hit->normal);
            normal.Normalize();
            // Both faces can be hit, so the normal is turned towards the viewer.
            if (normal.Dot(ray.direction) > 0.0) {
                normal = -normal;
            }
            ShapePath path = pathOf(visit);
            path.SetHit(Vector4(point, 1.0), Vector4(normal, 0.0), PK_TRIANGLE, hit->primitive,
                        hit->distance);
            paths.push_back(std::move(path));
        } else if (visit.leaf->kind() == ShapeKind::Line) {
            const auto hit =
                intersectLine(static_cast<const LineShapeImpl&>(*visit.leaf), world, ray, screen, px, py);
            if (!hit) {
                return;
            }
            ShapePath path = pathOf(visit);
            // A line has no surface normal; the direction back along the ray stands in for it.
            path.SetHit(Vector4(hit->point, 1.0), Vector4(-ray.direction, 0.0), PK_LINE, hit->segment,
                        hit->distance);
            paths.push_back(std::move(path));
        }
    });
    std::stable_sort(paths.begin(), paths.end(), [](const ShapePath& p, const ShapePath& q) {
        return p.GetDistance() < q.GetDistance();
    });
    return paths;
}

} // namespace RED::detail
