#include "ray/RayTracer.h"

#include "image/Image2DImpl.h"
#include "image/ImageCubeImpl.h"
#include "image/PhysicalSky.h"
#include "material/MaterialImpl.h"
#include "scene/LightShapeImpl.h"
#include "scene/MeshShapeImpl.h"
#include "scene/ViewpointImpl.h"
#include "window/SceneWalker.h"
#include "window/ViewpointRenderListImpl.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

namespace RED::detail::ray {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int tileSize = 16;
constexpr std::uint32_t fixedSeed = 0x9E3779B9u;
// Angular radius of the sun's disc (radians): soft shadows of directional lights.
constexpr double sunDiscRadius = 0.00465;
constexpr float rayEpsilon = 1e-4f;

struct V3 {
    double x = 0.0, y = 0.0, z = 0.0;
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double s) const { return {x * s, y * s, z * s}; }
    V3 operator-() const { return {-x, -y, -z}; }
};
double dot(const V3& a, const V3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V3 normalized(const V3& v) {
    const double length = std::sqrt(dot(v, v));
    return length > 0.0 ? v * (1.0 / length) : v;
}
V3 toV3(const Vector3& v) {
    return {v._x, v._y, v._z};
}

// Linear RGB.
struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator*(const Rgb& o) const { return {r * o.r, g * o.g, b * o.b}; }
    Rgb operator*(double s) const { return {r * s, g * s, b * s}; }
    [[nodiscard]] double maximum() const { return std::max({r, g, b}); }
    [[nodiscard]] double mean() const { return (r + g + b) / 3.0; }
};
Rgb toRgb(const Color& c) {
    return {c.R, c.G, c.B};
}

// A small deterministic generator (PCG32) seeded from a pixel and a pass.
class Random {
public:
    Random(std::uint32_t x, std::uint32_t y, std::uint32_t pass) {
        m_state =
            (std::uint64_t(hash(x * 0x8DA6B343u ^ hash(y * 0xD8163841u ^ hash(pass + fixedSeed)))) << 32) ^
            hash(pass * 0xCB1AB31Fu + x + 7u * y);
        next();
    }
    double next() {
        const std::uint64_t old = m_state;
        m_state = old * 6364136223846793005ull + 1442695040888963407ull;
        const auto shifted = std::uint32_t(((old >> 18u) ^ old) >> 27u);
        const auto rotation = std::uint32_t(old >> 59u);
        const std::uint32_t value = (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
        return value * (1.0 / 4294967296.0);
    }

private:
    static std::uint32_t hash(std::uint32_t v) {
        v ^= v >> 16u;
        v *= 0x7FEB352Du;
        v ^= v >> 15u;
        v *= 0x846CA68Bu;
        v ^= v >> 16u;
        return v;
    }
    std::uint64_t m_state = 0;
};

// An orthonormal frame around a unit normal.
void frame(const V3& n, V3& t, V3& b) {
    const V3 helper = std::abs(n.x) > 0.9 ? V3{0.0, 1.0, 0.0} : V3{1.0, 0.0, 0.0};
    t = normalized(cross(helper, n));
    b = cross(n, t);
}

V3 cosineSample(const V3& n, Random& random) {
    const double u1 = random.next();
    const double u2 = random.next();
    const double r = std::sqrt(u1);
    const double phi = 2.0 * pi * u2;
    V3 t, b;
    frame(n, t, b);
    return normalized(t * (r * std::cos(phi)) + b * (r * std::sin(phi)) +
                      n * std::sqrt(std::max(0.0, 1.0 - u1)));
}

// A direction around axis distributed as cos^exponent (the glossy lobe).
V3 lobeSample(const V3& axis, double exponent, Random& random) {
    const double u1 = random.next();
    const double u2 = random.next();
    const double cosTheta = std::pow(u1, 1.0 / (exponent + 1.0));
    const double sinTheta = std::sqrt(std::max(0.0, 1.0 - cosTheta * cosTheta));
    const double phi = 2.0 * pi * u2;
    V3 t, b;
    frame(axis, t, b);
    return normalized(t * (sinTheta * std::cos(phi)) + b * (sinTheta * std::sin(phi)) + axis * cosTheta);
}

V3 reflect(const V3& d, const V3& n) {
    return d - n * (2.0 * dot(d, n));
}

// Fresnel reflectance of a dielectric (Schlick's approximation) for cosI on the incident side.
double fresnel(double cosI, double etaI, double etaT) {
    const double r0 = (etaI - etaT) / (etaI + etaT);
    const double f0 = r0 * r0;
    return f0 + (1.0 - f0) * std::pow(1.0 - std::clamp(cosI, 0.0, 1.0), 5.0);
}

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

