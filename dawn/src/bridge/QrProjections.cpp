/*
 * Computes texture coordinates for mesh vertices from the placement of a legacy texture map. A
 * projection is built from a material view or an image view, directly or by walking a texture-map
 * tree, and its mode selects one member function. project() calls that function, then scales,
 * offsets and flips the result as the mode requires. The setters of the axis, the directions and
 * the angle each recompute the turned directions, so they may be called in any order before
 * projecting. apply() runs project() over the corners of a section's triangles and writes finite
 * results back in place.
 */
#include "bridge/QrProjections.h"

#include "asset/asset/MeshSection.h"

#include "CSln9/ISlnShader.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorin::dawn {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kProjectionTwoPi = 6.2831855f;
constexpr float kInvPi = 0.31830987f;
constexpr float kInvTwoPi = 0.15915494f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.295776f;
// The depth below which a side face of mode 8 is not pushed off its plane.
constexpr float kSideDepth = 0.001f;

glm::vec3 projectionPoint(const CSlnPoint& point) {
    return {static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)};
}

// The arc cosine of a value that rounding may have carried past [-1, 1].
float safeAcos(float value) {
    return std::acos(std::clamp(value, -1.0f, 1.0f));
}

// A value divided by a size; a size of zero leaves it undivided.
float divided(float value, float size) {
    return size == 0.0f ? value : value / size;
}

// The arc length that a chord of `length` spans at the angle `angle`, with the chord's sign.
float unrolled(float chord, float length, float angle) {
    const float half = std::sin(angle / 2.0f);
    // A zero sine would divide by zero below; the chord is then taken as its own arc.
    if (half == 0.0f) {
        return chord;
    }
    // A chord of this length spans the angle on a circle of radius length / (2 * half), and the
    // radius times the angle is the arc. Length 1 at a right angle gives 1.5708 / 1.4142, about
    // 1.11.
    const float arc = length * angle / (2.0f * half);
    return chord < 0.0f ? -arc : arc;
}

// A cylindrical projection of r (the position from the origin) about the direction `around`:
// (the coordinate along `across`, unrolled onto the cylinder, and the coordinate along
// `around`); none when the normal lies along `around`.
std::optional<glm::vec2> cylindrical(const glm::vec3& r, const glm::vec3& n, const glm::vec3& axis,
                                     const glm::vec3& around, const glm::vec3& across) {
    const float d = glm::dot(n, around);
    // Caps of the cylinder are left out. For unit vectors the limit also keeps n - d * around long
    // enough to normalize: at 0.99 its length is still about 0.14.
    if (std::abs(d) > 0.99f) {
        return std::nullopt;
    }
    float a = glm::dot(r, across);
    const float along = glm::dot(r, around);
    const glm::vec3 m = glm::normalize(n - d * around);
    const float c = glm::dot(m, axis);
    // At exactly 1 or -1 the flat coordinate is kept, and beyond them acos would give no number.
    if (c > -1.0f && c < 1.0f) {
        const float angle = std::acos(c);
        if (angle != 0.0f) {
            // The chord runs from the origin to the point, measured in the directions `axis` and
            // `across` only; the height along `around` takes no part in the unrolling.
            const float h = glm::dot(r, axis);
            a = unrolled(a, std::sqrt(h * h + a * a), angle);
        }
    }
    return glm::vec2{a, along};
}

struct CodeMode {
    std::uint32_t mode;
    std::uint32_t flags;
};

// The mode and flags of a legacy mapping code; none for a code without one.
std::optional<CodeMode> modeOfCode(std::int32_t code) {
    // The code is the index, so the order of the entries matters. Code 8 is the mode of code 1
    // restricted to facing faces, and no code leads to kSpherical.
    static constexpr CodeMode kCodes[] = {
        {QrProjections::kFromNormal, 0},   {QrProjections::kPlanarWithSides, 0},
        {QrProjections::kPlanar, 0},       {QrProjections::kRadial, 0},
        {QrProjections::kCylindricalU, 0}, {QrProjections::kCylindricalV, 0},
        {QrProjections::kTurn, 0},         {QrProjections::kFacetPlanar, 0},
        {QrProjections::kPlanarWithSides, QrProjections::kFacingOnly},
    };
    if (code < 0 || code >= static_cast<std::int32_t>(std::size(kCodes))) {
        return std::nullopt;
    }
    return kCodes[code];
}

