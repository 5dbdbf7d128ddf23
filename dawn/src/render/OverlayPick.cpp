/*
 * Finds the overlay point under a pixel by calculation, without asking the kit to pick.
 * pickOverlays turns the pixel into a ray through the view's clip matrix, then tests the sections
 * of the shown overlays: triangles by intersection in the section's own space, lines by their
 * distance in pixels on the screen. Both report a distance along the same ray, so one comparison
 * picks the nearest, which is then taken back to the document's space. The view's width and height
 * must be set and not zero.
 */
#include "render/OverlayPick.h"

#include "render/zavovi/REDhelpers.h"

#include "asset/asset/MeshAsset.h"
#include "asset/asset/MeshSection.h"

#include "RED/Vector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin::dawn {

namespace {

// How far from a segment, in pixels, a pick still meets it.
constexpr double kLinePickRadius = 3.0;

struct Ray {
    RED::Vector3 origin;
    RED::Vector3 direction;
};

RED::Vector3 kitVector(const glm::vec3& v) {
    return {double(v.x), double(v.y), double(v.z)};
}

// The kit's view and projection of the view: clip space as the picture is drawn.
RED::Matrix viewProjection(const OverlayView& view) {
    double nearDistance = view.clip ? view.clip->first : 0.01;
    double farDistance = view.clip ? view.clip->second : 1000.0;
    if (view.perspective) {
        // A near distance of 0 would make the depth and w rows equal and the matrix impossible to
        // invert. A clip range of 0 to 10000 gets a near distance of 0.1.
        nearDistance = std::max({nearDistance, farDistance * 1e-5, 1e-4});
    }
    // Keeps the divisions by far minus near away from zero; near and far both 5 become 5 and 6.
    if (!(farDistance > nearDistance)) {
        farDistance = nearDistance + 1.0;
    }
    RED::Matrix projection;
    if (view.perspective) {
        // halfAngle is the horizontal half angle; the vertical tangent follows the frame, so a
        // tangent of 1 at 1600 x 800 gives 0.5.
        const double tanX = std::tan(view.halfAngle);
        const double tanY = tanX * double(view.height) / double(std::max(view.width, 1));
        projection(0, 0) = float(1.0 / tanX);
        projection(1, 1) = float(1.0 / tanY);
        projection(2, 2) = float(-(farDistance + nearDistance) / (farDistance - nearDistance));
        projection(2, 3) = float(-2.0 * farDistance * nearDistance / (farDistance - nearDistance));
        // Puts the depth in front of the camera into w, which is what lets nearestSegment
        // recognise points behind it.
        projection(3, 2) = -1.0f;
        projection(3, 3) = 0.0f;
    } else {
        // sizeX and sizeY are full extents: with a size of 10, x = 5 lands on the edge at 1.
        projection(0, 0) = float(2.0 / view.sizeX);
        projection(1, 1) = float(2.0 / view.sizeY);
        projection(2, 2) = float(-2.0 / (farDistance - nearDistance));
        projection(2, 3) = float(-(farDistance + nearDistance) / (farDistance - nearDistance));
    }
    // The viewing matrix places the camera in the world, so its inverse brings world points to the
    // camera before projection.
    return projection * view.viewing.Inverse();
}

// The distance is measured along the ray of pickOverlays, whose direction has unit length, for
// triangles and segments alike.
struct Hit {
    double distance;
    RED::Vector3 point;  // the kit's space
    RED::Vector3 normal; // the kit's space, unit, against the ray
    std::optional<std::uint32_t> handle;
};

// The nearest triangle of a section along the ray, in the section's space.
std::optional<std::pair<double, RED::Vector3>> nearestTriangle(const SubMesh& mesh, const Ray& ray) {
    std::optional<std::pair<double, RED::Vector3>> best;
    const std::size_t count = mesh.vertices.size();
    for (const glm::uvec3& triangle : mesh.triangles) {
        // Triangles naming a vertex that does not exist are skipped rather than read.
        if (triangle.x >= count || triangle.y >= count || triangle.z >= count) {
            continue;
        }
        const RED::Vector3 p0 = kitVector(mesh.vertices[triangle.x]);
        const RED::Vector3 e1 = kitVector(mesh.vertices[triangle.y]) - p0;
        const RED::Vector3 e2 = kitVector(mesh.vertices[triangle.z]) - p0;
        const RED::Vector3 pv = ray.direction.Cross(e2);
        const double det = e1.Dot(pv);
        // Near zero the ray runs parallel to the triangle or the triangle has no area. Testing the
        // absolute value accepts both facings.
        if (std::abs(det) < 1e-18) {
            continue;
        }
        const double inverse = 1.0 / det;
        const RED::Vector3 tv = ray.origin - p0;
        const double u = tv.Dot(pv) * inverse;
        // u and v are the shares of e1 and e2 at the hit point. A ray from (0.25, 0.25, 2) along
        // -z onto the triangle (0,0,0), (1,0,0), (0,1,0) gives u = v = 0.25 and a distance of 2.
        if (u < 0.0 || u > 1.0) {
            continue;
        }
        const RED::Vector3 qv = tv.Cross(e1);
        const double v = ray.direction.Dot(qv) * inverse;
        if (v < 0.0 || u + v > 1.0) {
            continue;
        }
        const double distance = e2.Dot(qv) * inverse;
        if (distance > 0.0 && (!best || distance < best->first)) {
            // The normal is neither of unit length nor turned towards the viewer yet; pickOverlays
            // does both.
            best = std::make_pair(distance, e1.Cross(e2));
        }
    }
    return best;
}

// The nearest segment of a section passing within the pick radius of the pixel's centre
// (`px`, `py`, from the top left), by its distance along the ray, and its point nearest the pixel.
std::optional<std::pair<double, RED::Vector3>> nearestSegment(const SubLine& line, const RED::Matrix& world,
                                                              const RED::Matrix& clip,
                                                              const OverlayView& view, const Ray& ray,
                                                              double px, double py) {
    // Returns pixel coordinates from the top left, with w kept in the third component for the test
    // below.
    const auto project = [&](const RED::Vector3& point) {
        const RED::Vector4 c = clip * RED::Vector4(point, 1.0);
        const double w = c._w != 0.0 ? c._w : 1e-12;
        return RED::Vector3{(c._x / w * 0.5 + 0.5) * view.width, (0.5 - c._y / w * 0.5) * view.height, w};
    };
    std::optional<std::pair<double, RED::Vector3>> best;
    const std::size_t count = line.vertices.size();
    for (const glm::uvec2& segment : line.segments) {
        if (segment.x >= count || segment.y >= count) {
            continue;
        }
        const RED::Vector3 wa = world.TransformPoint(kitVector(line.vertices[segment.x]));
        const RED::Vector3 wb = world.TransformPoint(kitVector(line.vertices[segment.y]));
        const RED::Vector3 sa = project(wa);
        const RED::Vector3 sb = project(wb);
        // An end behind a perspective camera would project mirrored, so the whole segment is
        // dropped.
        if (sa._z <= 0.0 || sb._z <= 0.0) {
            continue;
        }
        const double dx = sb._x - sa._x;
        const double dy = sb._y - sa._y;
        const double lengthSquared = dx * dx + dy * dy;
        // Fraction of the segment's point nearest the pixel, held between its ends; a segment seen
        // end-on counts as a point. From (100, 50) to (200, 50), the pixel centre (130.5, 52.5)
        // gives 0.305 and lies 2.5 pixels away, within the radius of 3.
        const double f = lengthSquared > 0.0
                             ? std::clamp(((px - sa._x) * dx + (py - sa._y) * dy) / lengthSquared, 0.0, 1.0)
                             : 0.0;
        const double ex = sa._x + f * dx - px;
        const double ey = sa._y + f * dy - py;
        if (ex * ex + ey * ey > kLinePickRadius * kLinePickRadius) {
            continue;
        }
        const RED::Vector3 point = wa + (wb - wa) * f;
        const double distance = (point - ray.origin).Dot(ray.direction);
        // Among segments within the radius the nearest along the ray wins, not the one closest in
        // pixels.
        if (!best || distance < best->first) {
            best = std::make_pair(distance, point);
        }
    }
    return best;
}

} // namespace

