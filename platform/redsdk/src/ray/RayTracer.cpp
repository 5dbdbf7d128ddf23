#include "ray/RayTracer.h"

#include "core/TestCost.h"
#include "core/Threads.h"
#include "image/Image2DImpl.h"
#include "image/ImageCubeImpl.h"
#include "material/MaterialImpl.h"
#include "ray/EnvironmentMap.h"
#include "ray/Sampling.h"
#include "scene/LightShapeImpl.h"
#include "scene/MeshShapeImpl.h"
#include "scene/ViewpointImpl.h"
#include "window/SceneWalker.h"
#include "window/ViewpointRenderListImpl.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

namespace RED::detail::ray {

namespace {

constexpr int tileSize = 16;
// Angular radius of the sun's disc (radians): soft shadows of directional lights.
constexpr double sunDiscRadius = 0.00465;
constexpr float rayEpsilon = 1e-4f;
// Surfaces of a path met before Russian roulette may end it: the first bounces carry most of the
// light and always go on.
constexpr int rouletteDepth = 3;
// The least roughness of a glossy lobe met after a diffuse bounce.
constexpr double diffuseGlossyRoughness = 0.15;
// Width of the table of a physical sky without a texture.
constexpr int skyTableWidth = 256;

// Rays traced by the calling thread (camera, path and shadow rays), for the statistics.
thread_local long long t_tracedRays = 0;

// A texture read from the local pixels of an image: bilinear, repeated, bottom row first.
struct Texture {
    const Image2DImpl* image = nullptr;
    float matrix[16] = {};

    [[nodiscard]] bool usable() const { return image != nullptr; }

    [[nodiscard]] Rgb texel(int x, int y) const {
        const int w = image->GetLocalWidth();
        const int h = image->GetLocalHeight();
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
        const std::size_t index = std::size_t(y) * w + x;
        const unsigned char* p = image->pixels().data();
        switch (image->GetLocalFormat()) {
        case FMT_RGBA:
            return {p[index * 4] / 255.0, p[index * 4 + 1] / 255.0, p[index * 4 + 2] / 255.0};
        case FMT_RGB:
            return {p[index * 3] / 255.0, p[index * 3 + 1] / 255.0, p[index * 3 + 2] / 255.0};
        case FMT_FLOAT: {
            float v = 0.0f;
            std::memcpy(&v, p + index * 4, 4);
            return {v, v, v};
        }
        case FMT_FLOAT_RGBA:
        case FMT_FLOAT_RGB: {
            const int components = image->GetLocalFormat() == FMT_FLOAT_RGBA ? 4 : 3;
            float v[3];
            std::memcpy(v, p + index * components * 4, 12);
            return {v[0], v[1], v[2]};
        }
        default:
            return {1.0, 1.0, 1.0};
        }
    }

    // Texture coordinates through the texture matrix.
    void mapped(double u, double v, double& tu, double& tv) const {
        tu = matrix[0] * u + matrix[4] * v + matrix[12];
        tv = matrix[1] * u + matrix[5] * v + matrix[13];
    }

    // Bilinear lookup at texture coordinates already mapped.
    [[nodiscard]] Rgb at(double tu, double tv) const {
        const double x = tu * image->GetLocalWidth() - 0.5;
        const double y = tv * image->GetLocalHeight() - 0.5;
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const double ax = x - fx;
        const double ay = y - fy;
        if (!std::isfinite(fx) || !std::isfinite(fy) || std::abs(fx) > 1e9 || std::abs(fy) > 1e9) {
            return texel(0, 0);
        }
        const int ix = int(fx);
        const int iy = int(fy);
        return texel(ix, iy) * ((1 - ax) * (1 - ay)) + texel(ix + 1, iy) * (ax * (1 - ay)) +
               texel(ix, iy + 1) * ((1 - ax) * ay) + texel(ix + 1, iy + 1) * (ax * ay);
    }

    [[nodiscard]] Rgb sample(double u, double v) const {
        double tu = 0.0;
        double tv = 0.0;
        mapped(u, v, tu, tv);
        return at(tu, tv);
    }
};

Texture textureOf(const TextureSlot& slot) {
    Texture texture;
    Image2DImpl* image = slot.image.get();
    if (image && !image->pixels().empty() && image->GetLocalWidth() > 0 && image->GetLocalHeight() > 0) {
        texture.image = image;
        std::memcpy(texture.matrix, slot.matrix.Data(), sizeof texture.matrix);
    }
    return texture;
}

// What shading needs of a placed mesh.
struct Instance {
    const MeshShapeImpl* mesh = nullptr;
    double linear[9] = {};       // the world matrix's 3x3 part, row major
    double normalMatrix[9] = {}; // its inverse transpose, row major
    const MaterialData* material = nullptr;
    Texture diffuseMap;
    Texture reflectionMap;
    Texture emissiveMap;
    Texture glossinessMap;
    Texture opacityMap;
    Texture transmissionMap;
    Texture bumpMap;
    // Shadow rays stop at the surface (nothing passes through it).
    bool blocksLight = true;
    // The index of its first triangle among the scene's emitters (one per triangle, in order),
    // -1 when the material emits nothing.
    int firstEmitter = -1;

    [[nodiscard]] V3 toWorldDirection(const V3& d) const {
        const double* m = linear;
        return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[3] * d.x + m[4] * d.y + m[5] * d.z,
                m[6] * d.x + m[7] * d.y + m[8] * d.z};
    }
    [[nodiscard]] V3 toWorldNormal(const V3& n) const {
        const double* m = normalMatrix;
        return normalized(V3{m[0] * n.x + m[1] * n.y + m[2] * n.z, m[3] * n.x + m[4] * n.y + m[5] * n.z,
                             m[6] * n.x + m[7] * n.y + m[8] * n.z});
    }
    // Texture coordinates of a point of a triangle (barycentric u, v); false without them.
    bool uvAt(unsigned prim, double bu, double bv, double& u, double& v) const {
        const FloatArrayPtr& uvs = mesh->channel(MCL_TEX0);
        const std::vector<int>& triangles = mesh->triangles()->values();
        const int a = triangles[prim * 3];
        const int b = triangles[prim * 3 + 1];
        const int c = triangles[prim * 3 + 2];
        if (!uvs || uvs->components() < 2 || std::max({a, b, c}) >= uvs->count() || std::min({a, b, c}) < 0) {
            return false;
        }
        const int k = uvs->components();
        const std::vector<float>& t = uvs->values();
        const double bw = 1.0 - bu - bv;
        u = t[std::size_t(a) * k] * bw + t[std::size_t(b) * k] * bu + t[std::size_t(c) * k] * bv;
        v = t[std::size_t(a) * k + 1] * bw + t[std::size_t(b) * k + 1] * bu + t[std::size_t(c) * k + 1] * bv;
        return true;
    }
    // The share of light passing through the surface at a point: what its opacity lets by, and
    // what its transmission lets through (as thin glass: shadow rays are not bent).
    [[nodiscard]] Rgb passing(bool hasUv, double u, double v) const {
        const MaterialData& m = *material;
        double opacity = std::clamp(double(m.opacity.R + m.opacity.G + m.opacity.B) / 3.0, 0.0, 1.0);
        if (hasUv && opacityMap.usable()) {
            opacity *= std::clamp(opacityMap.sample(u, v).mean(), 0.0, 1.0);
        }
        Rgb transmission = m.model == MaterialModel::Generic ? Rgb{} : toRgb(m.transmission);
        if (hasUv && transmissionMap.usable()) {
            transmission = transmission * transmissionMap.sample(u, v);
        }
        const double kr = std::clamp(toRgb(m.reflection).maximum(), 0.0, 1.0);
        const Rgb through = transmission * (1.0 - kr) * opacity;
        const double clear = 1.0 - opacity;
        return {std::clamp(through.r + clear, 0.0, 1.0), std::clamp(through.g + clear, 0.0, 1.0),
                std::clamp(through.b + clear, 0.0, 1.0)};
    }
};

struct Light {
    LightKind kind = LightKind::Point;
    V3 position;
    V3 direction; // the way the light travels
    Rgb color;
    int attenuation = ATN_NONE;
    double cosOuter = -1.0;
    double cosInner = 1.0;
    int samples = 1;
    V3 tangent, bitangent; // around the way towards a directional light
};

// A triangle of an emissive surface, in world space, lighting the scene as an area light.
struct Emitter {
    V3 corner;
    V3 edge1;
    V3 edge2;
    double area = 0.0;
    unsigned instance = 0;
    unsigned prim = 0;
};

// A point drawn on the emitters, with what the shading needs of it.
struct EmitterSample {
    V3 position;
    V3 normal;
    Rgb radiance;
    double areaDensity = 0.0; // per unit area of the emitters
};

// The list's background cube, seen by camera rays that meet nothing.
struct Background {
    const ImageCubeImpl* cube = nullptr;
    Matrix worldToCube;
    double intensity = 1.0;