// Gives a projection the placement a texture map or an image node holds: origin, axis, turn,
// the two texture directions and the offset.
template <class View>
void placeAs(QrProjections& projection, const View& view) {
    const glm::vec3 origin = projectionPoint(view.getOrigin());
    const glm::vec3 axis = projectionPoint(view.getAxis());
    const glm::vec3 u = projectionPoint(view.getUDirection());
    const glm::vec3 v = projectionPoint(view.getVDirection());
    projection.setOrigin(origin.x, origin.y, origin.z);
    projection.setAxis(axis.x, axis.y, axis.z);
    projection.setAngle(static_cast<float>(view.getAngle()));
    projection.setUDirection(u.x, u.y, u.z);
    projection.setVDirection(v.x, v.y, v.z);
    projection.setOffset(static_cast<float>(view.getUOffset()), static_cast<float>(view.getVOffset()));
}

} // namespace

void QrProjections::setAxis(float x, float y, float z) {
    m_axis = {x, y, z};
    turn();
}

void QrProjections::setUDirection(float x, float y, float z) {
    m_u = {x, y, z};
    turn();
}

void QrProjections::setVDirection(float x, float y, float z) {
    m_v = {x, y, z};
    turn();
}

// The sine and cosine are kept as members because turnCoordinates() and facetPlanar() use them
// directly, besides turn().
void QrProjections::setAngle(float degrees) {
    m_angle = degrees * kDegreesToRadians;
    m_sin = std::sin(m_angle);
    m_cos = std::cos(m_angle);
    turn();
}

// Starts from m_u and m_v each time, not from the previous turned pair, so repeated setter calls
// do not add up their rotations. With the axis (0, 0, 1) and 90 degrees, (1, 0, 0) turns into (0,
// 1, 0). The axis must have unit length for this to be a pure rotation.
void QrProjections::turn() {
    // Rodrigues' rotation by the angle about the axis, the axis taken as it is.
    const float c = m_cos;
    const float s = m_sin;
    const float k = 1.0f - c;
    const glm::vec3& a = m_axis;
    const glm::vec3 row0{c + a.x * a.x * k, a.x * a.y * k - s * a.z, a.x * a.z * k + s * a.y};
    const glm::vec3 row1{a.x * a.y * k + s * a.z, c + a.y * a.y * k, a.y * a.z * k - s * a.x};
    const glm::vec3 row2{a.x * a.z * k - s * a.y, a.y * a.z * k + s * a.x, c + a.z * a.z * k};
    const auto rotate = [&](const glm::vec3& d) {
        return glm::vec3{glm::dot(row0, d), glm::dot(row1, d), glm::dot(row2, d)};
    };
    m_turnedU = rotate(m_u);
    m_turnedV = rotate(m_v);
}

void QrProjections::setMode(std::uint32_t mode) {
    struct ModeFunction {
        std::uint32_t mode;
        Function function;
    };
    static constexpr ModeFunction kFunctions[] = {
        {kCylindricalV, &QrProjections::cylindricalV}, {kCylindricalU, &QrProjections::cylindricalU},
        {kRadial, &QrProjections::radial},             {kPlanarWithSides, &QrProjections::planarWithSides},
        {kPlanar, &QrProjections::planar},             {kFromNormal, &QrProjections::fromNormal},
        {kTurn, &QrProjections::turnCoordinates},      {kSpherical, &QrProjections::spherical},
        {kFacetPlanar, &QrProjections::facetPlanar},
    };
    // Stored even when the table has no entry for it; project() goes by this value when it decides
    // on scaling and flipping.
    m_mode = mode;
    for (const ModeFunction& entry : kFunctions) {
        if (entry.mode == mode) {
            m_function = entry.function;
        }
    }
}

std::optional<glm::vec2> QrProjections::cylindricalV(const glm::vec3& p, const glm::vec3& n,
                                                     const glm::vec2& /*t*/) const {
    return cylindrical(p - m_origin, n, m_axis, m_turnedV, m_turnedU);
}

