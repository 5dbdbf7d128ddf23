/*
 * Bakes diffuse light by tracing rays with Embree on the processor. The shape tree is first
 * flattened into a Scene of world-space triangles and lights, from which a Tracer is built. Then
 * light is gathered at each triangle's centre, over a grid on the ground and at a grid of probes
 * around the building. The gathering functions share the scene, the tracer and one progress
 * counter, and follow light that strikes the scene for a set number of bounces. A stop request is
 * polled throughout, and a stopped bake returns an empty result.
 */
#include "GIBaker.h"

#include "KitAccess.h"
#include "ShapeWalk.h"

#include "RED/IMeshShape.h"
#include "core/Threads.h"
#include "material/MaterialImpl.h"
#include "scene/LightShapeImpl.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <memory>
#include <numbers>

namespace ART::detail {

namespace {
using RED::Vector3;

// How often the stop request is looked at, in rays.
constexpr int raysBetweenStopChecks = 64;
// Embree numbers geometries in the order they are attached, so the ground has this number only as
// long as build attaches the scene's triangles first.
constexpr unsigned int groundGeometry = 1;

// A light in world space, with its intensity already multiplied into its colour.
struct Light {
    const RED::Object* shape = nullptr;
    RED::detail::LightKind kind = RED::detail::LightKind::Point;
    Vector3 position;
    Vector3 direction; // the way the light travels
    RED::Color color;
    int attenuation = RED::ATN_NONE;
    // Cosines of the spot's cone angles: full light above cosInner, none at or below cosOuter.
    double cosInner = 1.0;
    double cosOuter = -1.0;
    // True when the caller listed the light as baked; its direct light then also goes into the
    // separate baked caches and into the probes.
    bool baked = false;
};

// One mesh's share of Scene::triangles. The run is unbroken because addMesh appends a whole mesh
// before the next one starts.
struct MeshRange {
    RED::Object* shape = nullptr;
    RED::Matrix world;
    std::uint32_t firstTriangle = 0;
    std::uint32_t triangleCount = 0;
};

// A surface light bounces off: its diffuse colour, as the ray tracer shares energy (none for glass
// and unlit surfaces, which the bake's rays pass or ignore). Without a material, the renderer's
// light grey.
struct Surface {
    RED::Color albedo{0.6};
    bool traced = true; // false: light passes (glass)
};

Surface surfaceOf(const RED::Object* material) {
    // A null material or one of another class fails the cast and gets the default grey.
    const auto* kit = dynamic_cast<const RED::detail::MaterialImpl*>(material);
    if (!kit) {
        return {};
    }
    const RED::detail::MaterialData& m = kit->data();
    // The three channels are averaged: a transmission of (0.9, 0.6, 0.3) gives 0.6, above one
    // half, so the surface counts as glass.
    const float transmission = (m.transmission.R + m.transmission.G + m.transmission.B) / 3.0f;
    if (m.model == RED::detail::MaterialModel::Realistic && transmission > 0.5f) {
        return {RED::Color::BLACK, false};
    }
    // An unlit surface still blocks rays, but being black it sends nothing back.
    if (m.unlit) {
        return {RED::Color::BLACK, true};
    }
    const bool realistic = m.model == RED::detail::MaterialModel::Realistic;
    const auto share = [&](float diffuse, float reflection, float through) {
        // What is reflected or let through is not left for diffuse light: diffuse 0.8 with
        // reflection 0.25 and transmission 0.5 leaves 0.8 * 0.75 * 0.5 = 0.3. Other material
        // models keep their diffuse colour whole.
        return realistic ? diffuse * (1.0f - reflection) * (1.0f - through) : diffuse;
    };
    return {RED::Color(share(m.diffuse.R, m.reflection.R, m.transmission.R),
                       share(m.diffuse.G, m.reflection.G, m.transmission.G),
                       share(m.diffuse.B, m.reflection.B, m.transmission.B)),
            true};
}

// The flattened scene. Vertices are x, y, z triples, triangles are triples of vertex indices, and
// surfaces runs parallel to the triangles. Glass is in triangles but not in traced, so it receives
// light without blocking it.
struct Scene {
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<Surface> surfaces; // per triangle
    // The triangles light does not pass, as Embree numbers them, and the bounds of those of
    // architectural size (the probe grid covers them, not a kilometres-wide ground).
    std::vector<std::uint32_t> traced;
    // The bounds start inside out, so the first point sets both ends. A low above its high later
    // means that nothing was added.
    RED::Vector3 buildingLow{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::max()};
    RED::Vector3 buildingHigh{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::max()};
    std::vector<MeshRange> meshes;
    std::vector<Light> lights;
    Vector3 low{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                std::numeric_limits<double>::max()};
    Vector3 high{-std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                 -std::numeric_limits<double>::max()};