    [[nodiscard]] Rgb radiance(const V3& world) const {
        const Vector3 d = worldToCube.TransformDirection({world.x, world.y, world.z});
        const double ax = std::abs(d._x);
        const double ay = std::abs(d._y);
        const double az = std::abs(d._z);
        int face = 0;
        double sc = 0.0;
        double tc = 0.0;
        if (ax >= ay && ax >= az && ax > 0.0) {
            face = d._x > 0.0 ? 0 : 1;
            sc = (d._x > 0.0 ? -d._z : d._z) / ax;
            tc = -d._y / ax;
        } else if (ay >= az && ay > 0.0) {
            face = d._y > 0.0 ? 2 : 3;
            sc = d._x / ay;
            tc = (d._y > 0.0 ? d._z : -d._z) / ay;
        } else if (az > 0.0) {
            face = d._z > 0.0 ? 4 : 5;
            sc = (d._z > 0.0 ? d._x : -d._x) / az;
            tc = -d._y / az;
        } else {
            return {};
        }
        const int size = cube->GetFaceSize();
        const unsigned char* pixels = cube->GetLocalPixels(face);
        if (size < 1 || !pixels) {
            return {};
        }
        const int column = std::clamp(int((sc + 1.0) * 0.5 * size), 0, size - 1);
        const int row = std::clamp(int((tc + 1.0) * 0.5 * size), 0, size - 1);
        const std::size_t index = std::size_t(row) * size + column;
        Rgb value;
        switch (cube->GetLocalFormat()) {
        case FMT_RGBA:
            value = {pixels[index * 4] / 255.0, pixels[index * 4 + 1] / 255.0, pixels[index * 4 + 2] / 255.0};
            break;
        case FMT_RGB:
            value = {pixels[index * 3] / 255.0, pixels[index * 3 + 1] / 255.0, pixels[index * 3 + 2] / 255.0};
            break;
        case FMT_FLOAT_RGBA:
        case FMT_FLOAT_RGB: {
            const std::size_t components = cube->GetLocalFormat() == FMT_FLOAT_RGBA ? 4 : 3;
            float v[3];
            std::memcpy(v, pixels + index * components * 4, sizeof v);
            value = {v[0], v[1], v[2]};
            break;
        }
        default:
            break;
        }
        return value * intensity;
    }
};

void shadowFilter(const RTCFilterFunctionNArguments* arguments);

// The Embree scenes of meshes, kept from call to call while the mesh's vertex and index arrays
// stay the same (the same arrays, unwritten since), so that an unchanged scene is not built again
// at each call. Meshes sharing their arrays share one scene.
class MeshCache {
public:
    explicit MeshCache(RTCDevice device) : m_device(device) {}
    ~MeshCache() {
        for (auto& [key, entry] : m_entries) {
            rtcReleaseScene(entry.scene);
        }
    }
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The mesh's scene, null when it has nothing to trace. Valid until the next call of sweep.
    RTCScene get(const MeshShapeImpl& mesh) {
        const FloatArrayPtr& vertices = mesh.channel(MCL_VERTEX);
        const IndexArrayPtr& triangles = mesh.triangles();
        if (!vertices || !triangles) {
            return nullptr;
        }
        const Key key{vertices.get(), triangles.get()};
        const auto found = m_entries.find(key);
        if (found != m_entries.end()) {
            Entry& entry = found->second;
            if (entry.vertices.lock() == vertices && entry.triangles.lock() == triangles &&
                entry.vertexVersion == vertices->version() && entry.triangleVersion == triangles->version() &&
                entry.triangleCount == mesh.triangleCount()) {
                entry.used = true;
                return entry.scene;
            }
            rtcReleaseScene(entry.scene);
            m_entries.erase(found);
        }
        RTCScene scene = build(mesh);
        if (!scene) {
            return nullptr;
        }
        m_entries.emplace(key, Entry{vertices, triangles, vertices->version(), triangles->version(),
                                     mesh.triangleCount(), scene, true});
        return scene;
    }

    // Releases the scenes no call asked for since the last sweep.
    void sweep() {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (!it->second.used) {
                rtcReleaseScene(it->second.scene);
                it = m_entries.erase(it);
            } else {
                it->second.used = false;
                ++it;
            }
        }
    }

private:
    using Key = std::pair<const void*, const void*>;
    struct Entry {
        std::weak_ptr<FloatArray> vertices;
        std::weak_ptr<IndexArray> triangles;
        std::uint64_t vertexVersion = 0;
        std::uint64_t triangleVersion = 0;
        int triangleCount = 0;
        RTCScene scene = nullptr;
        bool used = false;
    };

    RTCScene build(const MeshShapeImpl& mesh) {
        const FloatArrayPtr& vertices = mesh.channel(MCL_VERTEX);
        const IndexArrayPtr& triangles = mesh.triangles();
        if (!vertices || !triangles || vertices->components() < 3) {
            return nullptr;
        }
        const int vertexCount = vertices->count();
        const int triangleCount = mesh.triangleCount();
        if (vertexCount == 0 || triangleCount == 0) {
            return nullptr;
        }
        RTCGeometry geometry = rtcNewGeometry(m_device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* positions = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0,
                                                                      RTC_FORMAT_FLOAT3, 3 * sizeof(float),
                                                                      std::size_t(vertexCount)));
        auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0,
                                                                       RTC_FORMAT_UINT3, 3 * sizeof(unsigned),
                                                                       std::size_t(triangleCount)));
        if (!positions || !indices) {
            rtcReleaseGeometry(geometry);
            return nullptr;
        }
        const int components = vertices->components();
        const std::vector<float>& values = vertices->values();
        for (int i = 0; i < vertexCount; ++i) {
            for (int c = 0; c < 3; ++c) {
                positions[i * 3 + c] = values[std::size_t(i) * components + c];
            }
        }
        // Indices outside the vertex array make the triangle degenerate (never hit).
        const std::vector<int>& source = triangles->values();
        for (int t = 0; t < triangleCount; ++t) {
            const int a = source[std::size_t(t) * 3];
            const int b = source[std::size_t(t) * 3 + 1];
            const int c = source[std::size_t(t) * 3 + 2];
            const bool valid =
                a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount && c < vertexCount;
            indices[t * 3] = valid ? unsigned(a) : 0u;
            indices[t * 3 + 1] = valid ? unsigned(b) : 0u;
            indices[t * 3 + 2] = valid ? unsigned(c) : 0u;
        }
        // Shadow rays ask the placement's material whether light passes.
        rtcSetGeometryOccludedFilterFunction(geometry, &shadowFilter);
        rtcCommitGeometry(geometry);
        RTCScene scene = rtcNewScene(m_device);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
        return scene;
    }

    RTCDevice m_device;
    std::map<Key, Entry> m_entries;
};

// The environment of the last call, kept while the sky light's texture or model stays the same:
// its sampling tables are built once, not at every call.
class TracedEnvironmentCache {
public:
    std::shared_ptr<const EnvironmentMap> fromImage(const Image2DImpl& image) {
        std::vector<unsigned char> key = image.pixels();
        append(key, {double(image.GetLocalWidth()), double(image.GetLocalHeight()),
                     double(image.GetLocalFormat()), 1.0});
        return get(std::move(key), [&](EnvironmentMap& map) { map.fromImage(image); });
    }

    std::shared_ptr<const EnvironmentMap> fromSky(const SkyModel& sky, int width) {
        std::vector<unsigned char> key;
        append(key, {sky.multiplier, sky.turbidity, sky.skyIntensity, sky.groundColor.R, sky.groundColor.G,
                     sky.groundColor.B, sky.sunDirection._x, sky.sunDirection._y, sky.sunDirection._z,
                     sky.sunIntensity, sky.sunDiscSize, double(width), 2.0});
        return get(std::move(key), [&](EnvironmentMap& map) { map.fromSky(sky, width); });
    }

private:
    static void append(std::vector<unsigned char>& key, std::initializer_list<double> values) {
        for (const double value : values) {
            unsigned char bytes[sizeof value];
            std::memcpy(bytes, &value, sizeof value);
            key.insert(key.end(), bytes, bytes + sizeof value);
        }
    }

    template <class Make> std::shared_ptr<const EnvironmentMap> get(std::vector<unsigned char> key, Make make) {
        if (!m_map || key != m_key) {
            auto map = std::make_shared<EnvironmentMap>();
            make(*map);
            m_map = std::move(map);
            m_key = std::move(key);
        }
        return m_map;
    }

    std::vector<unsigned char> m_key;
    std::shared_ptr<const EnvironmentMap> m_map;
};

} // namespace

struct RayTracer::Device {
    RTCDevice device = nullptr;
    std::string error;
    std::unique_ptr<MeshCache> meshes;
    TracedEnvironmentCache environments;