    [[nodiscard]] Rgb sample(double u, double v) const {
        const double tu = matrix[0] * u + matrix[4] * v + matrix[12];
        const double tv = matrix[1] * u + matrix[5] * v + matrix[13];
        const double x = tu * image->GetLocalWidth() - 0.5;
        const double y = tv * image->GetLocalHeight() - 0.5;
        const double fx = std::floor(x);
        const double fy = std::floor(y);
        const double ax = x - fx;
        const double ay = y - fy;
        const int ix = int(fx);
        const int iy = int(fy);
        return texel(ix, iy) * ((1 - ax) * (1 - ay)) + texel(ix + 1, iy) * (ax * (1 - ay)) +
               texel(ix, iy + 1) * ((1 - ax) * ay) + texel(ix + 1, iy + 1) * (ax * ay);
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
    Matrix world;
    double normalMatrix[9] = {}; // inverse transpose of the world matrix's 3x3 part, row major
    const MaterialData* material = nullptr;
    Texture diffuseMap;
    Texture reflectionMap;
    Texture emissiveMap;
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
};

// The environment seen by rays leaving the scene: the sky (a texture or the physical model).
struct Environment {
    const SkyModel* sky = nullptr;
    const Image2DImpl* image = nullptr;

    [[nodiscard]] bool present() const { return sky != nullptr || image != nullptr; }

    [[nodiscard]] Rgb radiance(const V3& d) const {
        if (image) {
            double u = std::atan2(d.y, d.x) / (2.0 * pi);
            if (u < 0.0) {
                u += 1.0;
            }
            const double v = 1.0 - std::acos(std::clamp(d.z, -1.0, 1.0)) / pi;
            Texture texture;
            texture.image = image;
            const int w = image->GetLocalWidth();
            const int h = image->GetLocalHeight();
            return texture.texel(std::min(int(u * w), w - 1), std::min(int(v * h), h - 1));
        }
        if (sky) {
            return toRgb(skyRadiance(*sky, Vector3{d.x, d.y, d.z}));
        }
        return {};
    }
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

} // namespace

struct RayTracer::Device {
    RTCDevice device = nullptr;
    std::string error;