    // The index counts vertices, not floats.
    [[nodiscard]] Vector3 vertex(std::uint32_t index) const {
        return {vertices[3 * index], vertices[3 * index + 1], vertices[3 * index + 2]};
    }
};

// Appends one mesh to the scene in world space. A mesh without float positions or without
// triangles is left out entirely and gets no cache.
void addMesh(Scene& scene, const WalkedLeaf& leaf) {
    const auto* mesh = leaf.leaf->As<RED::IMeshShape>();
    const float* positions = nullptr;
    int components = 0;
    RED::MESH_FORMAT format = RED::MFT_ZERO;
    const int* indices = nullptr;
    int triangles = 0;
    int vertices = 0;
    mesh->GetVerticesCount(vertices);
    if (mesh->GetArray(positions, components, format, RED::MCL_VERTEX) != RED_OK || !positions ||
        components < 3 || format != RED::MFT_FLOAT || mesh->GetTriangles(indices, triangles) != RED_OK ||
        triangles < 1) {
        return;
    }
    // The mesh's indices start at 0, so they are shifted by the number of vertices already stored:
    // with 100 present, its index 2 becomes 102.
    const auto base = std::uint32_t(scene.vertices.size() / 3);
    for (int v = 0; v < vertices; ++v) {
        const float* p = positions + std::size_t(v) * std::size_t(components);
        const Vector3 world = leaf.world.TransformPoint({p[0], p[1], p[2]});
        scene.vertices.insert(scene.vertices.end(), {float(world._x), float(world._y), float(world._z)});
        scene.low = {std::min(scene.low._x, world._x), std::min(scene.low._y, world._y),
                     std::min(scene.low._z, world._z)};
        scene.high = {std::max(scene.high._x, world._x), std::max(scene.high._y, world._y),
                      std::max(scene.high._z, world._z)};
    }
    // The range starts at the current end of the triangle list, so it must be taken before the
    // loop below appends.
    MeshRange range{leaf.leaf, leaf.world, std::uint32_t(scene.triangles.size() / 3), 0};
    const Surface surface = surfaceOf(leaf.material);
    constexpr double architecturalSize = 200.0;
    for (int t = 0; t < triangles; ++t) {
        const int a = indices[3 * t], b = indices[3 * t + 1], c = indices[3 * t + 2];
        if (a < 0 || b < 0 || c < 0 || a >= vertices || b >= vertices || c >= vertices) {
            continue; // an index outside the mesh is not drawn either
        }
        // Read before the insertion, while the list's size still equals the new triangle's number.
        const std::uint32_t index = std::uint32_t(scene.triangles.size() / 3);
        scene.triangles.insert(scene.triangles.end(),
                               {base + std::uint32_t(a), base + std::uint32_t(b), base + std::uint32_t(c)});
        scene.surfaces.push_back(surface);
        // This list turns Embree's primitive numbers back into scene triangles, so its order must
        // match the one build hands over.
        if (surface.traced) {
            scene.traced.push_back(index);
        }
        const Vector3 pa = scene.vertex(base + std::uint32_t(a)), pb = scene.vertex(base + std::uint32_t(b)),
                      pc = scene.vertex(base + std::uint32_t(c));
        // The longest side decides. A triangle with a 300 unit side is left out of the building's
        // bounds, though it still blocks and receives light.
        if (std::max({(pb - pa).GetLength(), (pc - pb).GetLength(), (pa - pc).GetLength()}) < architecturalSize) {
            for (const Vector3& p : {pa, pb, pc}) {
                scene.buildingLow = {std::min(scene.buildingLow._x, p._x), std::min(scene.buildingLow._y, p._y),
                                     std::min(scene.buildingLow._z, p._z)};
                scene.buildingHigh = {std::max(scene.buildingHigh._x, p._x),
                                      std::max(scene.buildingHigh._y, p._y),
                                      std::max(scene.buildingHigh._z, p._z)};
            }
        }
        // Counts only triangles that were kept, so skipped ones leave no gap in the range.
        ++range.triangleCount;
    }
    scene.meshes.push_back(range);
}

// Takes in switched-on lights with a position or direction. Leaves that are neither meshes nor
// lights end here too and fail the cast.
void addLight(Scene& scene, const WalkedLeaf& leaf, const BakeSettings& settings) {
    const auto* shape = dynamic_cast<const RED::detail::LightShapeImpl*>(leaf.leaf);
    if (!shape || shape->data().renderModes[RED::RM_ACTIVATED] == 0) {
        return;
    }
    const RED::detail::LightData& data = shape->data();
    if (data.kind == RED::detail::LightKind::Ambient || data.kind == RED::detail::LightKind::Sky) {
        return; // the sky of the bake stands for them
    }
    Light light;
    light.shape = leaf.leaf;
    light.kind = data.kind;
    light.position = leaf.world.TransformPoint(data.position);
    light.direction = leaf.world.TransformDirection(data.direction);
    // The transform may scale, and the spot's cone test needs a unit vector.
    light.direction.Normalize();
    light.color = RED::Color(data.diffuse.R * data.intensity, data.diffuse.G * data.intensity,
                             data.diffuse.B * data.intensity);
    light.attenuation = data.attenuation;
    if (data.kind == RED::detail::LightKind::Spot) {
        light.cosInner = std::cos(data.innerAngle);
        // The sum is held at pi because the cosine rises again beyond it: 2.5 + 1.0 = 3.5 would
        // give -0.94, while the clamped angle gives -1, a cone open all round.
        light.cosOuter = std::cos(std::min(data.innerAngle + data.falloffAngle, std::numbers::pi));
    }
    light.baked = std::find(settings.bakedLights.begin(), settings.bakedLights.end(), leaf.leaf) !=
                  settings.bakedLights.end();
    scene.lights.push_back(light);
}

// A small, fast generator: every point has its own fixed sequence, so a bake is repeatable.
class Random {
public:
    // The + 1 keeps seed 0 from giving state 0, from which the shifts below could never leave.
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        // The upper 53 bits are scaled by 2^-53, which gives a value from 0 up to but not
        // including 1.
        return double(m_state >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    std::uint64_t m_state;
};

// A cosine-distributed direction around the unit normal n.
Vector3 cosineDirection(const Vector3& n, Random& random) {
    // The helper must not be parallel to n, or the cross product would vanish; near the x axis the
    // y axis is taken.
    const Vector3 helper = std::abs(n._x) < 0.9 ? Vector3::XAXIS : Vector3::YAXIS;
    Vector3 t = n.Cross(helper);
    t.Normalize();
    const Vector3 b = n.Cross(t);
    const double u = random.next();
    const double phi = 2.0 * std::numbers::pi * random.next();
    // A point spread evenly over the unit disc is lifted onto the hemisphere: u = 0.25 gives
    // radius 0.5 and height 0.866. Directions so drawn already carry the cosine factor, so callers
    // take a plain average.
    const double r = std::sqrt(u);
    return t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + n * std::sqrt(std::max(0.0, 1.0 - u));
}

RED::Color add(const RED::Color& a, const RED::Color& b, double weight = 1.0) {
    return RED::Color(a.R + b.R * weight, a.G + b.G * weight, a.B + b.B * weight);
}

// Embree builds the scene with as many threads as the kit may use.
std::string deviceConfig() {
    return "threads=" + std::to_string(RED::detail::workerThreads());
}

// The Embree side: the scene's triangles (geometry 0) and the ground (geometry 1).
class Tracer {
public:
    // A device that cannot be made stays null, which build reports as failure.
    Tracer() : m_device(rtcNewDevice(deviceConfig().c_str())) {}
    ~Tracer() {
        // The scene belongs to the device and is released first. It is null when build was never
        // called, as for a bake without triangles.
        if (m_scene) {
            rtcReleaseScene(m_scene);
        }
        if (m_device) {
            rtcReleaseDevice(m_device);
        }
    }
    // Two copies would release the same Embree handles twice.
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // Must succeed before any ray is traced; it is called once per tracer.
    bool build(const Scene& scene, const BakeSettings& settings) {
        if (!m_device) {
            return false;
        }
        m_scene = rtcNewScene(m_device);
        // Only the triangles that stop light are handed over, so primitive p of geometry 0 is
        // scene triangle scene.traced[p], not p itself.
        std::vector<std::uint32_t> traced;
        traced.reserve(scene.traced.size() * 3);
        for (const std::uint32_t t : scene.traced) {
            traced.insert(traced.end(), {scene.triangles[3 * t], scene.triangles[3 * t + 1], scene.triangles[3 * t + 2]});
        }
        attach(scene.vertices, traced);
        if (settings.hasGround) {
            // The ground reaches 100 times the scene's larger horizontal size from its centre, so
            // low rays meet it and not the sky: a scene 20 wide gets 2000 each way.
            const double extent =
                std::max({scene.high._x - scene.low._x, scene.high._y - scene.low._y, 1.0}) * 100.0;
            const double cx = (scene.low._x + scene.high._x) * 0.5, cy = (scene.low._y + scene.high._y) * 0.5;
            const float z = float(settings.groundAltitude);
            const std::vector<float> corners{
                float(cx - extent), float(cy - extent), z, float(cx + extent), float(cy - extent), z,
                float(cx + extent), float(cy + extent), z, float(cx - extent), float(cy + extent), z};
            // Two triangles make the square. They are not part of Scene, so a hit on this geometry
            // must not be looked up there.
            attach(corners, {0, 1, 2, 0, 2, 3});
        }
        // Embree needs the commit before it can trace, and the error query after it also covers
        // the calls made while attaching.
        rtcCommitScene(m_scene);
        return rtcGetDeviceError(m_device) == RTC_ERROR_NONE;
    }