    Device() {
        device = rtcNewDevice("threads=1");
        if (!device) {
            error = "the Embree device could not start (error " +
                    std::to_string(int(rtcGetDeviceError(nullptr))) + ")";
        } else {
            meshes = std::make_unique<MeshCache>(device);
        }
    }
    ~Device() {
        meshes.reset();
        if (device) {
            rtcReleaseDevice(device);
        }
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
};

namespace {

class Scene;

// The context of a shadow ray: what its filter needs to let light through transparent surfaces.
struct ShadowContext {
    RTCIntersectContext context; // first: Embree hands this address back to the filter
    const Scene* scene = nullptr;
    Rgb passing{1.0, 1.0, 1.0};
};

// The scene of one call: Embree scenes and the shading data of every instance.
class Scene {
public:
    Scene(RTCDevice device, MeshCache& meshes, TracedEnvironmentCache& environments,
          const ViewpointImpl& viewpoint) {
        static const MaterialData fallback = [] {
            MaterialData data;
            data.diffuse = Color{0.8};
            return data;
        }();
        m_top = rtcNewScene(device);
        const SceneList scene = collectScene(viewpoint);
        m_bounds = scene.bounds;
        for (const DrawItem& item : scene.meshes) {
            const auto* mesh = static_cast<const MeshShapeImpl*>(item.leaf);
            RTCScene meshScene = meshes.get(*mesh);
            if (!meshScene) {
                continue;
            }
            Instance instance;
            instance.mesh = mesh;
            const Matrix inverse = item.world.Inverse();
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    instance.linear[r * 3 + c] = item.world(r, c);
                    instance.normalMatrix[r * 3 + c] = inverse(c, r);
                }
            }
            instance.material = item.material ? &item.material->data() : &fallback;
            const MaterialData& m = *instance.material;
            instance.diffuseMap = textureOf(m.diffuseMap);
            instance.reflectionMap = textureOf(m.reflectionMap);
            instance.emissiveMap = textureOf(m.emissiveMap);
            instance.glossinessMap = textureOf(m.glossinessMap);
            instance.opacityMap = textureOf(m.opacityMap);
            instance.transmissionMap = textureOf(m.transmissionMap);
            instance.bumpMap = textureOf(m.bumpMap);
            const bool transmits = m.model != MaterialModel::Generic && toRgb(m.transmission).maximum() > 0.0;
            const bool cutOut =
                std::min({m.opacity.R, m.opacity.G, m.opacity.B}) < 1.0f || instance.opacityMap.usable();
            instance.blocksLight = !transmits && !cutOut;
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_INSTANCE);
            rtcSetGeometryInstancedScene(geometry, meshScene);
            rtcSetGeometryTransform(geometry, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, item.world.Data());
            rtcCommitGeometry(geometry);
            // A backdrop (the scene's ground) is traced apart: a ray meets it only where it meets
            // nothing else, so a surface lying in its plane (a site at the ground's height) is
            // what every ray sees there, as in the real-time view.
            if (item.backdrop && !m_backdrops) {
                m_backdrops = rtcNewScene(device);
            }
            rtcAttachGeometryByID(item.backdrop ? m_backdrops : m_top, geometry, unsigned(m_instances.size()));
            rtcReleaseGeometry(geometry);
            if (!m.unlit && toRgb(m.emissive).maximum() > 0.0) {
                instance.firstEmitter = int(m_emitters.size());
                addEmitters(*mesh, item.world, unsigned(m_instances.size()));
            }
            m_instances.push_back(instance);
            m_triangles += mesh->triangleCount();
        }
        rtcCommitScene(m_top);
        if (m_backdrops) {
            rtcCommitScene(m_backdrops);
        }
        buildEmitterDistribution();
        for (const LightItem& item : scene.lights) {
            Light light;
            light.kind = item.kind;
            light.position = toV3(item.position);
            light.direction = normalized(toV3(item.direction));
            light.color = toRgb(item.color);
            light.attenuation = item.attenuation;
            light.cosInner = item.cosInner;
            light.cosOuter = item.cosOuter;
            light.samples = std::max(1, item.shape->GetSamplesCount());
            frame(-light.direction, light.tangent, light.bitangent);
            m_lights.push_back(light);
        }
        // Ambient lights (constant, unshadowed, as in the real-time renderer) and the sky (an
        // environment lighting the scene, importance sampled).
        walkViewpoint(viewpoint, nullptr, [&](const LeafVisit& visit) {
            if (visit.leaf->kind() != ShapeKind::Light) {
                return;
            }
            const auto* light = static_cast<const LightShapeImpl*>(visit.leaf);
            if (light->GetRenderMode(RM_ACTIVATED) == 0) {
                return;
            }
            if (light->data().kind == LightKind::Ambient) {
                m_ambient = m_ambient + toRgb(light->data().diffuse) * light->data().intensity;
            } else if (light->data().kind == LightKind::Sky && !m_environment->present()) {
                Image2DImpl* texture = light->skyTexture();
                if (texture && !texture->pixels().empty() && texture->GetLocalWidth() > 0) {
                    m_environment = environments.fromImage(*texture);
                } else if (light->sky().physical) {
                    m_environment = environments.fromSky(light->sky(), skyTableWidth);
                }
            }
        });
    }
    ~Scene() {
        rtcReleaseScene(m_top);
        if (m_backdrops) {
            rtcReleaseScene(m_backdrops);
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] RTCScene top() const { return m_top; }
    // The backdrops' own scene, null when there are none.
    [[nodiscard]] RTCScene backdrops() const { return m_backdrops; }
    [[nodiscard]] const std::vector<Instance>& instances() const { return m_instances; }
    [[nodiscard]] const std::vector<Light>& lights() const { return m_lights; }
    [[nodiscard]] const Rgb& ambient() const { return m_ambient; }
    [[nodiscard]] const EnvironmentMap& environment() const { return *m_environment; }
    [[nodiscard]] long long triangles() const { return m_triangles; }
    // Of everything the viewpoint shows (lines included).
    [[nodiscard]] const Bounds& bounds() const { return m_bounds; }

    [[nodiscard]] bool hasEmitters() const { return m_emitterPower > 0.0; }

    // A point on the emissive triangles, drawn in proportion to their power (the luminance of
    // their emission times their area), then evenly over the triangle's area.
    [[nodiscard]] EmitterSample sampleEmitter(double u0, double u1, double u2) const {
        EmitterSample sample;
        const auto found = std::upper_bound(m_emitterCdf.begin(), m_emitterCdf.end(), u0 * m_emitterPower);
        const std::size_t index = std::min<std::size_t>(std::size_t(found - m_emitterCdf.begin()),
                                                        m_emitters.size() - 1);
        const Emitter& e = m_emitters[index];
        const double root = std::sqrt(u1);
        const double bu = u2 * root;
        const double bv = 1.0 - root;
        sample.position = e.corner + e.edge1 * bu + e.edge2 * bv;
        sample.normal = normalized(cross(e.edge1, e.edge2));
        sample.radiance = emission(e.instance, e.prim, bu, bv);
        sample.areaDensity = emitterAreaDensity(m_instances[e.instance], e.prim);
        return sample;
    }

    // The density per unit area with which sampleEmitter draws a point of the triangle prim of
    // the instance; 0 when it is no emitter.
    [[nodiscard]] double emitterAreaDensity(const Instance& instance, unsigned prim) const {
        if (instance.firstEmitter < 0 || m_emitterPower <= 0.0) {
            return 0.0;
        }
        const std::size_t index = std::size_t(instance.firstEmitter) + prim;
        if (index >= m_emitters.size() || m_emitters[index].area <= 0.0) {
            return 0.0;
        }
        const double low = index == 0 ? 0.0 : m_emitterCdf[index - 1];
        return (m_emitterCdf[index] - low) / m_emitterPower / m_emitters[index].area;
    }

private:
    // The emitted radiance at a point of a triangle (its emissive colour, times its texture).
    [[nodiscard]] Rgb emission(unsigned instanceIndex, unsigned prim, double bu, double bv) const {
        const Instance& instance = m_instances[instanceIndex];
        Rgb radiance = toRgb(instance.material->emissive);
        double u = 0.0;
        double v = 0.0;
        if (instance.emissiveMap.usable() && instance.uvAt(prim, bu, bv, u, v)) {
            radiance = radiance * instance.emissiveMap.sample(u, v);
        }
        return radiance;
    }

    void addEmitters(const MeshShapeImpl& mesh, const Matrix& world, unsigned instanceIndex) {
        const FloatArrayPtr& vertices = mesh.channel(MCL_VERTEX);
        const std::vector<int>& triangles = mesh.triangles()->values();
        const std::vector<float>& p = vertices->values();
        const std::size_t k = std::size_t(vertices->components());
        const int count = vertices->count();
        const auto corner = [&](int i) {
            const Vector3 local{p[std::size_t(i) * k], p[std::size_t(i) * k + 1], p[std::size_t(i) * k + 2]};
            return toV3(world.TransformPoint(local));
        };
        for (int t = 0; t < mesh.triangleCount(); ++t) {
            Emitter e;
            e.instance = instanceIndex;
            e.prim = unsigned(t);
            const int a = triangles[std::size_t(t) * 3];
            const int b = triangles[std::size_t(t) * 3 + 1];
            const int c = triangles[std::size_t(t) * 3 + 2];
            if (std::min({a, b, c}) >= 0 && std::max({a, b, c}) < count) {
                e.corner = corner(a);
                e.edge1 = corner(b) - e.corner;
                e.edge2 = corner(c) - e.corner;
                const V3 normal = cross(e.edge1, e.edge2);
                e.area = 0.5 * std::sqrt(dot(normal, normal));
            }
            m_emitters.push_back(e);
        }
    }

    void buildEmitterDistribution() {
        m_emitterCdf.resize(m_emitters.size());
        double total = 0.0;
        for (std::size_t i = 0; i < m_emitters.size(); ++i) {
            const Emitter& e = m_emitters[i];
            const double luminance = std::max(0.0, toRgb(m_instances[e.instance].material->emissive).luminance());
            total += luminance * e.area;
            m_emitterCdf[i] = total;
        }
        m_emitterPower = total;
    }

    std::vector<Emitter> m_emitters;
    std::vector<double> m_emitterCdf; // running sum of the power
    double m_emitterPower = 0.0;

    RTCScene m_top = nullptr;
    RTCScene m_backdrops = nullptr;
    std::vector<Instance> m_instances;
    std::vector<Light> m_lights;
    Rgb m_ambient;
    std::shared_ptr<const EnvironmentMap> m_environment = std::make_shared<const EnvironmentMap>();
    long long m_triangles = 0;
    Bounds m_bounds;
};