std::optional<glm::vec2> QrProjections::cylindricalU(const glm::vec3& p, const glm::vec3& n,
                                                     const glm::vec2& /*t*/) const {
    const std::optional<glm::vec2> turned = cylindrical(p - m_origin, n, m_axis, m_turnedU, m_turnedV);
    if (!turned) {
        return std::nullopt;
    }
    // The directions were passed in swapped roles, so the pair is swapped back: x belongs to
    // m_turnedU again and y, the unrolled one, to m_turnedV.
    return glm::vec2{turned->y, turned->x};
}

// Takes the distance from the origin, stretches it by the angle between the axis and the normal as
// an arc over its chord, and lays it out in the direction the point has in the plane of the turned
// directions.
std::optional<glm::vec2> QrProjections::radial(const glm::vec3& p, const glm::vec3& n, const glm::vec2& /*t*/) const {
    const glm::vec3 r = p - m_origin;
    const float c = std::abs(glm::dot(m_axis, n));
    float length = glm::length(r);
    const float a = glm::dot(r, m_turnedU);
    const float b = glm::dot(r, m_turnedV);
    std::optional<float> angle;
    if (c < 0.0001f) {
        // A normal square to the axis gets the quarter turn directly. A normal within 0.999 of the
        // axis gets no angle, so its distance stays unstretched.
        angle = kHalfPi;
    } else if (c <= 0.999f) {
        const float t = std::acos(c);
        if (t != 0.0f) {
            angle = t;
        }
    }
    if (angle && std::sin(*angle / 2.0f) != 0.0f) {
        // The ratio of arc to chord: for c = 0.5 the angle is 1.0472 and its half has the sine
        // 0.5, so the distance grows by about 1.047.
        length *= std::abs(*angle / (2.0f * std::sin(*angle / 2.0f)));
    }
    if (a == 0.0f) {
        return glm::vec2{0.0f, length};
    }
    if (b == 0.0f) {
        return glm::vec2{length, 0.0f};
    }
    // The angle is taken in the first quadrant from absolute values, and the signs of a and b are
    // put back at the end: a = -3, b = 4 and length 5 give (-3, 4).
    const float f = std::atan2(std::abs(b), std::abs(a));
    const float u = length * std::cos(f);
    const float v = length * std::sin(f);
    return glm::vec2{a < 0.0f ? -u : u, b < 0.0f ? -v : v};
}

// Projects flat along the axis, then pushes faces that do not face it outwards by their depth, so
// that a side face does not collapse to a line in the texture.
std::optional<glm::vec2> QrProjections::planarWithSides(const glm::vec3& p, const glm::vec3& n,
                                                        const glm::vec2& /*t*/) const {
    const glm::vec3 m = -n;
    // The absolute value makes faces turned towards and away from the axis count alike. From 0.99
    // up, about 8 degrees of tilt, a face is treated as flat.
    float d = std::abs(glm::dot(m_axis, m));
    const bool side = d < 0.0001f;
    const bool facing = d >= 0.99f;
    if ((m_flags & kFacingOnly) != 0 && !facing) {
        return std::nullopt;
    }
    const glm::vec3 r = p - m_origin;
    const float h = std::abs(glm::dot(r, m_axis));
    float u = glm::dot(r, m_turnedU);
    float v = glm::dot(r, m_turnedV);
    if (facing) {
        return glm::vec2{u, v};
    }
    float du = 0.0f;
    float dv = 0.0f;
    if (side) {
        d = 0.0f;
        if (h > kSideDepth) {
            du = glm::dot(m_turnedU, m) * h;
            dv = glm::dot(m_turnedV, m) * h;
        }
    } else {
        // The push fades as the face turns towards the axis: at d = 0.6 only 0.4 of it is left.
        du = glm::dot(m_turnedU, m) * (1.0f - d) * h;
        dv = glm::dot(m_turnedV, m) * (1.0f - d) * h;
    }
    // Either branch moves a nonzero coordinate away from zero by the size of the push, whatever
    // the push's sign: u = 2 with du = -3 gives 5, and u = -2 with du = 3 gives -5.
    u = du * u > 0.0f ? u + du : u - du;
    v = dv * v > 0.0f ? v + dv : v - dv;
    return glm::vec2{u, v};
}

std::optional<glm::vec2> QrProjections::planar(const glm::vec3& p, const glm::vec3& /*n*/,
                                               const glm::vec2& /*t*/) const {
    const glm::vec3 r = p - m_origin;
    return glm::vec2{glm::dot(r, m_turnedU), glm::dot(r, m_turnedV)};
}