    struct Hit {
        unsigned int geometry = RTC_INVALID_GEOMETRY_ID; // RTC_INVALID_GEOMETRY_ID for none
        unsigned int primitive = 0;
        float distance = 0.0f;
    };

    // What the ray meets first.
    [[nodiscard]] Hit trace(const Vector3& origin, const Vector3& direction) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit query{};
        setRay(query.ray, origin, direction, std::numeric_limits<float>::infinity());
        // Embree leaves this field alone on a miss, so it has to hold the invalid number
        // beforehand.
        query.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        query.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scene, &context, &query);
        // On a hit tfar holds the distance in lengths of the direction, a true distance only for
        // unit directions.
        return {query.hit.geomID, query.hit.primID, query.ray.tfar};
    }

    // The geometry hit along the ray (RTC_INVALID_GEOMETRY_ID for none).
    unsigned int hit(const Vector3& origin, const Vector3& direction) const {
        return trace(origin, direction).geometry;
    }

    bool occluded(const Vector3& origin, const Vector3& direction, double distance) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray{};
        setRay(ray, origin, direction, float(distance));
        rtcOccluded1(m_scene, &context, &ray);
        // Embree marks a blocked ray by setting tfar to minus infinity. It may stop at whichever
        // hit it finds first, so this costs less than trace.
        return ray.tfar < 0.0f;
    }

private:
    static void setRay(RTCRay& ray, const Vector3& origin, const Vector3& direction, float distance) {
        ray.org_x = float(origin._x);
        ray.org_y = float(origin._y);
        ray.org_z = float(origin._z);
        ray.dir_x = float(direction._x);
        ray.dir_y = float(direction._y);
        ray.dir_z = float(direction._z);
        // Rays start exactly at their origin, so callers lift points off the surface to keep a ray
        // from meeting the triangle it leaves.
        ray.tnear = 0.0f;
        ray.tfar = distance;
        ray.mask = ~0u;
        ray.flags = 0;
    }