// A shadow ray meeting a surface that lets light through goes on, carrying less light.
void shadowFilter(const RTCFilterFunctionNArguments* arguments) {
    auto* context = reinterpret_cast<ShadowContext*>(arguments->context);
    const std::vector<Instance>& instances = context->scene->instances();
    for (unsigned i = 0; i < arguments->N; ++i) {
        if (arguments->valid[i] != -1) {
            continue;
        }
        const unsigned instanceID = RTCHitN_instID(arguments->hit, arguments->N, i, 0);
        if (instanceID >= instances.size() || instances[instanceID].blocksLight) {
            continue;
        }
        const Instance& instance = instances[instanceID];
        double u = 0.0;
        double v = 0.0;
        const bool hasUv = instance.uvAt(RTCHitN_primID(arguments->hit, arguments->N, i),
                                         RTCHitN_u(arguments->hit, arguments->N, i),
                                         RTCHitN_v(arguments->hit, arguments->N, i), u, v);
        const Rgb passing = instance.passing(hasUv, u, v);
        if (passing.maximum() <= 0.0) {
            continue;
        }
        context->passing = context->passing * passing;
        arguments->valid[i] = 0; // the ray goes on
    }
}

// The limits and sampling rates the viewpoint's options set on the paths.
struct Settings {
    int reflections = 0;
    int refractions = 0;
    int transparency = 0;
    bool shadows = true;
    bool globalIllumination = false;
    int diffuseBounces = 0;
    bool glossy = true;
    int lightSamples = 1;    // sky samples at the first surface
    int glossySamples = 1;   // rays of a glossy lobe at the first surface
    int indirectSamples = 1; // indirect diffuse paths at the first surface
    // Camera paths per sample of a pixel (the glossy and indirect rates), and the sky and emitter
    // samples each takes at its first surface, so that the first surface gets the lights' rate.
    int paths = 1;
    int firstSky = 1;
    // Changes every sample (RED_RAY_SEED in the environment): independent references for
    // measurements.
    std::uint32_t seed = 0;
};

Settings settingsOf(const ViewpointImpl& viewpoint) {
    Settings s;
    s.reflections = std::clamp(int(viewpoint.option(OPTIONS_RAY_REFLECTIONS)), 0, 32);
    s.refractions = std::clamp(int(viewpoint.option(OPTIONS_RAY_REFRACTIONS)), 0, 32);
    s.transparency = std::clamp(int(viewpoint.option(OPTIONS_RAY_TRANSPARENCY)), 0, 64);
    s.shadows = viewpoint.option(OPTIONS_RAY_SHADOWS) != 0.0;
    s.globalIllumination = viewpoint.option(OPTIONS_RAY_GI) != 0.0;
    // The cache passes of the options count the diffuse bounces (2 when unset).
    const int passes = int(viewpoint.option(OPTIONS_RAY_GI_CACHE_PASSES_COUNT));
    s.diffuseBounces = s.globalIllumination ? std::clamp(passes > 0 ? passes : 2, 1, 64) : 0;
    s.glossy = viewpoint.option(OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS) != 0.0;
    s.lightSamples = std::clamp(int(viewpoint.option(OPTIONS_RAY_LIGHTS_SAMPLING_RATE)), 1, 64);
    s.glossySamples = std::clamp(int(viewpoint.option(OPTIONS_RAY_GLOSSY_SAMPLING_RATE)), 1, 64);
    // The hemisphere rate of the options is per irradiance estimate; a path tracer with no cache
    // spends its square root of paths on each camera sample (5 for 25).
    const double hemisphere = viewpoint.option(OPTIONS_RAY_GI_CACHE_HEMI_SAMPLING_RATE);
    s.indirectSamples = std::clamp(int(std::lround(std::sqrt(std::max(hemisphere, 1.0)))), 1, 16);
    s.paths = std::max(s.glossySamples, s.globalIllumination ? s.indirectSamples : 1);
    s.firstSky = (s.lightSamples + s.paths - 1) / s.paths;
    if (const char* seed = std::getenv("RED_RAY_SEED")) {
        s.seed = std::uint32_t(std::strtoul(seed, nullptr, 10));
    }
    return s;
}

// A surface point found by a ray.
struct Hit {
    const Instance* instance = nullptr;
    unsigned prim = 0;
    double bu = 0.0, bv = 0.0; // barycentric coordinates
    V3 position;
    V3 normal;               // shading normal, facing the incoming ray
    V3 geometry;             // geometric normal, facing the incoming ray
    bool entering = true;    // the ray arrived on the side the geometric normal points to
    double u = 0.0, v = 0.0; // texture coordinates
    bool hasUv = false;
};

// The material at a hit, split into the lobes the paths follow.
struct Surface {
    Rgb emissive;
    bool unlit = false;
    Rgb unlitColor;
    double opacity = 1.0;
    Rgb diffuse;    // diffuse albedo left after reflection and transmission
    Rgb reflection; // reflectance of the specular lobe
    double kr = 0.0;
    bool mirror = true;
    Ggx lobe;
    Rgb transmission; // what the transmission lobe lets through
    double kt = 0.0;
    double ior = 1.0;
    bool clear = true; // refraction without blur
    Ggx refractionLobe;
};

// Tracing of paths through one scene; shared by the threads of a call (read only).
class Tracer {
public:
    Tracer(const Scene& scene, const Settings& settings) : m_scene(scene), m_settings(settings) {}

    // Radiance along a camera ray and whether it met geometry.
    Rgb radiance(const V3& origin, const V3& direction, Sampler& sampler, bool& covered) const {
        covered = false;
        return path(origin, direction, sampler, &covered);
    }

private:
    struct PathState {
        int reflections = 0;
        int refractions = 0;
        int diffuse = 0;
        int transparency = 0;
        bool lastDiffuse = false; // the sky met next was counted by the sky's own samples
        // When the last bounce was diffuse from a surface that also sampled the emitters: the
        // density of its direction times the bounce's count (the paths split at the first
        // surface, or the chance of the lobe further on), and the emitter samples it drew. An
        // emitter met next is weighed against those samples (balance heuristic).
        double diffuseDensity = 0.0;
        int emitterSamples = 0;
        // Likewise when the last bounce was a glossy reflection from a surface that also sampled
        // the sky: the density of its direction times the bounce's count, the sky samples and
        // the surface's normal (the sky's density depends on it).
        double glossyDensity = 0.0;
        int skySamples = 0;
        V3 glossyNormal;
    };