    Device() {
        device = rtcNewDevice("threads=1");
        if (!device) {
            error = "the Embree device could not start (error " +
                    std::to_string(int(rtcGetDeviceError(nullptr))) + ")";
        }
    }
    ~Device() {
        if (device) {
            rtcReleaseDevice(device);
        }
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
};

namespace {

// The scene of one call: Embree scenes and the shading data of every instance.
class Scene {
public:
    Scene(RTCDevice device, const ViewpointImpl& viewpoint) : m_device(device) {
        static const MaterialData fallback = [] {
            MaterialData data;
            data.diffuse = Color{0.8};
            return data;
        }();
        m_top = rtcNewScene(device);
        const SceneList scene = collectScene(viewpoint);
        m_bounds = scene.bounds;
        std::map<const MeshShapeImpl*, RTCScene> meshScenes;
        for (const DrawItem& item : scene.meshes) {
            const auto* mesh = static_cast<const MeshShapeImpl*>(item.leaf);
            RTCScene& meshScene = meshScenes[mesh];
            if (!meshScene) {
                meshScene = buildMesh(*mesh);
                m_meshScenes.push_back(meshScene);
            }
            if (!meshScene) {
                continue;
            }
            Instance instance;
            instance.mesh = mesh;
            instance.world = item.world;
            const Matrix inverse = item.world.Inverse();
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    instance.normalMatrix[r * 3 + c] = inverse(c, r);
                }
            }
            instance.material = item.material ? &item.material->data() : &fallback;
            instance.diffuseMap = textureOf(instance.material->diffuseMap);
            instance.reflectionMap = textureOf(instance.material->reflectionMap);
            instance.emissiveMap = textureOf(instance.material->emissiveMap);
            RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_INSTANCE);
            rtcSetGeometryInstancedScene(geometry, meshScene);
            rtcSetGeometryTransform(geometry, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, item.world.Data());
            rtcCommitGeometry(geometry);
            rtcAttachGeometryByID(m_top, geometry, unsigned(m_instances.size()));
            rtcReleaseGeometry(geometry);
            m_instances.push_back(instance);
            m_triangles += mesh->triangleCount();
        }
        rtcCommitScene(m_top);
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
            m_lights.push_back(light);
        }
        // Ambient lights (constant, unshadowed, as in the real-time renderer) and the sky (an
        // environment lighting the scene through occlusion rays).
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
            } else if (light->data().kind == LightKind::Sky) {
                Image2DImpl* texture = light->skyTexture();
                if (texture && !texture->pixels().empty() && texture->GetLocalWidth() > 0) {
                    m_environment.image = texture;
                } else if (light->sky().physical) {
                    m_environment.sky = &light->sky();
                }
            }
        });
    }
    ~Scene() {
        rtcReleaseScene(m_top);
        for (RTCScene scene : m_meshScenes) {
            if (scene) {
                rtcReleaseScene(scene);
            }
        }
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    [[nodiscard]] RTCScene top() const { return m_top; }
    [[nodiscard]] const std::vector<Instance>& instances() const { return m_instances; }
    [[nodiscard]] const std::vector<Light>& lights() const { return m_lights; }
    [[nodiscard]] const Rgb& ambient() const { return m_ambient; }
    [[nodiscard]] const Environment& environment() const { return m_environment; }
    [[nodiscard]] long long triangles() const { return m_triangles; }
    // Of everything the viewpoint shows (lines included).
    [[nodiscard]] const Bounds& bounds() const { return m_bounds; }

private:
    RTCScene buildMesh(const MeshShapeImpl& mesh) {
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
        rtcCommitGeometry(geometry);
        RTCScene scene = rtcNewScene(m_device);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
        return scene;
    }

    RTCDevice m_device;
    RTCScene m_top = nullptr;
    std::vector<RTCScene> m_meshScenes;
    std::vector<Instance> m_instances;
    std::vector<Light> m_lights;
    Rgb m_ambient;
    Environment m_environment;
    long long m_triangles = 0;
    Bounds m_bounds;
};

// The limits the viewpoint's options set on the paths.
struct Settings {
    int reflections = 0;
    int refractions = 0;
    bool shadows = true;
    bool globalIllumination = false;
    int diffuseBounces = 0;
    bool glossy = true;
};

Settings settingsOf(const ViewpointImpl& viewpoint) {
    Settings s;
    s.reflections = std::clamp(int(viewpoint.option(OPTIONS_RAY_REFLECTIONS)), 0, 32);
    s.refractions = std::clamp(int(viewpoint.option(OPTIONS_RAY_REFRACTIONS)), 0, 32);
    s.shadows = viewpoint.option(OPTIONS_RAY_SHADOWS) != 0.0;
    s.globalIllumination = viewpoint.option(OPTIONS_RAY_GI) != 0.0;
    s.diffuseBounces = s.globalIllumination ? 2 : 0;
    s.glossy = viewpoint.option(OPTIONS_RAY_ENABLE_GLOSSY_EFFECTS) != 0.0;
    return s;
}