std::optional<glm::vec2> QrProjections::fromNormal(const glm::vec3& /*p*/, const glm::vec3& n,
                                                   const glm::vec2& /*t*/) const {
    // Maps the heading of the normal from [-pi, pi] and its z from [-1, 1] onto [0, 1]. The normal
    // (1, 0, 0) gives (0.75, 0.5).
    return glm::vec2{(std::atan2(n.x, n.y) * kInvPi + 1.0f) * 0.5f, (n.z + 1.0f) * 0.5f};
}

std::optional<glm::vec2> QrProjections::turnCoordinates(const glm::vec3& /*p*/, const glm::vec3& /*n*/,
                                                        const glm::vec2& t) const {
    // The coordinates turn about the middle of the texture and stay centred on zero. At 90
    // degrees, with size 1 and no offset, (1, 0.5) becomes (0, -0.5).
    const float e = t.x - 0.5f;
    const float f = t.y - 0.5f;
    const float u = f * m_sin + e * m_cos;
    const float v = f * m_cos - e * m_sin;
    // Size and offset are applied here, which is why project() leaves this mode out of its own
    // scaling.
    return glm::vec2{divided(u, m_size.x) + m_offset.x, divided(v, m_size.y) + m_offset.y};
}

std::optional<glm::vec2> QrProjections::spherical(const glm::vec3& p, const glm::vec3& /*n*/,
                                                  const glm::vec2& /*t*/) const {
    const glm::vec3 r = p - m_origin;
    const float along = glm::dot(r, m_axis);
    // The component along the axis is used as a cosine without normalizing r, hence the clamp: a
    // point one unit or more along the axis gives v = 1, and one level with the origin gives 0.5.
    const float v = 1.0f - safeAcos(along) * kInvPi;
    const glm::vec3 q = r - along * m_axis;
    float w = safeAcos(glm::dot(q, m_turnedU));
    // The arc cosine covers half a turn only; the side of m_turnedV picks the other half. A q
    // equal to m_turnedV gives three quarters of a turn, u = 0.75.
    if (glm::dot(q, m_turnedV) > 0.0f) {
        w = kProjectionTwoPi - w;
    }
    const float u = w * kInvTwoPi;
    return glm::vec2{u - std::floor(u), v};
}

// Projects onto a plane chosen by the normal, rounded so that nearby normals share one plane. It
// works from the x, y and z directions of the model and does not read m_axis or the turned
// directions.
std::optional<glm::vec2> QrProjections::facetPlanar(const glm::vec3& p, const glm::vec3& n,
                                                    const glm::vec2& /*t*/) const {
    const glm::vec3 m = -n;
    const float tilt = safeAcos(m.z);
    const float planar = m.x * m.x + m.y * m.y;
    float heading = 0.0f;
    // A normal straight up or down has no heading; zero is kept rather than dividing by zero.
    if (planar != 0.0f) {
        heading = safeAcos(m.x / std::sqrt(planar));
        if (m.y < 0.0f) {
            heading = kProjectionTwoPi - heading;
        }
    }
    // Rounds down to steps of two degrees: a tilt of 37.5 degrees becomes 36.
    const float tq = 2.0f * std::floor(tilt * kRadiansToDegrees / 2.0f) * kDegreesToRadians;
    const float fq = 2.0f * std::floor(heading * kRadiansToDegrees / 2.0f) * kDegreesToRadians;
    const glm::vec3 direction{std::cos(fq) * std::sin(tq), std::sin(fq) * std::sin(tq), std::cos(tq)};
    glm::vec3 e{1.0f, 0.0f, 0.0f};
    glm::vec3 f{0.0f, 1.0f, 0.0f};
    glm::vec3 origin = m_origin;
    if (std::abs(direction.x) >= 0.00001f || std::abs(direction.y) >= 0.00001f) {
        const float across = direction.x * direction.x + direction.y * direction.y;
        // Slides the origin horizontally until p lies in the plane through it that is square to
        // `direction`, so that e and f, which span that plane, measure the whole of r. A vertical
        // direction skips this, since `across` would be zero.
        origin += (glm::dot(p - m_origin, direction) / across) * glm::vec3(direction.x, direction.y, 0.0f);
        e = glm::normalize(glm::vec3(direction.y, -direction.x, 0.0f));
        f = glm::normalize(glm::cross(direction, e));
    }
    const glm::vec3 r = p - origin;
    const float g = glm::dot(r, f);
    const float h = glm::dot(r, e);
    // The angle enters here because e and f come from the normal and have not been through turn().
    return glm::vec2{1.0f - (g * m_sin + h * m_cos + m_offset.x), g * m_cos - h * m_sin + m_offset.y};
}