    bool intersect(const V3& origin, const V3& direction, Hit& hit) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit rh{};
        rh.ray.org_x = float(origin.x);
        rh.ray.org_y = float(origin.y);
        rh.ray.org_z = float(origin.z);
        rh.ray.dir_x = float(direction.x);
        rh.ray.dir_y = float(direction.y);
        rh.ray.dir_z = float(direction.z);
        rh.ray.tnear = 0.0f;
        rh.ray.tfar = std::numeric_limits<float>::infinity();
        rh.ray.mask = 0xFFFFFFFFu;
        rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rh.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(m_scene.top(), &context, &rh);
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID && m_scene.backdrops()) {
            rtcIntersect1(m_scene.backdrops(), &context, &rh);
        }
        ++t_tracedRays;
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID || rh.hit.instID[0] >= m_scene.instances().size()) {
            return false;
        }
        const Instance& instance = m_scene.instances()[rh.hit.instID[0]];
        hit.instance = &instance;
        hit.prim = rh.hit.primID;
        hit.bu = rh.hit.u;
        hit.bv = rh.hit.v;
        hit.position = origin + direction * double(rh.ray.tfar);
        const std::vector<int>& triangles = instance.mesh->triangles()->values();
        const std::size_t prim = rh.hit.primID;
        const int a = triangles[prim * 3];
        const int b = triangles[prim * 3 + 1];
        const int c = triangles[prim * 3 + 2];
        // The front of a triangle is the side its corners turn counter-clockwise on (as in
        // OpenGL): closed meshes tell inside from outside by it.
        const FloatArrayPtr& vertices = instance.mesh->channel(MCL_VERTEX);
        const auto corner = [&](int i) {
            const std::vector<float>& p = vertices->values();
            const std::size_t k = std::size_t(vertices->components());
            return V3{p[std::size_t(i) * k], p[std::size_t(i) * k + 1], p[std::size_t(i) * k + 2]};
        };
        const V3 pa = corner(a);
        const V3 edge1 = corner(b) - pa;
        const V3 edge2 = corner(c) - pa;
        V3 geometric = instance.toWorldNormal(cross(edge1, edge2));
        const double bu = rh.hit.u;
        const double bv = rh.hit.v;
        const double bw = 1.0 - bu - bv;
        V3 shading = geometric;
        if (const FloatArrayPtr& normals = instance.mesh->channel(MCL_NORMAL);
            normals && normals->components() >= 3 && std::max({a, b, c}) < normals->count()) {
            const int k = normals->components();
            const std::vector<float>& n = normals->values();
            const auto at = [&](int i) {
                return V3{n[std::size_t(i) * k], n[std::size_t(i) * k + 1], n[std::size_t(i) * k + 2]};
            };
            const V3 interpolated = at(a) * bw + at(b) * bu + at(c) * bv;
            if (dot(interpolated, interpolated) > 1e-12) {
                shading = instance.toWorldNormal(interpolated);
            }
        }
        hit.hasUv = instance.uvAt(hit.prim, bu, bv, hit.u, hit.v);
        hit.entering = dot(geometric, direction) < 0.0;
        if (!hit.entering) {
            geometric = -geometric;
        }
        if (dot(shading, geometric) < 0.0) {
            shading = -shading;
        }
        hit.geometry = geometric;
        hit.normal = shading;
        if (hit.hasUv && instance.bumpMap.usable()) {
            bump(hit, edge1, edge2);
        }
        return true;
    }

    // Tilts the shading normal by the slope of the bump texture's height (the mean of its
    // channels), along the directions in which the texture coordinates grow, as the real-time
    // renderer does.
    void bump(Hit& hit, const V3& edge1, const V3& edge2) const {
        const Instance& instance = *hit.instance;
        const std::vector<int>& triangles = instance.mesh->triangles()->values();
        const FloatArrayPtr& uvs = instance.mesh->channel(MCL_TEX0);
        const int k = uvs->components();
        const std::vector<float>& t = uvs->values();
        const auto uvOf = [&](int i) {
            return std::pair<double, double>{t[std::size_t(i) * k], t[std::size_t(i) * k + 1]};
        };
        const auto [u0, v0] = uvOf(triangles[hit.prim * 3]);
        const auto [u1, v1] = uvOf(triangles[hit.prim * 3 + 1]);
        const auto [u2, v2] = uvOf(triangles[hit.prim * 3 + 2]);
        const double du1 = u1 - u0;
        const double dv1 = v1 - v0;
        const double du2 = u2 - u0;
        const double dv2 = v2 - v0;
        const double determinant = du1 * dv2 - du2 * dv1;
        if (std::abs(determinant) < 1e-20) {
            return;
        }
        const V3 dpdu = instance.toWorldDirection((edge1 * dv2 - edge2 * dv1) * (1.0 / determinant));
        const V3 dpdv = instance.toWorldDirection((edge2 * du1 - edge1 * du2) * (1.0 / determinant));
        const V3& n = hit.normal;
        const V3 tangent = normalized(dpdu - n * dot(n, dpdu));
        if (dot(tangent, tangent) < 0.5) {
            return;
        }
        const double handedness = dot(cross(n, tangent), dpdv) < 0.0 ? -1.0 : 1.0;
        const V3 bitangent = cross(n, tangent) * handedness;
        const Texture& map = instance.bumpMap;
        double tu = 0.0;
        double tv = 0.0;
        map.mapped(hit.u, hit.v, tu, tv);
        const double stepU = 1.0 / map.image->GetLocalWidth();
        const double stepV = 1.0 / map.image->GetLocalHeight();
        const double h = map.at(tu, tv).mean();
        const double dx = map.at(tu + stepU, tv).mean() - h;
        const double dy = map.at(tu, tv + stepV).mean() - h;
        const V3 tilted = normalized(n - (tangent * dx + bitangent * dy) * 2.0);
        // A normal tilted below the surface would light its back: keep the original then.
        if (dot(tilted, hit.geometry) > 1e-3) {
            hit.normal = tilted;
        }
    }

    [[nodiscard]] Surface surfaceAt(const Hit& hit, const V3& view) const {
        const Instance& instance = *hit.instance;
        const MaterialData& m = *instance.material;
        Surface s;
        Rgb base = toRgb(m.diffuse);
        if (hit.hasUv && instance.diffuseMap.usable()) {
            base = base * instance.diffuseMap.sample(hit.u, hit.v);
        }
        s.emissive = toRgb(m.emissive);
        if (hit.hasUv && instance.emissiveMap.usable()) {
            s.emissive = s.emissive * instance.emissiveMap.sample(hit.u, hit.v);
        }
        s.opacity = std::clamp(double(m.opacity.R + m.opacity.G + m.opacity.B) / 3.0, 0.0, 1.0);
        if (hit.hasUv && instance.opacityMap.usable()) {
            s.opacity *= std::clamp(instance.opacityMap.sample(hit.u, hit.v).mean(), 0.0, 1.0);
        }
        if (m.unlit) {
            s.unlit = true;
            s.unlitColor = base;
            return s;
        }
        const bool realistic = m.model == MaterialModel::Realistic || m.model == MaterialModel::None;
        s.reflection = realistic ? toRgb(m.reflection) : Rgb{};
        if (hit.hasUv && instance.reflectionMap.usable()) {
            s.reflection = s.reflection * instance.reflectionMap.sample(hit.u, hit.v);
        }
        Rgb transmission = realistic ? toRgb(m.transmission) : Rgb{};
        if (hit.hasUv && instance.transmissionMap.usable()) {
            transmission = transmission * instance.transmissionMap.sample(hit.u, hit.v);
        }
        const double tMax = std::clamp(transmission.maximum(), 0.0, 1.0);
        if (s.reflection.maximum() > 0.0) {
            // The reflection colour is the reflectance at normal incidence; towards grazing angles
            // it rises by Fresnel's law: a bare reflector is a conductor, one over a diffuse or
            // transmitting base is a dielectric coat of the material's index (1.5 when unset).
            const double cosView = dot(hit.normal, view);
            const bool conductor = base.maximum() <= 0.0 && tMax <= 0.0;
            const double coatIndex = m.refractionIndex > 1.001f ? double(m.refractionIndex) : 1.5;
            s.reflection = conductor ? conductorFresnel(s.reflection, cosView)
                                     : coatFresnel(s.reflection, cosView, coatIndex);
        }
        s.kr = std::clamp(s.reflection.maximum(), 0.0, 1.0);
        s.transmission = transmission * (1.0 - s.kr);
        s.kt = tMax * (1.0 - s.kr);
        // Energy is shared: what reflects or passes through is not diffused.
        s.diffuse = base * ((1.0 - s.kr) * (1.0 - tMax));
        double glossiness = std::clamp(m.glossiness, 0.0, 1.0);
        if (hit.hasUv && instance.glossinessMap.usable()) {
            glossiness *= std::clamp(instance.glossinessMap.sample(hit.u, hit.v).mean(), 0.0, 1.0);
        }
        s.mirror = glossiness >= 0.999 || !m_settings.glossy;
        s.lobe.alpha = roughnessOf(glossiness);
        // A transmission glossiness of 0 (unset) is clear glass; other values blur like the
        // reflection's.
        const double blur = m.transmissionGlossiness;
        s.clear = blur <= 0.0 || blur >= 0.999 || !m_settings.glossy;
        s.refractionLobe.alpha = roughnessOf(blur);
        s.ior = std::max(double(m.refractionIndex), 1e-3);
        return s;
    }

    // Radiance arriving at origin from -direction along a camera path. Every surface takes one
    // sample of each light, of the sky and of the emitters, weighed against the lobe the path goes
    // on through (multiple importance sampling), then the path follows one lobe picked by its
    // weight.
    Rgb path(V3 origin, V3 direction, Sampler& sampler, bool* covered) const {
        Rgb result;
        Rgb throughput{1.0, 1.0, 1.0};
        PathState state;
        // Until the path leaves a diffuse or glossy surface (through mirrors, clear glass and
        // cut-outs), its surface is the camera sample's first: it takes the first surface's share
        // of the light samples.
        bool primary = true;
        for (int depth = 0; depth < 128; ++depth) {
            sampler.surface(depth);
            Hit hit;
            if (!intersect(origin, direction, hit)) {
                // A camera ray meeting nothing shows the list's background (the caller's).
                if (depth > 0 && !state.lastDiffuse) {
                    result = result + throughput * m_scene.environment().radiance(direction) *
                                          skyWeight(direction, state);
                }
                break;
            }
            if (depth == 0 && covered) {
                *covered = true;
            }
            Surface s = surfaceAt(hit, -direction);
            // Sharp glossy lobes seen after a diffuse bounce are widened: a diffuse bounce that
            // finds a small, bright highlight (the sun in a polished ball) is a rare, strong
            // sample, the fireflies of a sunlit floor. The lobe keeps its energy; only the
            // caustics it throws on diffuse surfaces blur.
            if (state.diffuse > 0 && !s.mirror) {
                s.lobe.alpha = std::max(s.lobe.alpha, diffuseGlossyRoughness);
            }
            const V3 offset =
                hit.geometry * (rayEpsilon * (1.0 + std::sqrt(dot(hit.position, hit.position)) * 1e-3));
            const V3 above = hit.position + offset;
            const V3 below = hit.position - offset;
            // A cut-out lets the ray pass where its opacity says.
            if (s.opacity < 1.0 && state.transparency < m_settings.transparency &&
                sampler.next() >= s.opacity) {
                ++state.transparency;
                origin = below;
                continue;
            }
            result = result + throughput * s.emissive * emitterWeight(hit, origin, direction, state);
            if (s.unlit) {
                result = result + throughput * s.unlitColor;
                break;
            }
            const V3 view = -direction;
            const bool diffuse = s.diffuse.maximum() > 0.0;
            const bool glossyReflection = s.kr > 0.0 && !s.mirror;
            const bool glossyRefraction = s.kt > 0.0 && !s.clear;
            const int skyCount = primary ? m_settings.firstSky : 1;
            // The lobes a path may go on through, by their weights.
            const bool bounces = m_settings.globalIllumination && state.diffuse < m_settings.diffuseBounces;
            const double wd = bounces ? s.diffuse.mean() : 0.0;
            const double wr = state.reflections < m_settings.reflections ? s.kr : 0.0;
            const double wt = state.refractions < m_settings.refractions ? s.kt : 0.0;
            const double total = wd + wr + wt;
            if (diffuse || glossyReflection) {
                // The glossy lobe takes sky samples where its reflection rays go on, weighed
                // against them.
                const double glossyCount = glossyReflection && wr > 0.0 ? wr / total : 0.0;
                result = result + throughput * direct(hit, above, view, s, glossyCount, primary, sampler);
            }
            if (m_settings.globalIllumination && diffuse && m_scene.hasEmitters()) {
                // Light from emissive surfaces reaches every diffuse surface of a path, as the
                // sky's and the lights' do; where a diffuse bounce follows, it would find that
                // light too: the two are weighed against each other.
                const double bounceCount = bounces ? wd / total : 0.0;
                result =
                    result + throughput * s.diffuse * emitted(hit, above, skyCount, bounceCount, sampler);
            }
            if (diffuse || glossyReflection || glossyRefraction) {
                primary = false;
            }

            // The path goes on through one lobe, picked by its weight.
            if (total <= 0.0) {
                break;
            }
            const double pick = sampler.first(3) * total;
            Rgb weight;
            if (pick < wd) {
                double u1 = 0.0;
                double u2 = 0.0;
                sampler.pair(0, u1, u2);
                direction = cosineSample(hit.normal, u1, u2);
                if (dot(direction, hit.geometry) <= 0.0) {
                    break;
                }
                weight = s.diffuse * (total / wd);
                origin = above;
                state.glossyDensity = 0.0;
                ++state.diffuse;
                state.lastDiffuse = true;
                state.diffuseDensity = wd / total * std::max(0.0, dot(hit.normal, direction)) / pi;
                state.emitterSamples = skyCount;
            } else if (pick < wd + wr) {
                double factor = 0.0;
                if (!reflectSample(hit, view, s, sampler, direction, factor)) {
                    break;
                }
                weight = s.reflection * (factor * total / wr);
                origin = above;
                ++state.reflections;
                state.lastDiffuse = false;
                state.diffuseDensity = 0.0;
                glossyBounce(state, hit, view, s, direction, wr / total, skyCount);
            } else {
                double factor = 0.0;
                bool through = false;
                if (!transmitSample(hit, view, s, sampler, direction, factor, through)) {
                    break;
                }
                weight = s.transmission * (factor * total / wt);
                origin = through ? below : above;
                ++state.refractions;
                // The sky seen through glass after a diffuse bounce was counted by the sky's
                // samples, whose shadow rays pass glass.
                state.lastDiffuse = state.lastDiffuse && through;
                if (!state.lastDiffuse) {
                    state.diffuseDensity = 0.0;
                }
                if (!through) {
                    state.glossyDensity = 0.0;
                }
            }
            throughput = throughput * weight;
            if (throughput.maximum() <= 0.0) {
                break;
            }
            // Russian roulette: a path that carries little goes on only by chance, and when it
            // does it carries that much more, so the mean stays the same.
            if (depth + 1 >= rouletteDepth) {
                const double survival = std::min(0.95, throughput.maximum());
                if (sampler.next() >= survival) {
                    break;
                }
                throughput = throughput * (1.0 / survival);
            }
        }
        return result;
    }

    // A direction of the reflection lobe and the factor its sample carries beside the
    // reflection colour (1 for a mirror; Smith's shadowing for a rough surface).
    bool reflectSample(const Hit& hit, const V3& view, const Surface& s, Sampler& sampler, V3& direction,
                       double& factor) const {
        const V3& n = hit.normal;
        if (s.mirror) {
            direction = reflect(-view, n);
            factor = 1.0;
            return dot(direction, hit.geometry) > 0.0;
        }
        double u1 = 0.0;
        double u2 = 0.0;
        sampler.pair(0, u1, u2);
        const V3 h = s.lobe.sampleNormal(n, u1, u2);
        const double vh = dot(view, h);
        if (vh <= 0.0) {
            return false;
        }
        direction = reflect(-view, h);
        const double nl = dot(n, direction);
        const double nv = dot(n, view);
        const double nh = dot(n, h);
        if (nl <= 0.0 || nv <= 0.0 || nh <= 0.0 || dot(direction, hit.geometry) <= 0.0) {
            return false;
        }
        factor = s.lobe.g1(nv) * s.lobe.g1(nl) * vh / (nv * nh);
        return true;
    }

    // A direction through a dielectric (or reflected by it, by Fresnel's law), the factor its
    // sample carries beside the transmission colour, and whether it went through.
    bool transmitSample(const Hit& hit, const V3& view, const Surface& s, Sampler& sampler, V3& direction,
                        double& factor, bool& through) const {
        const V3& n = hit.normal;
        const double etaI = hit.entering ? 1.0 : s.ior;
        const double etaT = hit.entering ? s.ior : 1.0;
        const double eta = etaI / etaT;
        double u1 = 0.0;
        double u2 = 0.0;
        sampler.pair(0, u1, u2);
        const V3 m = s.clear ? n : s.refractionLobe.sampleNormal(n, u1, u2);
        const double cosI = dot(view, m);
        if (cosI <= 0.0) {
            return false;
        }
        const double sin2T = eta * eta * (1.0 - cosI * cosI);
        const double f = fresnel(cosI, etaI, etaT);
        if (sampler.second(5) < f) {
            direction = reflect(-view, m);
            through = false;
            if (dot(direction, hit.geometry) <= 0.0) {
                return false;
            }
        } else {
            const double cosT = std::sqrt(1.0 - sin2T);
            direction = normalized(-view * eta + m * (eta * cosI - cosT));
            through = true;
            if (dot(direction, hit.geometry) >= 0.0) {
                return false;
            }
        }
        factor = 1.0;
        if (!s.clear) {
            const double nv = dot(n, view);
            const double nl = std::abs(dot(n, direction));
            const double nm = dot(n, m);
            if (nv <= 0.0 || nm <= 0.0) {
                return false;
            }
            factor = s.refractionLobe.g1(nv) * s.refractionLobe.g1(nl) * cosI / (nv * nm);
        }
        return true;
    }

    // What the specular lobe sends towards the viewer of the light arriving from l, per unit of
    // the light's colour (the kit's light units: a white diffuse surface facing a light of colour
    // C shows C).
    [[nodiscard]] double specular(const V3& n, const V3& view, const V3& l, const Ggx& lobe) const {
        const double nv = dot(n, view);
        const double nl = dot(n, l);
        if (nv <= 0.0 || nl <= 0.0) {
            return 0.0;
        }
        const V3 h = normalized(l + view);
        return pi * lobe.d(dot(n, h)) * lobe.g1(nv) * lobe.g1(nl) / (4.0 * nv);
    }

    // Light arriving directly from the lights, the ambient light and the sky, reflected towards
    // the viewer by the diffuse and glossy lobes.
    Rgb direct(const Hit& hit, const V3& above, const V3& view, const Surface& s, double glossyCount,
               bool primary, Sampler& sampler) const {
        Rgb sum = s.diffuse * m_scene.ambient();
        const V3& n = hit.normal;
        const bool glossy = s.kr > 0.0 && !s.mirror;
        for (const Light& light : m_scene.lights()) {
            Rgb lightSum;
            // The first surface of a camera sample takes the light's samples, shared by its paths.
            const int samples = light.kind == LightKind::Directional && primary
                                    ? (std::min(light.samples, 64) + m_settings.paths - 1) / m_settings.paths
                                    : 1;
            for (int i = 0; i < samples; ++i) {
                V3 l;
                double distance = 1e30;
                double attenuation = 1.0;
                if (light.kind == LightKind::Directional) {
                    // A direction within the sun's disc: soft shadow edges.
                    const V3& t = light.tangent;
                    const V3& b = light.bitangent;
                    double u1 = 0.0;
                    double u2 = 0.0;
                    if (i == 0) {
                        sampler.pair(1, u1, u2);
                    } else {
                        u1 = sampler.next();
                        u2 = sampler.next();
                    }
                    const double r = sunDiscRadius * std::sqrt(u1);
                    double cosine = 0.0;
                    double sine = 0.0;
                    unitCircle(u2, cosine, sine);
                    l = normalized(-light.direction + t * (r * cosine) + b * (r * sine));
                } else {
                    const V3 toLight = light.position - hit.position;
                    distance = std::sqrt(dot(toLight, toLight));
                    l = toLight * (1.0 / std::max(distance, 1e-9));
                    if (light.attenuation == ATN_LINEAR) {
                        attenuation = 1.0 / std::max(distance, 1e-3);
                    } else if (light.attenuation >= ATN_QUADRATIC) {
                        attenuation = 1.0 / std::max(distance * distance, 1e-6);
                    }
                    if (light.kind == LightKind::Spot) {
                        const double c = dot(-l, light.direction);
                        if (light.cosInner - light.cosOuter > 1e-6) {
                            const double t = std::clamp(
                                (c - light.cosOuter) / (light.cosInner - light.cosOuter), 0.0, 1.0);
                            attenuation *= t * t * (3.0 - 2.0 * t);
                        } else if (c < light.cosOuter) {
                            attenuation = 0.0;
                        }
                    }
                }
                const double ndotl = dot(n, l);
                if (ndotl <= 0.0 || attenuation <= 0.0 || dot(hit.geometry, l) <= 0.0) {
                    continue;
                }
                Rgb response = s.diffuse * ndotl;
                if (glossy) {
                    response = response + s.reflection * specular(n, view, l, s.lobe);
                }
                if (response.maximum() <= 0.0) {
                    continue;
                }
                if (m_settings.shadows) {
                    response = response * passing(above, l, distance);
                }
                lightSum = lightSum + response * light.color * attenuation;
            }
            sum = sum + lightSum * (1.0 / samples);
        }
        // The sky: samples drawn by its brightness or by the cosine, weighed together (one-sample
        // multiple importance sampling), so bright spots and broad skies both converge.
        const EnvironmentMap& environment = m_scene.environment();
        const bool glossySky = glossy && glossyCount > 0.0;
        if (environment.present() && (s.diffuse.maximum() > 0.0 || glossySky)) {
            const int count = primary ? m_settings.firstSky : 1;
            Rgb sky;
            for (int i = 0; i < count; ++i) {
                V3 d;
                Rgb radiance;
                double byEnvironment = 0.0;
                const double share = environment.importanceShare();
                // Several samples split between the two ways in proportion (stratified).
                const double choice = (i + sampler.second(3)) / count;
                double u1 = 0.0;
                double u2 = 0.0;
                if (i == 0) {
                    sampler.pair(2, u1, u2);
                } else {
                    u1 = sampler.next();
                    u2 = sampler.next();
                }
                if (choice < share) {
                    d = environment.sample(u1, u2, byEnvironment, radiance);
                    if (dot(n, d) <= 0.0) {
                        continue;
                    }
                } else {
                    d = cosineSample(n, u1, u2);
                    if (share > 0.0) {
                        environment.lookup(d, radiance, byEnvironment);
                    } else {
                        radiance = environment.radiance(d);
                    }
                }
                const double c = dot(n, d);
                const double density = share * byEnvironment + (1.0 - share) * std::max(0.0, c) / pi;
                if (c <= 0.0 || density <= 0.0 || dot(d, hit.geometry) <= 0.0 || radiance.maximum() <= 0.0) {
                    continue;
                }
                Rgb response = s.diffuse * (c / pi / density);
                if (glossySky) {
                    const double byLobe = glossyCount * s.lobe.reflectionDensity(n, view, d);
                    const double weight = count * density / (count * density + byLobe);
                    response = response + s.reflection * (specular(n, view, d, s.lobe) / pi / density * weight);
                }
                sky = sky + radiance * response * passing(above, d, 1e30);
            }
            sum = sum + sky * (1.0 / count);
        }
        return sum;
    }

    // What a glossy reflection towards direction leaves to the sky samples of the surface it
    // left (see PathState).
    void glossyBounce(PathState& state, const Hit& hit, const V3& view, const Surface& s, const V3& direction,
                      double count, int skySamples) const {
        state.glossyDensity = 0.0;
        if (s.mirror || !m_scene.environment().present()) {
            return;
        }
        state.glossyDensity = count * s.lobe.reflectionDensity(hit.normal, view, direction);
        state.skySamples = skySamples;
        state.glossyNormal = hit.normal;
    }

    // The weight of the sky met by a path: what the sky samples of the glossy surface it left
    // leave to the reflection (1 when there were none).
    [[nodiscard]] double skyWeight(const V3& direction, const PathState& state) const {
        if (state.glossyDensity <= 0.0 || state.skySamples <= 0) {
            return 1.0;
        }
        const EnvironmentMap& environment = m_scene.environment();
        const double share = environment.importanceShare();
        const double c = std::max(0.0, dot(state.glossyNormal, direction));
        const double bySky = share * (share > 0.0 ? environment.density(direction) : 0.0) + (1.0 - share) * c / pi;
        return state.glossyDensity / (state.glossyDensity + state.skySamples * bySky);
    }

    // The weight of an emitter met by a path: what the emitter samples of the surface it bounced
    // from leave to the bounce (1 when there were none).
    [[nodiscard]] double emitterWeight(const Hit& hit, const V3& origin, const V3& direction,
                                       const PathState& state) const {
        if (state.diffuseDensity <= 0.0 || state.emitterSamples <= 0) {
            return 1.0;
        }
        const double areaDensity = m_scene.emitterAreaDensity(*hit.instance, hit.prim);
        if (areaDensity <= 0.0) {
            return 1.0;
        }
        const V3 travelled = hit.position - origin;
        const double cosine = std::abs(dot(hit.geometry, direction));
        if (cosine <= 1e-12) {
            return 0.0;
        }
        const double byEmitters = state.emitterSamples * areaDensity * dot(travelled, travelled) / cosine;
        return state.diffuseDensity / (state.diffuseDensity + byEmitters);
    }

    // Light reaching a diffuse surface from the emitters, per unit of its albedo: count points
    // drawn by the emitters' power, each weighed against bounceCount cosine-drawn directions.
    Rgb emitted(const Hit& hit, const V3& above, int count, double bounceCount, Sampler& sampler) const {
        Rgb sum;
        const V3& n = hit.normal;
        for (int i = 0; i < count; ++i) {
            double u0 = 0.0;
            double u1 = 0.0;
            double u2 = 0.0;
            if (i == 0) {
                sampler.pair(4, u0, u1);
                u2 = sampler.first(5);
            } else {
                u0 = sampler.next();
                u1 = sampler.next();
                u2 = sampler.next();
            }
            const EmitterSample sample = m_scene.sampleEmitter(u0, u1, u2);
            const V3 toLight = sample.position - hit.position;
            const double distance2 = dot(toLight, toLight);
            if (distance2 <= 1e-18 || sample.radiance.maximum() <= 0.0) {
                continue;
            }
            const double distance = std::sqrt(distance2);
            const V3 l = toLight * (1.0 / distance);
            const double c = dot(n, l);
            const double cosLight = std::abs(dot(sample.normal, l));
            if (c <= 0.0 || dot(hit.geometry, l) <= 0.0 || cosLight <= 1e-9) {
                continue;
            }
            const double byEmitters = sample.areaDensity * distance2 / cosLight;
            const double byBounce = bounceCount * c / pi;
            const double weight = count * byEmitters / (count * byEmitters + byBounce);
            sum = sum + sample.radiance * passing(above, l, distance) * (c / pi / byEmitters * weight);
        }
        return sum * (1.0 / count);
    }

    // The share of light that reaches origin from origin + direction * distance: 0 behind an
    // opaque surface, less behind glass and cut-outs.
    [[nodiscard]] Rgb passing(const V3& origin, const V3& direction, double distance) const {
        ShadowContext context;
        rtcInitIntersectContext(&context.context);
        context.scene = &m_scene;
        RTCRay ray{};
        ray.org_x = float(origin.x);
        ray.org_y = float(origin.y);
        ray.org_z = float(origin.z);
        ray.dir_x = float(direction.x);
        ray.dir_y = float(direction.y);
        ray.dir_z = float(direction.z);
        ray.tnear = 0.0f;
        ray.tfar = float(std::min(distance * (1.0 - 1e-4), 1e30));
        ray.mask = 0xFFFFFFFFu;
        rtcOccluded1(m_scene.top(), &context.context, &ray);
        // The backdrops cast their shadows too.
        if (ray.tfar >= 0.0f && m_scene.backdrops()) {
            rtcOccluded1(m_scene.backdrops(), &context.context, &ray);
        }
        ++t_tracedRays;
        return ray.tfar >= 0.0f ? context.passing : Rgb{};
    }

    const Scene& m_scene;
    const Settings& m_settings;
};

} // namespace