// A surface point found by a ray.
struct Hit {
    const Instance* instance = nullptr;
    V3 position;
    V3 normal;               // shading normal, facing the incoming ray
    V3 geometry;             // geometric normal, facing the incoming ray
    bool entering = true;    // the ray arrived on the side the geometric normal points to
    double u = 0.0, v = 0.0; // texture coordinates
    bool hasUv = false;
};

class Tracer {
public:
    Tracer(const Scene& scene, const Settings& settings) : m_scene(scene), m_settings(settings) {}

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
        if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID || rh.hit.instID[0] >= m_scene.instances().size()) {
            return false;
        }
        const Instance& instance = m_scene.instances()[rh.hit.instID[0]];
        hit.instance = &instance;
        hit.position = origin + direction * double(rh.ray.tfar);
        const double* nm = instance.normalMatrix;
        const auto toWorldNormal = [nm](const V3& n) {
            return normalized(V3{nm[0] * n.x + nm[1] * n.y + nm[2] * n.z,
                                 nm[3] * n.x + nm[4] * n.y + nm[5] * n.z,
                                 nm[6] * n.x + nm[7] * n.y + nm[8] * n.z});
        };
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
        V3 geometric = toWorldNormal(cross(corner(b) - corner(a), corner(c) - corner(a)));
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
                shading = toWorldNormal(interpolated);
            }
        }
        if (const FloatArrayPtr& uvs = instance.mesh->channel(MCL_TEX0);
            uvs && uvs->components() >= 2 && std::max({a, b, c}) < uvs->count()) {
            const int k = uvs->components();
            const std::vector<float>& t = uvs->values();
            hit.u = t[std::size_t(a) * k] * bw + t[std::size_t(b) * k] * bu + t[std::size_t(c) * k] * bv;
            hit.v = t[std::size_t(a) * k + 1] * bw + t[std::size_t(b) * k + 1] * bu +
                    t[std::size_t(c) * k + 1] * bv;
            hit.hasUv = true;
        }
        hit.entering = dot(geometric, direction) < 0.0;
        if (!hit.entering) {
            geometric = -geometric;
        }
        if (dot(shading, geometric) < 0.0) {
            shading = -shading;
        }
        hit.geometry = geometric;
        hit.normal = shading;
        return true;
    }

    // True when nothing lies between origin and origin + direction * distance.
    [[nodiscard]] bool visible(const V3& origin, const V3& direction, double distance) const {
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRay ray{};
        ray.org_x = float(origin.x);
        ray.org_y = float(origin.y);
        ray.org_z = float(origin.z);
        ray.dir_x = float(direction.x);
        ray.dir_y = float(direction.y);
        ray.dir_z = float(direction.z);
        ray.tnear = 0.0f;
        ray.tfar = float(distance);
        ray.mask = 0xFFFFFFFFu;
        rtcOccluded1(m_scene.top(), &context, &ray);
        return ray.tfar >= 0.0f;
    }

    // Radiance along a camera ray and whether it met geometry.
    Rgb radiance(V3 origin, V3 direction, Random& random, bool& covered) const {
        Rgb result;
        Rgb throughput{1.0, 1.0, 1.0};
        int reflections = 0;
        int refractions = 0;
        int diffuse = 0;
        bool lastDiffuse = false;
        covered = false;
        for (int depth = 0; depth < 64; ++depth) {
            Hit hit;
            if (!intersect(origin, direction, hit)) {
                // Sky seen by a diffuse bounce was counted by the sky's own samples.
                if (depth > 0 && !lastDiffuse) {
                    result = result + throughput * m_scene.environment().radiance(direction);
                }
                break;
            }
            if (depth == 0) {
                covered = true;
            }
            const MaterialData& m = *hit.instance->material;
            Rgb base = toRgb(m.diffuse);
            if (hit.hasUv && hit.instance->diffuseMap.usable()) {
                base = base * hit.instance->diffuseMap.sample(hit.u, hit.v);
            }
            Rgb emissive = toRgb(m.emissive);
            if (hit.hasUv && hit.instance->emissiveMap.usable()) {
                emissive = emissive * hit.instance->emissiveMap.sample(hit.u, hit.v);
            }
            result = result + throughput * emissive;
            if (m.unlit) {
                result = result + throughput * base;
                break;
            }
            const bool realistic = m.model == MaterialModel::Realistic || m.model == MaterialModel::None;
            Rgb reflection = realistic ? toRgb(m.reflection) : Rgb{};
            if (hit.hasUv && hit.instance->reflectionMap.usable()) {
                reflection = reflection * hit.instance->reflectionMap.sample(hit.u, hit.v);
            }
            const Rgb transmission = realistic ? toRgb(m.transmission) : Rgb{};
            const double kr = std::clamp(reflection.maximum(), 0.0, 1.0);
            const double kt = std::clamp(transmission.maximum(), 0.0, 1.0) * (1.0 - kr);
            // Energy is shared: what reflects or passes through is not diffused.
            const Rgb diffuseWeight =
                base * ((1.0 - kr) * (1.0 - std::clamp(transmission.maximum(), 0.0, 1.0)));
            const double glossiness = std::clamp(m.glossiness, 0.0, 1.0);
            const double exponent = std::exp2(1.0 + 11.0 * glossiness);
            const bool mirror = glossiness >= 0.999 || !m_settings.glossy;
            const V3 view = -direction;
            const V3 offset =
                hit.geometry * (rayEpsilon * (1.0 + std::sqrt(dot(hit.position, hit.position)) * 1e-3));
            const V3 above = hit.position + offset;

            if (diffuseWeight.maximum() > 0.0 || (kr > 0.0 && !mirror)) {
                result = result + throughput * direct(hit, above, view, diffuseWeight, reflection, exponent,
                                                      mirror, random);
            }

            // The path goes on through one lobe, picked by its weight.
            const double wd = (m_settings.globalIllumination && diffuse < m_settings.diffuseBounces)
                                  ? diffuseWeight.mean()
                                  : 0.0;
            const double wr = reflections < m_settings.reflections ? kr : 0.0;
            const double wt = refractions < m_settings.refractions ? kt : 0.0;
            const double total = wd + wr + wt;
            if (total <= 0.0) {
                break;
            }
            const double pick = random.next() * total;
            if (pick < wd) {
                direction = cosineSample(hit.normal, random);
                throughput = throughput * diffuseWeight * (total / wd);
                origin = above;
                ++diffuse;
                lastDiffuse = true;
            } else if (pick < wd + wr) {
                V3 next = reflect(direction, hit.normal);
                if (!mirror) {
                    next = lobeSample(next, exponent, random);
                }
                if (dot(next, hit.geometry) <= 0.0) {
                    break;
                }
                direction = next;
                throughput = throughput * reflection * (total / wr);
                origin = above;
                ++reflections;
                lastDiffuse = false;
            } else {
                // A dielectric: reflects by Fresnel's law, refracts the rest.
                const double ior = std::max(double(m.refractionIndex), 1e-3);
                const double etaI = hit.entering ? 1.0 : ior;
                const double etaT = hit.entering ? ior : 1.0;
                const double eta = etaI / etaT;
                const double cosI = std::clamp(dot(view, hit.normal), 0.0, 1.0);
                const double sin2T = eta * eta * (1.0 - cosI * cosI);
                const double f = sin2T >= 1.0 ? 1.0 : fresnel(cosI, etaI, etaT);
                if (random.next() < f) {
                    direction = reflect(direction, hit.normal);
                    origin = above;
                } else {
                    const double cosT = std::sqrt(1.0 - sin2T);
                    direction = normalized(direction * eta + hit.normal * (eta * cosI - cosT));
                    origin = hit.position - offset;
                }
                throughput = throughput * transmission * ((1.0 - kr) * total / wt);
                ++refractions;
                lastDiffuse = false;
            }
        }
        return result;
    }