std::optional<PickResult> pickOverlays(const std::vector<OverlayShown>& overlays, const RED::Matrix& origin,
                                       const OverlayView& view, int column, int row) {
    // Aims at the pixel's centre. Rows count downwards and clip space upwards, hence the flipped
    // y: in a 100 x 100 view, pixel (0, 0) becomes (-0.99, 0.99).
    const double px = column + 0.5;
    const double py = row + 0.5;
    const double ndcX = px / view.width * 2.0 - 1.0;
    const double ndcY = 1.0 - py / view.height * 2.0;
    const RED::Matrix clip = viewProjection(view);
    const RED::Matrix unproject = clip.Inverse();
    const RED::Vector3 a = unproject.TransformPoint({ndcX, ndcY, -1.0});
    const RED::Vector3 b = unproject.TransformPoint({ndcX, ndcY, 1.0});
    // Perspective distances start at the camera, parallel ones at the near plane; a and b are the
    // pixel's points on the near and far planes.
    Ray ray{view.perspective ? view.viewing.GetTranslation() : a, b - a};
    ray.direction.Normalize();
    if (!view.perspective && !view.clip) {
        // A parallel view without clipping planes sees its whole axis.
        ray.origin = ray.origin - ray.direction * 1e6;
    }

    std::optional<Hit> best;
    const auto consider = [&best](Hit hit) {
        // The first of equally near hits stays, as the kit keeps the order it met them in.
        if (!best || hit.distance < best->distance) {
            best = hit;
        }
    };
    for (const OverlayShown& overlay : overlays) {
        if (!overlay.mesh) {
            continue;
        }
        const RED::Matrix world = origin * zavovi::toMatrix(overlay.matrix);
        const RED::Matrix toLeaf = world.Inverse();
        // The local direction is not normalised here: the distance found with it is used unchanged
        // along the world ray below.
        const Ray local{toLeaf.TransformPoint(ray.origin), toLeaf.TransformDirection(ray.direction)};
        const std::vector<std::shared_ptr<MeshSection>>& sections = overlay.mesh->sections();
        for (std::size_t part = 0; part < sections.size(); ++part) {
            // A part of zero or more restricts the overlay to that section; a negative one takes
            // them all.
            if (overlay.part >= 0 && std::size_t(overlay.part) != part) {
                continue;
            }
            // Handles belong to overlays shown whole; a section beyond the end of the list has
            // none.
            const std::optional<std::uint32_t> handle =
                overlay.part < 0 && part < overlay.handles.size() ? overlay.handles[part] : std::nullopt;
            if (const auto* triangles = dynamic_cast<const SubMesh*>(sections[part].get())) {
                const auto hit = nearestTriangle(*triangles, local);
                if (!hit) {
                    continue;
                }
                // Normals go through the inverse transpose so that they stay perpendicular under
                // uneven scaling: a leaf stretched twofold in x turns (1, 1, 0) into the direction
                // (0.5, 1, 0).
                RED::Vector3 normal = toLeaf.Transposed().TransformDirection(hit->second);
                normal.Normalize();
                if (normal.Dot(ray.direction) > 0.0) {
                    normal = -normal;
                }
                consider({hit->first, ray.origin + ray.direction * hit->first, normal, handle});
            } else if (const auto* lines = dynamic_cast<const SubLine*>(sections[part].get())) {
                const auto hit = nearestSegment(*lines, world, clip, view, ray, px, py);
                if (hit) {
                    // A line has no surface, so its normal points back along the ray, and it
                    // carries no handle.
                    consider({hit->first, hit->second, -ray.direction, std::nullopt});
                }
            }
        }
    }
    if (!best) {
        return std::nullopt;
    }
    // The hits were found with the origin applied; its inverse returns them to the document's
    // space, and the normal is made unit length again in case the origin scales.
    const RED::Matrix toDocument = origin.Inverse();
    RED::Vector3 normal = toDocument.TransformDirection(best->normal);
    normal.Normalize();
    const RED::Vector3 point = toDocument.TransformPoint(best->point);
    PickResult result;
    result.position = glm::vec3(float(point._x), float(point._y), float(point._z));
    result.normal = glm::vec3(float(normal._x), float(normal._y), float(normal._z));
    result.handle = best->handle;
    return result;
}

} // namespace quorin::dawn