// The progressive picture of one list.
struct RayTracer::Trace {
    int width = 0;
    int height = 0;
    std::uint64_t viewpointSerial = 0;
    Matrix camera;      // camera to world
    Matrix viewToWorld; // inverse of projection x view
    int passes = 1;     // samples per pixel in all
    // The work is a list of (pass, tile) items in pass order: item k is tile k % tiles of pass
    // k / tiles. The items before nextItem are done.
    long long nextItem = 0;
    // Passes done per tile: a tile's next pass waits for its last (rarely: the items of one tile
    // lie a whole pass apart), so that every pixel adds its samples in pass order while the
    // workers never wait for each other at the end of a pass.
    std::vector<std::atomic<int>> tilePasses;
    std::vector<double> sum; // RGBA per pixel
    std::vector<float> mean;
    bool finished = false;

    [[nodiscard]] int tilesX() const { return (width + tileSize - 1) / tileSize; }
    [[nodiscard]] int tilesY() const { return (height + tileSize - 1) / tileSize; }
    [[nodiscard]] int tiles() const { return tilesX() * tilesY(); }
    [[nodiscard]] long long unitsDone() const { return nextItem; }
    [[nodiscard]] long long units() const { return (long long)passes * tiles(); }
};

RayTracer::RayTracer() : m_device(std::make_unique<Device>()) {}