    // Copies the arrays into buffers that Embree owns, so the caller's vectors may go once this
    // returns.
    void attach(const std::vector<float>& vertices, const std::vector<std::uint32_t>& triangles) {
        RTCGeometry geometry = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        const std::size_t vertexCount = vertices.size() / 3;
        const std::size_t triangleCount = triangles.size() / 3;
        // Embree reads vertices 16 bytes at a time: one float more than needed.
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), vertexCount + 1));
        auto* t = static_cast<std::uint32_t*>(rtcSetNewGeometryBuffer(
            geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(std::uint32_t), triangleCount));
        // A failed allocation skips the copy and leaves a device error for build to find.
        if (v && t) {
            std::copy(vertices.begin(), vertices.end(), v);
            std::copy(triangles.begin(), triangles.end(), t);
        }
        // A geometry is committed before the scene is. The scene then keeps its own reference, so
        // the local one can be released.
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(m_scene, geometry);
        rtcReleaseGeometry(geometry);
    }

    RTCDevice m_device = nullptr;
    RTCScene m_scene = nullptr;
};

// The light of one light reaching a point with normal n, or black.
RED::Color lightAt(const Light& light, const Tracer& tracer, const Vector3& point, const Vector3& n, int rays,
                   Random& random) {
    // Direction and distance come first, then cone and facing tests, which reject most cheaply;
    // shadow rays are cast only for what is left.
    Vector3 towards;
    double distance = std::numeric_limits<double>::infinity();
    double falloff = 1.0;
    if (light.kind == RED::detail::LightKind::Directional) {
        // A directional light has no position: the distance stays infinite and nothing falls off.
        towards = -light.direction;
    } else {
        towards = light.position - point;
        // Normalize returns the former length. At length zero the point lies on the light and no
        // direction exists.
        distance = towards.Normalize();
        if (distance <= 0.0) {
            return RED::Color::BLACK;
        }
        // At distance 2 linear attenuation leaves 0.5 and quadratic or physical 0.25; other
        // settings leave the light undiminished.
        if (light.attenuation == RED::ATN_LINEAR) {
            falloff = 1.0 / distance;
        } else if (light.attenuation == RED::ATN_QUADRATIC || light.attenuation == RED::ATN_PHYSICAL) {
            falloff = 1.0 / (distance * distance);
        }
        if (light.kind == RED::detail::LightKind::Spot) {
            const double c = (-towards).Dot(light.direction);
            if (c <= light.cosOuter) {
                return RED::Color::BLACK;
            }
            if (c < light.cosInner) {
                // A smooth step across the cone's edge: with cosOuter 0.5, cosInner 0.9 and c =
                // 0.7, f is 0.5 and so is the factor. The divisor is above zero here, as c lies
                // strictly between the two.
                const double f = (c - light.cosOuter) / (light.cosInner - light.cosOuter);
                falloff *= f * f * (3.0 - 2.0 * f);
            }
        }
    }
    const double facing = n.Dot(towards);
    if (facing <= 0.0) {
        return RED::Color::BLACK;
    }
    int visible = 0;
    for (int r = 0; r < rays; ++r) {
        // Beyond the first, rays leave from slightly different spots: soft contact shadows.
        const Vector3 jitter =
            r == 0 ? Vector3::ZERO
                   : Vector3(random.next() - 0.5, random.next() - 0.5, random.next() - 0.5) * 1e-3;
        // The ray stops just short of the light, so a surface right at its position does not shade
        // it. For a directional light the distance remains infinite.
        if (!tracer.occluded(point + jitter, towards, distance * 0.999)) {
            ++visible;
        }
    }
    // The share of clear rays scales the light: facing 0.5, no falloff and 3 of 4 rays clear give
    // 0.375. The callers pass at least one ray, so the division holds.
    const double weight = facing * falloff * visible / rays;
    return RED::Color(light.color.R * weight, light.color.G * weight, light.color.B * weight);
}
} // namespace