std::optional<glm::vec2> QrProjections::project(const glm::vec3& position, const glm::vec3& normal,
                                                const glm::vec2& uv) const {
    std::optional<glm::vec2> result = (this->*m_function)(position, normal, uv);
    if (!result) {
        return std::nullopt;
    }
    glm::vec2 t = *result;
    // These three modes do not take the common size and offset: fromNormal() and spherical()
    // already yield fractions, and turnCoordinates() has applied both itself.
    const bool scaled = m_mode != kFromNormal && m_mode != kTurn && m_mode != kSpherical;
    if (scaled) {
        t = {divided(t.x, m_size.x) + m_offset.x, divided(t.y, m_size.y) + m_offset.y};
    }
    if (m_mode == kFromNormal) {
        t.x -= 0.5f - m_offset.x;
    } else if (m_mode != kTurn) {
        t = {1.0f - t.x, 1.0f - t.y};
    }
    if (scaled) {
        // Multiplies the size back in after the flip, with a factor of a hundredth. A planar 50
        // with size 200 and no offset runs 0.25, then 0.75 after the flip, then 1.5.
        t = {t.x * m_size.x * 0.01f, t.y * m_size.y * 0.01f};
    }
    return t;
}

QrProjections QrProjections::fromTextureMap(const ISlnStandardMaterialView& view) {
    QrProjections projection;
    placeAs(projection, view);
    projection.setSize(static_cast<float>(view.getUSize()), static_cast<float>(view.getVSize()));
    if (const std::optional<CodeMode> code = modeOfCode(view.getMappingCode())) {
        projection.setMode(code->mode);
        projection.setFlags(code->flags);
    } else {
        // Without a known code the mode stays at its default, kPlanarWithSides.
        projection.setFlags(0);
    }
    return projection;
}

// An image supplies no size, so it stays 1 by 1, and only the mode of its code is used: code 8
// projects like code 1 here.
QrProjections QrProjections::fromImage(const ISlnImageView& view) {
    QrProjections projection;
    placeAs(projection, view);
    projection.setFlags(0);
    if (const std::optional<CodeMode> code = modeOfCode(view.getMappingCode())) {
        projection.setMode(code->mode);
    }
    return projection;
}

std::optional<QrProjections> QrProjections::fromTextureMapTree(const ISlnTCENode* root) {
    // A damaged tree may loop; a walk longer than this is given up.
    constexpr int kMaxDepth = 1024;
    const ISlnTCENode* node = root;
    for (int depth = 0; node != nullptr && depth < kMaxDepth; ++depth) {
        if (node->getKind() == eSlnNodeTextureMap) {
            const ISlnStandardMaterialView* view = node->getStandardMaterialView();
            // A texture map that has no texture or has it turned off does not end the search; the
            // walk goes on to its first child.
            if (view != nullptr && view->hasTexture() && view->isTextureOn()) {
                return fromTextureMap(*view);
            }
        } else if (node->getKind() == eSlnNodeImage) {
            if (const ISlnImageView* view = node->getImageView()) {
                return fromImage(*view);
            }
        }
        if (node->getChildCount() <= 0) {
            return std::nullopt;
        }
        node = node->getChild(0);
    }
    return std::nullopt;
}

void QrProjections::apply(SubMesh& section) const {
    for (const glm::uvec3& triangle : section.triangles) {
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t index = triangle[corner];
            // The three arrays may differ in length, so the index is checked against each one, and
            // a corner missing from any of them is skipped.
            if (index >= section.vertices.size() || index >= section.normals.size() || index >= section.uvs.size()) {
                continue;
            }
            // A projection of values that are not numbers leaves the coordinates as they were.
            const std::optional<glm::vec2> uv =
                project(section.vertices[index], section.normals[index], section.uvs[index]);
            if (uv && std::isfinite(uv->x) && std::isfinite(uv->y)) {
                section.uvs[index] = *uv;
            }
        }
    }
}

} // namespace quorin::dawn