RayTracer::~RayTracer() {
    m_traces.clear();
}

bool RayTracer::ready(std::string& error) const {
    error = m_device->error;
    return m_device->device != nullptr;
}

const std::vector<float>& RayTracer::picture(const ViewpointRenderListImpl& list) {
    const auto found = m_traces.find(list.GetSerial());
    return found == m_traces.end() ? m_empty : found->second->mean;
}

void RayTracer::finishAll() {
    for (auto& [serial, trace] : m_traces) {
        trace->finished = true;
    }
}

void RayTracer::dropAll() {
    m_traces.clear();
}

void RayTracer::keepOnly(const std::vector<std::uint64_t>& listSerials) {
    for (auto it = m_traces.begin(); it != m_traces.end();) {
        if (std::find(listSerials.begin(), listSerials.end(), it->first) == listSerials.end()) {
            it = m_traces.erase(it);
        } else {
            ++it;
        }
    }
}

TraceReport RayTracer::advance(const ViewpointRenderListImpl& list, const ViewpointImpl& viewpoint,
                               std::chrono::steady_clock::time_point deadline, const std::atomic<bool>* cancel) {
    TraceReport report;
    if (!m_device->device) {
        report.complete = true;
        report.step = 4;
        report.progress = 1.0f;
        return report;
    }
    const int width = list.width();
    const int height = list.height();
    // Meshes left out of the last call are let go; unchanged ones are reused.
    m_device->meshes->sweep();
    const Scene scene(m_device->device, *m_device->meshes, m_device->environments, viewpoint);
    report.leaves = int(scene.instances().size());
    report.triangles = scene.triangles();

    // The camera: the real-time renderer's projection, near and far around the scene.
    double sceneNear = 0.1;
    double sceneFar = 1000.0;
    const Matrix view = viewpoint.GetViewingMatrix().Inverse();
    if (!scene.bounds().empty()) {
        const Bounds inCamera = scene.bounds().transformed(view);
        sceneFar = std::max(-inCamera.minimum._z, 1e-3) * 1.01 + 1e-3;
        sceneNear = std::max(-inCamera.maximum._z * 0.99, sceneFar * 1e-4);
        if (!viewpoint.IsPerspective()) {
            sceneNear = -inCamera.maximum._z - 1.0;
        }
    }
    const Projection projection = viewpoint.projection(width, height, sceneNear, sceneFar);
    const Matrix clipToWorld = (projection.projection * projection.view).Inverse();

    std::unique_ptr<Trace>& slot = m_traces[list.GetSerial()];
    if (!slot || slot->width != width || slot->height != height ||
        slot->viewpointSerial != viewpoint.GetSerial() || !(slot->camera == viewpoint.GetViewingMatrix())) {
        slot = std::make_unique<Trace>();
        Trace& t = *slot;
        t.width = width;
        t.height = height;
        t.viewpointSerial = viewpoint.GetSerial();
        t.camera = viewpoint.GetViewingMatrix();
        t.viewToWorld = clipToWorld;
        const int softAntiAlias = std::max(1, list.GetSoftAntiAlias());
        t.passes = std::max(2, softAntiAlias * softAntiAlias);
        t.tilePasses = std::vector<std::atomic<int>>(std::size_t(t.tiles()));
        t.sum.assign(std::size_t(width) * height * 4, 0.0);
        t.mean.assign(std::size_t(width) * height * 4, 0.0f);
    }
    Trace& trace = *slot;
    const Settings settings = settingsOf(viewpoint);
    const Tracer tracer(scene, settings);

    const Rgb background = toRgb(list.GetClearColor());
    Background cube;
    if (list.backgroundVisible()) {
        cube.cube = list.backgroundCube();
        cube.worldToCube = list.backgroundMatrix().Inverse();
        cube.intensity = list.backgroundIntensity();
    }
    std::atomic<long long> tracedRays{0};
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(std::memory_order_acquire); };
    // A tile left half-way by a cancel has added some of its samples: the picture is dropped.
    std::atomic<bool> abandoned{false};
    // Whether the tile's pass was traced whole.
    const auto renderTile = [&](int tile, int pass) {
        const long long raysBefore = t_tracedRays;
        const int x0 = (tile % trace.tilesX()) * tileSize;
        const int y0 = (tile / trace.tilesX()) * tileSize;
        const int x1 = std::min(x0 + tileSize, width);
        for (int y = y0; y < std::min(y0 + tileSize, height); ++y) {
            if (cancelled()) {
                abandoned.store(true);
                tracedRays += t_tracedRays - raysBefore;
                return false;
            }
            spendTestCost(testTracedPixelCost, x1 - x0);
            for (int x = x0; x < std::min(x0 + tileSize, width); ++x) {
                // The sample of the pass: the mean of the settings' camera paths, through points of
                // the pixel spread by the sequence over every path of every pass.
                Rgb value;
                double coverage = 0.0;
                for (int k = 0; k < settings.paths; ++k) {
                    Sampler sampler{std::uint32_t(x), std::uint32_t(y),
                                    std::uint32_t(pass * settings.paths + k), settings.seed};
                    double sx = 0.0;
                    double sy = 0.0;
                    sampler.pair(0, sx, sy);
                    const double ndcX = 2.0 * (x + sx) / width - 1.0;
                    const double ndcY = 2.0 * (y + sy) / height - 1.0;
                    const Vector4 nearPoint = trace.viewToWorld * Vector4(ndcX, ndcY, -1.0, 1.0);
                    const Vector4 farPoint = trace.viewToWorld * Vector4(ndcX, ndcY, 0.0, 1.0);
                    const V3 a = V3{nearPoint._x, nearPoint._y, nearPoint._z} * (1.0 / nearPoint._w);
                    const V3 b = V3{farPoint._x, farPoint._y, farPoint._z} * (1.0 / farPoint._w);
                    bool covered = false;
                    Rgb one = tracer.radiance(a, normalized(b - a), sampler, covered);
                    if (!std::isfinite(one.r) || !std::isfinite(one.g) || !std::isfinite(one.b)) {
                        one = {};
                    }
                    // Where no geometry is met the background cube or the clear colour shows,
                    // post-processed like the scene.
                    if (!covered) {
                        one = cube.cube ? cube.radiance(normalized(b - a)) : background;
                    }
                    value = value + one;
                    coverage += covered ? 1.0 : 0.0;
                }
                value = value * (1.0 / settings.paths);
                coverage /= settings.paths;
                double* p = &trace.sum[(std::size_t(y) * width + x) * 4];
                p[0] += value.r;
                p[1] += value.g;
                p[2] += value.b;
                p[3] += coverage;
                float* out = &trace.mean[(std::size_t(y) * width + x) * 4];
                const double inverse = 1.0 / (pass + 1);
                for (int c = 0; c < 4; ++c) {
                    out[c] = float(p[c] * inverse);
                }
            }
        }
        tracedRays += t_tracedRays - raysBefore;
        return true;
    };

    const unsigned threadCount = workerThreads();
    const long long items = trace.units();
    if (!trace.finished && trace.nextItem < items) {
        const int tiles = trace.tiles();
        std::atomic<long long> next{trace.nextItem};
        std::atomic<bool> firstTaken{false};
        const auto work = [&] {
            for (;;) {
                // Every call does at least one item; no item is taken after the deadline, and
                // every item taken is finished.
                if (cancelled() || (std::chrono::steady_clock::now() >= deadline && firstTaken.exchange(true))) {
                    return;
                }
                firstTaken.store(true);
                const long long item = next.fetch_add(1);
                if (item >= items) {
                    return;
                }
                const int tile = int(item % tiles);
                const int pass = int(item / tiles);
                std::atomic<int>& done = trace.tilePasses[std::size_t(tile)];
                while (done.load(std::memory_order_acquire) < pass) {
                    if (cancelled()) {
                        abandoned.store(true);
                        return;
                    }
                    std::this_thread::yield();
                }
                if (!renderTile(tile, pass)) {
                    return;
                }
                done.store(pass + 1, std::memory_order_release);
            }
        };
        {
            std::vector<std::jthread> workers;
            for (unsigned i = 1; i < std::min<long long>(threadCount, items - trace.nextItem); ++i) {
                workers.push_back(startWorker(work));
            }
            work();
        }
        trace.nextItem = std::min(next.load(), items);
    }
    if (abandoned.load()) {
        m_traces.erase(list.GetSerial());
        report.rays = tracedRays.load();
        return report;
    }
    if (trace.nextItem >= items) {
        trace.finished = true;
    }
    const long long units = trace.units();
    const long long half = (units + 1) / 2;
    const long long done = trace.finished ? units : trace.unitsDone();
    if (done < half || (half == units && done < units)) {
        report.step = 1;
        report.progress = float(double(done) / double(half));
    } else {
        report.step = 4;
        report.progress = units > half ? float(double(done - half) / double(units - half)) : 1.0f;
    }
    report.progress = std::clamp(report.progress, 0.0f, 1.0f);
    report.complete = trace.finished;
    report.rays = tracedRays.load();
    if (report.complete) {
        report.step = 4;
        report.progress = 1.0f;
    }
    return report;
}

} // namespace RED::detail::ray