private:
    // Light arriving directly from the lights, the ambient light and the sky, reflected towards
    // the viewer by the diffuse part and the glossy highlights.
    Rgb direct(const Hit& hit, const V3& above, const V3& view, const Rgb& diffuseWeight,
               const Rgb& reflection, double exponent, bool mirror, Random& random) const {
        Rgb sum = diffuseWeight * m_scene.ambient();
        const V3& n = hit.normal;
        for (const Light& light : m_scene.lights()) {
            Rgb lightSum;
            const int samples = light.kind == LightKind::Directional ? light.samples : 1;
            for (int s = 0; s < samples; ++s) {
                V3 l;
                double distance = 1e30;
                double attenuation = 1.0;
                if (light.kind == LightKind::Directional) {
                    // A direction within the sun's disc: soft shadow edges.
                    V3 t, b;
                    frame(-light.direction, t, b);
                    const double r = sunDiscRadius * std::sqrt(random.next());
                    const double phi = 2.0 * pi * random.next();
                    l = normalized(-light.direction + t * (r * std::cos(phi)) + b * (r * std::sin(phi)));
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
                if (m_settings.shadows && !unblocked(above, l, distance)) {
                    continue;
                }
                Rgb contribution = diffuseWeight * (attenuation * ndotl);
                if (!mirror && reflection.maximum() > 0.0) {
                    const V3 h = normalized(l + view);
                    const double specular = (exponent + 8.0) / (8.0 * pi) *
                                            std::pow(std::max(dot(n, h), 0.0), exponent) * attenuation *
                                            ndotl;
                    contribution = contribution + reflection * specular;
                }
                lightSum = lightSum + contribution * light.color;
            }
            sum = sum + lightSum * (1.0 / samples);
        }
        if (m_scene.environment().present() && diffuseWeight.maximum() > 0.0) {
            const V3 d = cosineSample(n, random);
            if (dot(d, hit.geometry) > 0.0 && unblocked(above, d, 1e30)) {
                sum = sum + diffuseWeight * m_scene.environment().radiance(d);
            }
        }
        return sum;
    }

    [[nodiscard]] bool unblocked(const V3& origin, const V3& direction, double distance) const {
        return visible(origin, direction, std::min(distance * (1.0 - 1e-4), 1e30));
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
    Matrix camera;              // camera to world
    Matrix viewToWorld;         // inverse of projection x view
    int passes = 1;             // samples per pixel in all
    int pass = 0;               // the pass under way
    std::vector<char> tileDone; // of the pass under way
    int tilesDoneInPass = 0;
    std::vector<double> sum; // RGBA per pixel
    std::vector<float> mean;
    bool finished = false;

    [[nodiscard]] int tilesX() const { return (width + tileSize - 1) / tileSize; }
    [[nodiscard]] int tilesY() const { return (height + tileSize - 1) / tileSize; }
    [[nodiscard]] int tiles() const { return tilesX() * tilesY(); }
    [[nodiscard]] long long unitsDone() const { return (long long)pass * tiles() + tilesDoneInPass; }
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
                               std::chrono::steady_clock::time_point deadline) {
    TraceReport report;
    if (!m_device->device) {
        report.complete = true;
        report.step = 4;
        report.progress = 1.0f;
        return report;
    }
    const int width = list.width();
    const int height = list.height();
    const Scene scene(m_device->device, viewpoint);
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
        t.tileDone.assign(std::size_t(t.tiles()), 0);
        t.sum.assign(std::size_t(width) * height * 4, 0.0);
        t.mean.assign(std::size_t(width) * height * 4, 0.0f);
    }
    Trace& trace = *slot;
    const Settings settings = settingsOf(viewpoint);
    const Tracer tracer(scene, settings);
    const int grid = std::max(1, int(std::lround(std::sqrt(double(trace.passes)))));

    const Rgb background = toRgb(list.GetClearColor());
    Background cube;
    if (list.backgroundVisible()) {
        cube.cube = list.backgroundCube();
        cube.worldToCube = list.backgroundMatrix().Inverse();
        cube.intensity = list.backgroundIntensity();
    }
    const auto renderTile = [&](int tile) {
        const int x0 = (tile % trace.tilesX()) * tileSize;
        const int y0 = (tile / trace.tilesX()) * tileSize;
        const int pass = trace.pass;
        for (int y = y0; y < std::min(y0 + tileSize, height); ++y) {
            for (int x = x0; x < std::min(x0 + tileSize, width); ++x) {
                Random random{std::uint32_t(x), std::uint32_t(y), std::uint32_t(pass)};
                // Stratified position within the pixel (soft anti-aliasing).
                const int cell = pass % (grid * grid);
                const double sx = (cell % grid + random.next()) / grid;
                const double sy = (cell / grid + random.next()) / grid;
                const double ndcX = 2.0 * (x + sx) / width - 1.0;
                const double ndcY = 2.0 * (y + sy) / height - 1.0;
                const Vector4 nearPoint = trace.viewToWorld * Vector4(ndcX, ndcY, -1.0, 1.0);
                const Vector4 farPoint = trace.viewToWorld * Vector4(ndcX, ndcY, 0.0, 1.0);
                const V3 a = V3{nearPoint._x, nearPoint._y, nearPoint._z} * (1.0 / nearPoint._w);
                const V3 b = V3{farPoint._x, farPoint._y, farPoint._z} * (1.0 / farPoint._w);
                bool covered = false;
                Rgb value = tracer.radiance(a, normalized(b - a), random, covered);
                if (!std::isfinite(value.r) || !std::isfinite(value.g) || !std::isfinite(value.b)) {
                    value = {};
                }
                // Where no geometry is met the background cube or the clear colour shows, post-processed
                // like the scene.
                if (!covered) {
                    value = cube.cube ? cube.radiance(normalized(b - a)) : background;
                }
                double* p = &trace.sum[(std::size_t(y) * width + x) * 4];
                p[0] += value.r;
                p[1] += value.g;
                p[2] += value.b;
                p[3] += covered ? 1.0 : 0.0;
                float* out = &trace.mean[(std::size_t(y) * width + x) * 4];
                const double inverse = 1.0 / (pass + 1);
                for (int c = 0; c < 4; ++c) {
                    out[c] = float(p[c] * inverse);
                }
            }
        }
    };

    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 64u);
    bool first = true;
    while (!trace.finished && trace.pass < trace.passes) {
        if (!first && std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        // The tiles of the pass under way not drawn yet, shared by the workers. The pass is
        // finished before the next starts, so every pixel adds its samples in pass order.
        std::vector<int> pending;
        for (int tile = 0; tile < trace.tiles(); ++tile) {
            if (!trace.tileDone[std::size_t(tile)]) {
                pending.push_back(tile);
            }
        }
        std::atomic<std::size_t> next{0};
        std::atomic<bool> firstTaken{!first};
        const auto work = [&] {
            for (;;) {
                if (std::chrono::steady_clock::now() >= deadline && firstTaken.exchange(true)) {
                    return;
                }
                firstTaken.store(true);
                const std::size_t index = next.fetch_add(1);
                if (index >= pending.size()) {
                    return;
                }
                renderTile(pending[index]);
                trace.tileDone[std::size_t(pending[index])] = 1;
            }
        };
        {
            std::vector<std::jthread> workers;
            for (unsigned i = 1; i < std::min<std::size_t>(threadCount, pending.size()); ++i) {
                workers.emplace_back(work);
            }
            work();
        }
        first = false;
        trace.tilesDoneInPass = int(std::count(trace.tileDone.begin(), trace.tileDone.end(), char(1)));
        if (trace.tilesDoneInPass == trace.tiles()) {
            ++trace.pass;
            trace.tilesDoneInPass = 0;
            std::fill(trace.tileDone.begin(), trace.tileDone.end(), char(0));
        }
    }
    if (trace.pass >= trace.passes) {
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
    if (report.complete) {
        report.step = 4;
        report.progress = 1.0f;
    }
    return report;
}

} // namespace RED::detail::ray