// Flattens the scene, builds the tracer, then fills the triangle caches, the ground grid and the
// probes in that order. Everything runs on the calling thread, including the progress callback.
RED_RC bakeGlobalIllumination(RED::Object* root, const RED::LayerSet& layers, const BakeSettings& settings,
                              const std::atomic<bool>& stop, BakeResult& result) {
    result = BakeResult{};
    Scene scene;
    walkShapes(root, layers, RED::Matrix::IDENTITY, [&](const WalkedLeaf& leaf) {
        if (leaf.leaf->As<RED::IMeshShape>()) {
            addMesh(scene, leaf);
        } else {
            addLight(scene, leaf, settings);
        }
    });
    const auto report = [&](double fraction) {
        if (settings.progress) {
            settings.progress(float(fraction), settings.userData);
        }
    };
    report(0.0);
    Tracer tracer;
    // Without triangles the tracer is never built; the loops that follow then have nothing to
    // trace from.
    if (!scene.triangles.empty() && !tracer.build(scene, settings)) {
        return fail(RED_INIT_FAILED,
                    "ART::IAssetManager::GenerateGeometryGICache: the ray tracer cannot start");
    }
    const int cells = GICaches::groundGridSize * GICaches::groundGridSize;
    // The probe grid over the building (the triangles of architectural size), cells of at least
    // a quarter metre, at most 24 probes a side, probes at the cells' centres.
    RED::detail::IrradianceVolume grid;
    // Probes are placed only when something can block or bounce light; a scene of nothing but
    // glass gets none.
    if (!scene.traced.empty()) {
        Vector3 low = scene.buildingLow, high = scene.buildingHigh;
        // Still inside out: no triangle was small enough, so the whole scene's bounds serve.
        if (low._x > high._x) {
            low = scene.low, high = scene.high;
        }
        const Vector3 extent = high - low;
        constexpr int maxProbes = 24;
        // The longest side sets the spacing: 12 x 8 x 3 gives 12 / 24 = 0.5. A side of 4 would
        // give 0.17 and is raised to 0.25.
        grid.spacing = std::max({extent._x, extent._y, extent._z, 1e-3}) / maxProbes;
        grid.spacing = std::max(grid.spacing, 0.25);
        // One probe in the middle of each cell: none on the building's outer faces, where half its
        // rays would see outside.
        const auto count = [&](double length) {
            // The small subtraction keeps a rounding error from adding a cell when the length is
            // an exact multiple. The 12 x 8 x 3 building gets 24, 16 and 6 probes.
            return std::clamp(int(std::ceil(length / grid.spacing - 1e-9)), 1, maxProbes);
        };
        grid.nx = count(extent._x), grid.ny = count(extent._y), grid.nz = count(extent._z);
        Vector3 centre = (low + high) * 0.5;
        // A flat scene (a ground) has its probes half a cell above it.
        centre._z = std::max(centre._z, low._z + 0.5 * grid.spacing);
        // The origin is the first probe, not the corner. With 24 probes at 0.5 it lies 11.5 * 0.5
        // = 5.75 below the centre, so 0.25 inside a wall 6 away.
        grid.origin = centre - Vector3((grid.nx - 1) * 0.5, (grid.ny - 1) * 0.5, (grid.nz - 1) * 0.5) * grid.spacing;
        // Three floats for each of six directions at each probe, all starting at zero.
        grid.values.assign(std::size_t(6) * grid.nx * grid.ny * grid.nz * 3, 0.0f);
    }
    const std::size_t probes = std::size_t(grid.nx) * std::size_t(grid.ny) * std::size_t(grid.nz);
    // Counts the steps of progress: one per triangle, ground cell and probe. Reports divide by one
    // more than this, so 1.0 is reached only by the last call.
    const std::size_t work =
        scene.triangles.size() / 3 + (scene.triangles.empty() ? 0 : std::size_t(cells)) + probes;
    std::size_t done = 0;
    const double size = std::max(
        {scene.high._x - scene.low._x, scene.high._y - scene.low._y, scene.high._z - scene.low._z, 1e-3});
    // The lift off a surface grows with the scene, as float precision shrinks with it: a scene 20
    // across gets 0.0002.
    const double offset = size * 1e-5;
    // The ground is not traced for its own light but given one flat radiance: colour 0.5 under a
    // sky of 1 with the sun's height component at 0.6 gives 0.5 * 1.6 = 0.8. A sun below the
    // horizon adds nothing.
    const auto groundLight = [&](const RED::Color& sky) {
        const double sunUp = std::max(0.0, settings.sunDirection._z);
        return RED::Color(settings.groundColor.R * (sky.R + sunUp), settings.groundColor.G * (sky.G + sunUp),
                          settings.groundColor.B * (sky.B + sunUp));
    };
    const RED::Color groundRadiance = groundLight(settings.sky);
    const RED::Color volumeGroundRadiance = groundLight(settings.volumeSky);
    // At least one ray of each kind, since both counts are used as divisors.
    const int hemisphereRays = std::max(1, settings.hemisphereRays);
    const int lightRays = std::max(1, settings.lightRays);
    Vector3 sun = settings.sunDirection;
    sun.Normalize();
    const bool sunUp = sun._z > 0.0;

    // The light a diffuse surface met by a ray sends back along it: its albedo times the light it
    // receives (the sun's and the lights' directly, the rest by one further ray), for `depth`
    // bounces more. Estimates with one path; the callers average many.
    const auto bounced = [&](const Tracer::Hit& hit, const Vector3& origin, const Vector3& direction,
                             const RED::Color& sky, const RED::Color& ground, Random& random) {
        // Throughput is the product of the albedos met so far. With albedo 0.5 everywhere the
        // first surface's light counts 0.5 and the second's 0.25.
        RED::Color throughput = RED::Color::WHITE;
        RED::Color sum = RED::Color::BLACK;
        Tracer::Hit at = hit;
        Vector3 from = origin;
        Vector3 along = direction;
        for (int depth = 0; depth < std::max(1, settings.bounces); ++depth) {
            // Valid only for a hit on geometry 0; the callers sort out the sky and the ground
            // beforehand.
            const std::uint32_t triangle = scene.traced[at.primitive];
            const RED::Color& albedo = scene.surfaces[triangle].albedo;
            throughput = RED::Color(throughput.R * albedo.R, throughput.G * albedo.G, throughput.B * albedo.B);
            // Nothing later on the path could add light once the product is black.
            if (std::max({throughput.R, throughput.G, throughput.B}) <= 0.0f) {
                break;
            }
            const Vector3 a = scene.vertex(scene.triangles[3 * triangle]);
            const Vector3 b = scene.vertex(scene.triangles[3 * triangle + 1]);
            const Vector3 c = scene.vertex(scene.triangles[3 * triangle + 2]);
            Vector3 n = (b - a).Cross(c - a);
            // A triangle without area has no normal, so the path ends there.
            if (n.Normalize() <= 0.0) {
                break;
            }
            // Triangles may be wound either way, and without the turn a back face would receive
            // light from its far side.
            if (n.Dot(along) > 0.0) {
                n = -n; // the side the ray came from
            }
            const Vector3 point = from + along * double(at.distance) + n * offset;
            RED::Color received = RED::Color::BLACK;
            // The sun's bounce is counted whatever directLighting says; that setting governs only
            // the sun shining on the gathered point itself.
            if (sunUp && sun.Dot(n) > 0.0 && !tracer.occluded(point, sun, 1e30)) {
                received = add(received, settings.sunColor, sun.Dot(n));
            }
            for (const Light& light : scene.lights) {
                received = add(received, lightAt(light, tracer, point, n, 1, random));
            }
            // One ray does two jobs: it brings in the sky or the ground when it leaves the scene,
            // and finds the next surface when it does not.
            const Vector3 next = cosineDirection(n, random);
            const Tracer::Hit further = tracer.trace(point, next);
            if (further.geometry == RTC_INVALID_GEOMETRY_ID) {
                received = add(received, sky);
            } else if (further.geometry == groundGeometry) {
                received = add(received, ground);
            }
            sum = RED::Color(sum.R + throughput.R * received.R, sum.G + throughput.G * received.G,
                             sum.B + throughput.B * received.B);
            // Only a hit on the scene's own triangles continues the path. Its light is added in
            // the next round, so on the last round it is left out.
            if (further.geometry != 0) {
                break; // the sky, the ground or nothing more to bounce off
            }
            // The hit distance is measured from the origin and along the direction of the ray that
            // found it, so the three move on together.
            at = further;
            from = point;
            along = next;
        }
        return sum;
    };

    // The light arriving at a point: sky, ground bounce, light bounced by the scene, sun and
    // lights. false when stopped.
    const auto gather = [&](const Vector3& point, const Vector3& n, Random& random, RED::Color& all,
                            RED::Color& baked, float& occlusion) {
        all = baked = RED::Color::BLACK;
        int occluded = 0;
        for (int r = 0; r < hemisphereRays; ++r) {
            // Checked on the first ray and then every 64th, which bounds the wait after a stop
            // request without reading the flag for each ray.
            if (r % raysBetweenStopChecks == 0 && stop.load(std::memory_order_relaxed)) {
                return false;
            }
            const Vector3 direction = cosineDirection(n, random);
            const Tracer::Hit hit = tracer.trace(point, direction);
            if (hit.geometry == RTC_INVALID_GEOMETRY_ID) {
                // Each ray carries an equal share, since the directions are already
                // cosine-distributed.
                all = add(all, settings.sky, 1.0 / hemisphereRays);
            } else if (hit.geometry == groundGeometry) {
                all = add(all, groundRadiance, 1.0 / hemisphereRays);
            } else {
                // Only the scene's triangles count as occluders; the ground does not. With 16 of
                // 64 rays blocked the occlusion is 0.25.
                ++occluded;
                all = add(all, bounced(hit, point, direction, settings.sky, groundRadiance, random), 1.0 / hemisphereRays);
            }
        }
        occlusion = float(occluded) / float(hemisphereRays);
        if (settings.directLighting && sun.Dot(n) > 0.0 && !tracer.occluded(point, sun, 1e30)) {
            all = add(all, settings.sunColor, sun.Dot(n));
        }
        for (const Light& light : scene.lights) {
            if (stop.load(std::memory_order_relaxed)) {
                return false;
            }
            const RED::Color received = lightAt(light, tracer, point, n, lightRays, random);
            all = add(all, received);
            // The baked sum holds only direct light from baked lights. What they bounce off other
            // surfaces goes into the full sum alone.
            if (light.baked) {
                baked = add(baked, received);
            }
        }
        return true;
    };

    for (const MeshRange& mesh : scene.meshes) {
        GICache cache{mesh.shape, mesh.world, {}};
        GICache bakedCache{mesh.shape, mesh.world, {}};
        AOCache ao{mesh.shape, {}};
        // Points are added in the order of the mesh's kept triangles, and the three caches stay
        // parallel.
        for (std::uint32_t t = mesh.firstTriangle; t < mesh.firstTriangle + mesh.triangleCount; ++t) {
            const Vector3 a = scene.vertex(scene.triangles[3 * t]);
            const Vector3 b = scene.vertex(scene.triangles[3 * t + 1]);
            const Vector3 c = scene.vertex(scene.triangles[3 * t + 2]);
            Vector3 n = (b - a).Cross(c - a);
            const Vector3 centre = (a + b + c) * (1.0 / 3.0);
            GICachePoint point{centre, n, RED::Color::BLACK};
            GICachePoint bakedPoint = point;
            float occlusion = 0.0f;
            // A triangle without area still gets its entry, black and unoccluded, so the points
            // keep matching the triangles.
            if (n.Normalize() > 0.0) {
                point.normal = bakedPoint.normal = n;
                // Seeded by the triangle's number, so its result does not depend on what was
                // gathered before it.
                Random random(t);
                // The centre is lifted along the normal, or the rays could strike the triangle
                // they start from.
                if (!gather(centre + n * offset, n, random, point.irradiance, bakedPoint.irradiance,
                            occlusion)) {
                    // Meshes already finished are thrown away too: a stopped bake hands back
                    // nothing partial.
                    result = BakeResult{};
                    return RED_NOTHING_CHANGED;
                }
            }
            cache.points.push_back(point);
            bakedCache.points.push_back(bakedPoint);
            ao.occlusion.push_back(occlusion);
            report(double(++done) / double(work + 1));
        }
        result.giCaches.push_back(std::move(cache));
        result.bakedLightCaches.push_back(std::move(bakedCache));
        result.aoCaches.push_back(std::move(ao));
    }
    if (!scene.triangles.empty()) {
        const int side = GICaches::groundGridSize;
        const Vector3 up = Vector3::ZAXIS;
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                // Samples sit at the centres of the cells: on a width of 8 a side of 4 cells would
                // place them at 1, 3, 5 and 7. The grid spans the bounds of all mesh vertices, not
                // just the building's.
                const Vector3 at(scene.low._x + (scene.high._x - scene.low._x) * (i + 0.5) / side,
                                 scene.low._y + (scene.high._y - scene.low._y) * (j + 0.5) / side,
                                 settings.groundAltitude + offset);
                // The seeds start above the 32-bit range of the triangle numbers, so no ground
                // cell repeats a triangle's sequence; the probes start higher still.
                Random random(std::uint64_t(0x100000000ull) + std::uint64_t(j * side + i));
                RED::Color all, baked;
                float occlusion = 0.0f;
                if (!gather(at, up, random, all, baked, occlusion)) {
                    result = BakeResult{};
                    return RED_NOTHING_CHANGED;
                }
                // Both ground lists grow row by row together, with x running fastest.
                result.groundAo.push_back(occlusion);
                // What the scene sends down: the sky light it blocks, seen on a half-grey surface.
                result.groundBc.push_back(RED::Color(settings.sky.R * occlusion * 0.5,
                                                     settings.sky.G * occlusion * 0.5,
                                                     settings.sky.B * occlusion * 0.5));
                report(double(++done) / double(work + 1));
            }
        }
    }
    // The probes: per axis direction, the sky they see and the light the scene bounces to them,
    // plus the direct light of the baked lights (the renderer draws the others and the sun).
    static const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // A probe has fewer directions to hide noise in than a surface full of points, so it gets at
    // least eight rays each.
    const int probeRays = std::max(8, hemisphereRays);
    for (std::size_t index = 0; index < probes; ++index) {
        if (stop.load(std::memory_order_relaxed)) {
            result = BakeResult{};
            return RED_NOTHING_CHANGED;
        }
        // Unpacks the flat index with x fastest: with 24 x 16 probes a layer, index 1000 is x =
        // 16, y = 9, z = 2, as 2 * 384 + 9 * 24 + 16 = 1000.
        const int x = int(index % std::size_t(grid.nx));
        const int y = int(index / std::size_t(grid.nx) % std::size_t(grid.ny));
        const int z = int(index / (std::size_t(grid.nx) * std::size_t(grid.ny)));
        const Vector3 at = grid.origin + Vector3(x, y, z) * grid.spacing;
        // One generator serves all six directions of a probe, so their order is part of the
        // repeatable result.
        Random random(std::uint64_t(0x200000000ull) + index);
        for (int d = 0; d < 6; ++d) {
            RED::Color sum = RED::Color::BLACK;
            for (int r = 0; r < probeRays; ++r) {
                const Vector3 direction = cosineDirection(axes[d], random);
                const Tracer::Hit hit = tracer.trace(at, direction);
                if (hit.geometry == RTC_INVALID_GEOMETRY_ID) {
                    // The probes use the volume's sky and ground, which can differ in brightness
                    // from those of the surface caches.
                    sum = add(sum, settings.volumeSky);
                } else if (hit.geometry == groundGeometry) {
                    sum = add(sum, volumeGroundRadiance);
                } else {
                    sum = add(sum, bounced(hit, at, direction, settings.volumeSky, volumeGroundRadiance, random));
                }
            }
            sum = RED::Color(sum.R / probeRays, sum.G / probeRays, sum.B / probeRays);
            for (const Light& light : scene.lights) {
                if (light.baked) {
                    // Added after the division by the ray count, because lightAt already averages
                    // its own shadow rays.
                    sum = add(sum, lightAt(light, tracer, at, axes[d], lightRays, random));
                }
            }
            // Direction is the slowest index, then z, y and x. In a 24 x 16 x 6 grid, direction 1
            // at (16, 9, 2) starts at (((6 + 2) * 16 + 9) * 24 + 16) * 3 = 9912.
            float* value = &grid.values[(((std::size_t(d) * grid.nz + z) * grid.ny + y) * grid.nx + x) * 3];
            value[0] = sum.R, value[1] = sum.G, value[2] = sum.B;
        }
        report(double(++done) / double(work + 1));
    }
    // Without probes the volume stays null, and the caller passes that on to the planet.
    if (probes > 0) {
        result.volume = std::make_shared<RED::detail::IrradianceVolume>(std::move(grid));
    }
    report(1.0);
    return RED_OK;
}

} // namespace ART::detail
