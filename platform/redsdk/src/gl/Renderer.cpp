#include "gl/Renderer.h"

#include "core/Errors.h"
#include "core/Registry.h"
#include "gl/Environment.h"
#include "gl/Shaders.h"
#include "gl/ShadowCascades.h"
#include "image/Image2DImpl.h"
#include "image/PhysicalSky.h"
#include "material/MaterialImpl.h"
#include "ray/EnvironmentMap.h"
#include "scene/LineShapeImpl.h"
#include "scene/MeshShapeImpl.h"
#include "scene/ViewpointImpl.h"
#include "window/SceneWalker.h"
#include "window/ViewpointRenderListImpl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace RED::detail::gl {

namespace {
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The shadow layers share the memory of 24 layers of 1024 x 1024 texels. When at most six layers
// are needed (the sun's four cascades, a point light, a few spots) each takes 2048 x 2048: a wall
// near the camera then gets texels of about a pixel, even where the sun grazes it and stretches
// them, and shadow edges stay straight. Beyond six, the sun's cascades keep their 2048 x 2048
// layers and the maps of the other lights (a point light's faces, spots) take a quarter of a layer
// each, 1024 x 1024 as they would otherwise get: another light does not coarsen the sun's edges.
// Only a frame whose maps still need more than six layers so falls back to layers of 1024 x 1024.
constexpr int shadowMapSize = 1024;
constexpr int fineShadowMapSize = 2048;
constexpr int fineShadowLayers = 6;
// The near plane of a perspective shadow map lies at least this share of its far plane from the
// light.
constexpr double nearShareOfDepth = 4096.0;
constexpr int tilesPerLayer = 4;
// The texels a quarter map keeps between the light's view and the edge of its quarter, so that
// the filter's taps at the view's edge read that map, never the neighbouring one.
constexpr int tileGuardTexels = 4;

// The shadow layers of a light: six faces of a point light, a spot's cone, the sun's cascades.
int layersOf(const LightItem& light) {
    return light.kind == LightKind::Point ? 6 : light.kind == LightKind::Directional ? sunCascades : 1;
}

// How the frame's shadow maps lie in the layers of the shadow texture.
struct ShadowLayout {
    int size = fineShadowMapSize; // of a layer, in texels
    bool tiled = false;           // the maps of lights other than suns each take a quarter layer
    int sunLayers = 0;            // the suns' cascades come first, a whole layer each
    int textureLayers = 0;
};

// The layout of the maps of the scene's first lights with shadow maps, as the frame hands them
// out.
ShadowLayout shadowLayoutFor(const SceneList& scene) {
    int layers = 0;
    int sunLayers = 0;
    const std::size_t lights = std::min(scene.lights.size(), std::size_t(maxLights));
    for (std::size_t i = 0; i < lights; ++i) {
        const LightItem& light = scene.lights[i];
        if (light.shadowMap && layers + layersOf(light) <= maxShadowLayers) {
            layers += layersOf(light);
            sunLayers += light.kind == LightKind::Directional ? layersOf(light) : 0;
        }
    }
    ShadowLayout layout;
    layout.sunLayers = sunLayers;
    layout.textureLayers = layers;
    if (layers <= fineShadowLayers) {
        return layout;
    }
    const int tiledLayers = sunLayers + (layers - sunLayers + tilesPerLayer - 1) / tilesPerLayer;
    if (tiledLayers <= fineShadowLayers) {
        layout.tiled = true;
        layout.textureLayers = tiledLayers;
        return layout;
    }
    layout.size = shadowMapSize;
    return layout;
}

// Where one shadow map lies in the shadow texture: its layer and the square of it drawn into.
struct MapPlace {
    int layer = 0;
    int x = 0;
    int y = 0;
    int size = 0;
};

// Takes the clip space of a map's view to the quarter of a layer that holds it.
Matrix toQuarter(const MapPlace& place, int layerSize) {
    Matrix m;
    const double half = double(place.size) / double(layerSize);
    m(0, 0) = float(half);
    m(1, 1) = float(half);
    m(0, 3) = float(2.0 * double(place.x) / double(layerSize) + half - 1.0);
    m(1, 3) = float(2.0 * double(place.y) / double(layerSize) + half - 1.0);
    return m;
}
// Sky visibility without a bake: shadow maps of the scene seen from directions of the sky, over
// what the camera sees up to a distance where it still shows in a room's light.
constexpr int skyMapSize = 512;
// The sky's share is looked up along the zenith and three rings of directions (six at 60
// degrees above the horizon, eight at 30 and eight at 10): a wall under an eave still sees the
// low sky in front of it, and the shadows of one edge in many maps blur into a gradient rather
// than a few hard-edged bands. The surface shader's SKY_DIRECTIONS holds the same count.
constexpr int skyDirections = 23;
struct SkyRing {
    double elevation;
    int count;
};
constexpr std::array<SkyRing, 3> skyRings{{{1.047, 6}, {0.524, 8}, {0.175, 8}}};
static_assert(skyDirections == 1 + 6 + 8 + 8, "the zenith and every ring's directions");
constexpr double skyVisibilityDistance = 40.0;
// The share of the sun on the ground over the zenith's sky map, mipmapped: a surface reads it
// over the area of the ground it sees below, so the edge of a shadow there lights a wall in the
// shade smoothly rather than copying its outline onto the wall.
constexpr int groundSunMapSize = 256;
constexpr int groundSunLevels = 9; // 256 x 256 down to 1 x 1
constexpr GLint groundSunUnit = 8;
constexpr std::uint64_t unusedFramesBeforeRelease = 240;

Matrix lookAt(const Vector3& eye, const Vector3& target, const Vector3& upHint) {
    Vector3 forward = target - eye;
    forward.Normalize();
    Vector3 up = upHint;
    if (std::abs(forward.Dot(up)) > 0.999) {
        up = std::abs(forward._z) < 0.9 ? Vector3::ZAXIS : Vector3::YAXIS;
    }
    Vector3 right = forward.Cross(up);
    right.Normalize();
    const Vector3 trueUp = right.Cross(forward);
    Matrix m;
    m(0, 0) = float(right._x), m(0, 1) = float(right._y), m(0, 2) = float(right._z);
    m(1, 0) = float(trueUp._x), m(1, 1) = float(trueUp._y), m(1, 2) = float(trueUp._z);
    m(2, 0) = float(-forward._x), m(2, 1) = float(-forward._y), m(2, 2) = float(-forward._z);
    m(0, 3) = float(-right.Dot(eye));
    m(1, 3) = float(-trueUp.Dot(eye));
    m(2, 3) = float(forward.Dot(eye));
    return m;
}

Matrix perspective(double fovY, double nearDistance, double farDistance) {
    const double f = 1.0 / std::tan(fovY / 2.0);
    Matrix m;
    m(0, 0) = float(f);
    m(1, 1) = float(f);
    m(2, 2) = float(-(farDistance + nearDistance) / (farDistance - nearDistance));
    m(2, 3) = float(-2.0 * farDistance * nearDistance / (farDistance - nearDistance));
    m(3, 2) = -1.0f;
    m(3, 3) = 0.0f;
    return m;
}

Vector3 centerOf(const Bounds& b) {
    return (b.minimum + b.maximum) * 0.5;
}

double radiusOf(const Bounds& b) {
    return std::max((b.maximum - b.minimum).GetLength() * 0.5, 1e-3);
}

// FNV-1a over the words that tell one environment, scene or picture from another.
class KeyHash {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_value = (m_value ^ bytes[i]) * 0x100000001B3ull;
        }
    }
    template <class T> void add(const T& value) { add(&value, sizeof(T)); }
    void addImage(const Image2DImpl& image) {
        add(image.GetLocalWidth());
        add(image.GetLocalHeight());
        add(int(image.GetLocalFormat()));
        const std::vector<unsigned char>& bytes = image.pixels();
        add(bytes.size());
        // Every 61st byte: enough to see a new picture, cheap for a large one.
        for (std::size_t i = 0; i < bytes.size(); i += 61) {
            add(bytes[i]);
        }
    }
    [[nodiscard]] std::uint64_t value() const { return m_value; }

private:
    std::uint64_t m_value = 0xCBF29CE484222325ull;
};

// A 2D array of depth layers, size x size, compared when sampled (shadow maps).
GLuint makeDepthArray(int size, int layers) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, layers, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return texture;
}

// The bound 2D texture is read through its levels 0 to levels - 1, filtered between them, wrapped
// across as `wrapS` says and clamped at its top and bottom.
void sampleMipmaps(int levels, GLint wrapS) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

struct SurfaceUniforms {
    GLint model, normalMatrix, viewProjection, shading, hasNormals, hasUvs, hasTangents, perspective, eye,
        viewDirection, emissive, ambient, diffuse, specular, shininess, specularScale, alpha, useDiffuseMap,
        diffuseMapAlpha, useEmissiveMap, useReflectionMap, useBumpMap, diffuseMap, emissiveMap, reflectionMap,
        bumpMap, diffuseMatrix, emissiveMatrix, reflectionMatrix, bumpMatrix, ambientLight, lightCount,
        lightType, lightPosition, lightDirection, lightColor, lightSpecular, lightAttenuation, lightCone,
        lightShadow, lightCascades, shadowMatrix, shadowTexelWorld, shadowMaps, shadowTexel, environment,
        environmentIrradiance, skyIrradiance, useIrradiance, reflection, reflectionLod, reflectionGloss,
        transmission, glassReflectance, pass, useVolume, volume, volumeOrigin, volumeSpacing, volumeSize,
        useSkyVisibility, skyMaps, skyMatrix, skyDirection, skyTexel, shadowMapLayer, groundBelow,
        groundRadiance, groundSun, groundSunRadiance, groundHeight, useGroundSunMap, groundSunMap,
        groundSunMatrix, groundSunTexel;
};

struct GroundSunUniforms {
    GLint mapToWorld, mapSize, groundHeight, cascades, firstLayer, shadowMatrix, shadowTexelWorld,
        shadowTexel, shadowMaps;
};

// A baked irradiance volume uploaded as one 3D texture: the six directions side by side along X.
struct VolumeEntry {
    std::weak_ptr<const IrradianceVolume> owner;
    GLuint texture = 0;
};

// The environment of a frame, filtered and uploaded; kept while frames use it.
struct EnvironmentEntry {
    GLuint texture = 0;
    std::array<Color, 9> irradiance{};
    std::array<Color, 9> skyIrradiance{};
    std::uint64_t lastFrame = 0;
};

struct PostUniforms {
    GLint color, offset, exposure, toneMapping, white, inverseGamma, ignoreBackground, clearColor;
};

struct BufferEntry {
    std::weak_ptr<const void> owner;
    GLuint name = 0;
    std::uint64_t version = 0;
};

struct GeometryEntry {
    GLuint vao = 0;
    std::array<const void*, 5> arrays{}; // positions, normals, uvs, tangents, indices
    std::array<std::uint64_t, 5> versions{};
    GLsizei indexCount = 0;
    bool valid = false;
    bool hasNormals = false;
    bool hasUvs = false;
    bool hasTangents = false;
    std::uint64_t lastFrame = 0;
};

struct Target {
    int width = 0;
    int height = 0;
    int samples = 0;
    GLuint fbo = 0;
    GLuint colorBuffer = 0; // multisampled renderbuffer
    GLuint depthBuffer = 0;
    GLuint resolveFbo = 0;
    GLuint resolveTexture = 0;
    std::uint64_t lastFrame = 0;
};

// A light of the frame as the shader sees it: its first shadow layer and, for the sun, how many
// cascades follow from there.
struct ShaderLight {
    const LightItem* item = nullptr;
    int shadowLayer = -1;
    int cascades = 0;
};

// The shadow maps of a frame: per layer its matrix and the world size of one texel (0 for the
// perspective maps of spots and point lights).
struct ShadowLayers {
    std::vector<Matrix> matrices;
    std::vector<float> texelSizes;
    std::vector<int> textureLayers; // the layer of the shadow texture that holds each map
};

// A variant of the surface shader: its program and uniforms, and the viewpoint draw whose
// uniforms it was last given.
struct SurfaceProgram {
    GLuint program = 0;
    SurfaceUniforms uniforms{};
    std::uint64_t view = 0;
    bool failed = false; // did not build: the full variant draws instead
};

// What every variant of the surface shader drawing a viewpoint is given.
struct ViewUniforms {
    Matrix viewProjection;
    bool perspective = true;
    Vector3 eye;
    Vector3 viewDirection;
    std::vector<ShaderLight> lights;
    ShadowLayers shadowLayers;
    const SceneList* scene = nullptr;
    const ViewpointImpl* viewpoint = nullptr;
    bool bakedLight = false;
    bool skyVisibility = false;
    std::vector<float> skyMatrices, skyDirections, skyTexels;
    bool groundSunMap = false;
    Matrix groundSunMatrix; // world to the map's texture coordinates
    float groundSunTexel = 1.0f;
};

// The backdrop a scene stands on (its first with a material), or null.
const DrawItem* backdropGround(const SceneList& scene) {
    const auto ground = std::find_if(scene.meshes.begin(), scene.meshes.end(),
                                     [](const DrawItem& item) { return item.backdrop && item.material; });
    return ground == scene.meshes.end() ? nullptr : &*ground;
}

// The light whose shadow map says where the sun reaches the ground: the first sun shining down
// with a shadow map; -1 when none.
int groundSunOf(const std::vector<ShaderLight>& lights) {
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const LightItem& item = *lights[i].item;
        if (item.kind == LightKind::Directional && item.direction._z < 0.0 && lights[i].shadowLayer >= 0) {
            return int(i);
        }
    }
    return -1;
}

constexpr unsigned int fullSurface = surfaceVariants - 1;

// Whether a texture slot of a material has a picture to read.
bool hasPicture(const TextureSlot& slot) {
    const Image2DImpl* image = slot.image.get();
    return image && !image->pixels().empty();
}
} // namespace

struct Renderer::Impl {
    // The surface shader's variants, each built when first drawn with (the full one at the
    // start); `surface` holds the uniforms of the one in use.
    std::array<SurfaceProgram, surfaceVariants> surfaces{};
    SurfaceUniforms surface{};
    std::uint64_t viewsDrawn = 0; // counts the viewpoints drawn
    ViewUniforms viewUniforms;
    GLuint depthProgram = 0;
    GLuint postProgram = 0;
    GLint depthModel = -1;
    GLint depthViewProjection = -1;
    PostUniforms post{};
    GLuint emptyVao = 0;
    GLuint postFbo = 0;
    GLuint shadowFbo = 0;
    GLuint shadowTexture = 0;
    int shadowLayers = 0;
    int shadowSize = shadowMapSize;
    std::unordered_map<const void*, BufferEntry> buffers;
    std::unordered_map<std::uint64_t, GeometryEntry> geometries;
    std::unordered_map<std::uint64_t, Target> targets;
    std::unordered_map<std::uint64_t, EnvironmentEntry> environments;
    std::unordered_map<const IrradianceVolume*, VolumeEntry> volumes;
    std::uint64_t shadowSignature = 0; // of the scene and the maps the shadow layers hold
    GLuint skyTexture = 0;
    std::uint64_t skySignature = 0; // of the scene and maps the sky maps hold
    std::array<Cascade, skyDirections> skyMaps{};
    GLuint groundSunProgram = 0;
    GroundSunUniforms groundSun{};
    GLuint groundSunFbo = 0;
    GLuint groundSunTexture = 0;
    std::uint64_t groundSunSignature = 0; // of the shadow maps and the area the map holds
    std::uint64_t frame = 0;
    int drawCalls = 0;

    bool init(std::string& error);
    void release();
    bool buildSurface(unsigned int features, std::string& error);
    // Uses the variant with the given features, giving it the uniforms of the viewpoint drawn
    // when it has not had them yet.
    void useSurface(unsigned int features);
    void setViewUniforms();

    GLuint buffer(const std::shared_ptr<FloatArray>& array, GLenum kind);
    GLuint indexBuffer(const std::shared_ptr<IndexArray>& array);
    GeometryEntry* meshGeometry(const MeshShapeImpl& mesh);
    GeometryEntry* lineGeometry(const LineShapeImpl& line);
    Target& target(std::uint64_t key, int width, int height, int samples);
    void destroyTarget(Target& target);
    void ensureShadowLayers(int layers, int size);

    std::vector<ShaderLight> renderShadows(const SceneList& scene, const CameraVolume& camera, double lowest,
                                           double highest, ShadowLayers& layers);
    // Renders (when the scene or the maps moved) and binds the sky-visibility maps; false when
    // the viewpoint takes no sky light.
    bool renderSkyVisibility(const SceneList& scene, const CameraVolume& camera, double lowest,
                             double highest);
    // Renders (when the sun's maps or the area moved) and binds the share of the ground sun on
    // the ground under the zenith's sky map; false when there is no ground, no such sun or no sky
    // maps.
    bool renderGroundSun(const SceneList& scene, const std::vector<ShaderLight>& lights,
                         const ShadowLayers& layers, bool skyMapsDrawn);
    void drawDepth(const SceneList& scene, const Cascade* cascade);
    // The state of drawing depth maps of size x size into layers attached to the shadow
    // framebuffer, and back.
    void beginDepthPasses(int size);
    void endDepthPasses();
    // Tells one drawn scene from another: the meshes, their placement, their arrays' versions and
    // whether they cast shadows.
    static void addScene(KeyHash& signature, const SceneList& scene);
    void setLights(const std::vector<ShaderLight>& lights, const ShadowLayers& layers);
    void setMaterial(const MaterialImpl* material, bool line);
    // Binds the viewpoint's environment and sets the ambient light the shader adds.
    void setEnvironment(const SceneList& scene, const ViewpointImpl& viewpoint,
                        const std::vector<ShaderLight>& lights);
    void setGroundBelow(const SceneList& scene, const std::vector<ShaderLight>& lights,
                        const std::array<Color, 9>& skyIrradiance);
    // Binds the viewpoint's baked indirect light, when it has some.
    void setVolume(const ViewpointImpl& viewpoint);
    void drawItem(const DrawItem& item, bool line);
    // Draws the viewpoint whole, or band after band as the pacer sets them (false: it stopped).
    bool drawViewpoint(const ViewpointImpl& viewpoint, int index, int width, int height, const Target& target,
                       ViewpointStatistics& statistics, FrameStatistics& frameStatistics, BandPacer* pacer);
    void postProcess(const ViewpointRenderListImpl& list, const ViewpointImpl* first, GLuint sceneTexture);
};

bool Renderer::Impl::buildSurface(unsigned int features, std::string& error) {
    SurfaceProgram& variant = surfaces[features];
    const std::string fragmentSource = surfaceFragmentSource(features);
    variant.program = buildProgram(surfaceVertexShader, fragmentSource.c_str(), error);
    if (!variant.program) {
        variant.failed = true;
        return false;
    }
    const GLuint program = variant.program;
    const auto u = [program](const char* name) {
        return glGetUniformLocation(program, name);
    };
    SurfaceUniforms& surface = variant.uniforms;
    surface = {u("uModel"),
               u("uNormalMatrix"),
               u("uViewProjection"),
               u("uShading"),
               u("uHasNormals"),
               u("uHasUvs"),
               u("uHasTangents"),
               u("uPerspective"),
               u("uEye"),
               u("uViewDirection"),
               u("uEmissive"),
               u("uAmbient"),
               u("uDiffuse"),
               u("uSpecular"),
               u("uShininess"),
               u("uSpecularScale"),
               u("uAlpha"),
               u("uUseDiffuseMap"),
               u("uDiffuseMapAlpha"),
               u("uUseEmissiveMap"),
               u("uUseReflectionMap"),
               u("uUseBumpMap"),
               u("uDiffuseMap"),
               u("uEmissiveMap"),
               u("uReflectionMap"),
               u("uBumpMap"),
               u("uDiffuseMatrix"),
               u("uEmissiveMatrix"),
               u("uReflectionMatrix"),
               u("uBumpMatrix"),
               u("uAmbientLight"),
               u("uLightCount"),
               u("uLightType"),
               u("uLightPosition"),
               u("uLightDirection"),
               u("uLightColor"),
               u("uLightSpecular"),
               u("uLightAttenuation"),
               u("uLightCone"),
               u("uLightShadow"),
               u("uLightCascades"),
               u("uShadowMatrix"),
               u("uShadowTexelWorld"),
               u("uShadowMaps"),
               u("uShadowTexel"),
               u("uEnvironment"),
               u("uEnvironmentIrradiance"),
               u("uSkyIrradiance"),
               u("uUseIrradiance"),
               u("uReflection"),
               u("uReflectionLod"),
               u("uReflectionGloss"),
               u("uTransmission"),
               u("uGlassReflectance"),
               u("uPass"),
               u("uUseVolume"),
               u("uVolume"),
               u("uVolumeOrigin"),
               u("uVolumeSpacing"),
               u("uVolumeSize"),
               u("uUseSkyVisibility"),
               u("uSkyMaps"),
               u("uSkyMatrix"),
               u("uSkyDirection"),
               u("uSkyTexel"),
               u("uShadowMapLayer"),
               u("uGroundBelow"),
               u("uGroundRadiance"),
               u("uGroundSun"),
               u("uGroundSunRadiance"),
               u("uGroundHeight"),
               u("uUseGroundSunMap"),
               u("uGroundSunMap"),
               u("uGroundSunMatrix"),
               u("uGroundSunTexel")};
    glUseProgram(program);
    glUniform1i(surface.diffuseMap, 0);
    glUniform1i(surface.emissiveMap, 1);
    glUniform1i(surface.reflectionMap, 2);
    glUniform1i(surface.bumpMap, 3);
    glUniform1i(surface.shadowMaps, 4);
    glUniform1i(surface.environment, 5);
    glUniform1i(surface.volume, 6);
    glUniform1i(surface.skyMaps, 7);
    glUniform1i(surface.groundSunMap, groundSunUnit);
    glUseProgram(0);
    return true;
}

void Renderer::Impl::useSurface(unsigned int features) {
    if (surfaces[features].program == 0 && !surfaces[features].failed) {
        std::string error;
        buildSurface(features, error);
    }
    if (surfaces[features].failed) {
        features = fullSurface;
    }
    SurfaceProgram& variant = surfaces[features];
    glUseProgram(variant.program);
    surface = variant.uniforms;
    if (variant.view != viewsDrawn) {
        variant.view = viewsDrawn;
        setViewUniforms();
    }
}

bool Renderer::Impl::init(std::string& error) {
    const bool surfaceBuilt = buildSurface(fullSurface, error);
    depthProgram = surfaceBuilt ? buildProgram(depthVertexShader, depthFragmentShader, error) : 0;
    postProgram = depthProgram ? buildProgram(postVertexShader, postFragmentShader, error) : 0;
    groundSunProgram = postProgram ? buildProgram(postVertexShader, groundSunFragmentShader, error) : 0;
    if (!groundSunProgram) {
        return false;
    }
    const auto g = [this](const char* name) {
        return glGetUniformLocation(groundSunProgram, name);
    };
    groundSun = {g("uMapToWorld"),       g("uMapSize"),     g("uGroundHeight"),
                 g("uCascades"),         g("uFirstLayer"),  g("uShadowMatrix"),
                 g("uShadowTexelWorld"), g("uShadowTexel"), g("uShadowMaps")};
    glUseProgram(groundSunProgram);
    glUniform1i(groundSun.shadowMaps, 4);
    depthModel = glGetUniformLocation(depthProgram, "uModel");
    depthViewProjection = glGetUniformLocation(depthProgram, "uViewProjection");
    const auto p = [this](const char* name) {
        return glGetUniformLocation(postProgram, name);
    };
    post = {p("uColor"), p("uOffset"),       p("uExposure"),         p("uToneMapping"),
            p("uWhite"), p("uInverseGamma"), p("uIgnoreBackground"), p("uClearColor")};
    glUseProgram(postProgram);
    glUniform1i(post.color, 0);
    glUseProgram(0);
    glGenVertexArrays(1, &emptyVao);
    glGenFramebuffers(1, &postFbo);
    glGenFramebuffers(1, &shadowFbo);
    glGenFramebuffers(1, &groundSunFbo);
    ensureShadowLayers(1, shadowMapSize);
    if (glGetError() != GL_NO_ERROR) {
        error = "OpenGL objects of the renderer could not be made";
        return false;
    }
    return true;
}

void Renderer::Impl::release() {
    for (auto& [key, entry] : buffers) {
        glDeleteBuffers(1, &entry.name);
    }
    for (auto& [key, entry] : geometries) {
        glDeleteVertexArrays(1, &entry.vao);
    }
    for (auto& [key, entry] : targets) {
        destroyTarget(entry);
    }
    for (auto& [key, entry] : environments) {
        glDeleteTextures(1, &entry.texture);
    }
    environments.clear();
    for (auto& [key, entry] : volumes) {
        glDeleteTextures(1, &entry.texture);
    }
    volumes.clear();
    buffers.clear();
    geometries.clear();
    targets.clear();
    glDeleteTextures(1, &shadowTexture);
    glDeleteTextures(1, &skyTexture);
    glDeleteTextures(1, &groundSunTexture);
    glDeleteFramebuffers(1, &groundSunFbo);
    glDeleteFramebuffers(1, &shadowFbo);
    glDeleteFramebuffers(1, &postFbo);
    glDeleteVertexArrays(1, &emptyVao);
    for (const SurfaceProgram& variant : surfaces) {
        glDeleteProgram(variant.program);
    }
    glDeleteProgram(depthProgram);
    glDeleteProgram(postProgram);
    glDeleteProgram(groundSunProgram);
    *this = Impl{};
}

GLuint Renderer::Impl::buffer(const std::shared_ptr<FloatArray>& array, GLenum kind) {
    BufferEntry& entry = buffers[array.get()];
    const std::shared_ptr<const void> owner = entry.owner.lock();
    if (entry.name != 0 && owner == array && entry.version == array->version()) {
        return entry.name;
    }
    if (entry.name == 0) {
        glGenBuffers(1, &entry.name);
    }
    glBindBuffer(kind, entry.name);
    glBufferData(kind, GLsizeiptr(array->values().size() * sizeof(float)), array->values().data(),
                 GL_STATIC_DRAW);
    entry.owner = array;
    entry.version = array->version();
    return entry.name;
}

GLuint Renderer::Impl::indexBuffer(const std::shared_ptr<IndexArray>& array) {
    BufferEntry& entry = buffers[array.get()];
    const std::shared_ptr<const void> owner = entry.owner.lock();
    if (entry.name != 0 && owner == array && entry.version == array->version()) {
        return entry.name;
    }
    if (entry.name == 0) {
        glGenBuffers(1, &entry.name);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, entry.name);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(array->values().size() * sizeof(int)),
                 array->values().data(), GL_STATIC_DRAW);
    entry.owner = array;
    entry.version = array->version();
    return entry.name;
}

namespace {
bool indicesInRange(const IndexArray& indices, int vertexCount) {
    return std::all_of(indices.values().begin(), indices.values().end(),
                       [vertexCount](int i) { return i >= 0 && i < vertexCount; });
}

template <class Array> std::uint64_t versionOf(const std::shared_ptr<Array>& array) {
    return array ? array->version() : 0;
}

void attribute(GLuint index, GLuint name, int components, int used) {
    glBindBuffer(GL_ARRAY_BUFFER, name);
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, std::min(components, used), GL_FLOAT, GL_FALSE,
                          components * int(sizeof(float)), nullptr);
}
} // namespace

GeometryEntry* Renderer::Impl::meshGeometry(const MeshShapeImpl& mesh) {
    const FloatArrayPtr& positions = mesh.channel(MCL_VERTEX);
    const FloatArrayPtr& normals = mesh.channel(MCL_NORMAL);
    const FloatArrayPtr& uvs = mesh.channel(MCL_TEX0);
    const int tangentChannel = mesh.tangentChannel();
    static const FloatArrayPtr none;
    const FloatArrayPtr& tangents = tangentChannel >= 0 ? mesh.channel(tangentChannel) : none;
    const IndexArrayPtr& indices = mesh.triangles();
    const std::array<const void*, 5> arrays{positions.get(), normals.get(), uvs.get(), tangents.get(),
                                            indices.get()};
    const std::array<std::uint64_t, 5> versions{versionOf(positions), versionOf(normals), versionOf(uvs),
                                                versionOf(tangents), versionOf(indices)};
    GeometryEntry& entry = geometries[mesh.GetSerial()];
    entry.lastFrame = frame;
    if (entry.vao != 0 && entry.arrays == arrays && entry.versions == versions) {
        return entry.valid ? &entry : nullptr;
    }
    entry.arrays = arrays;
    entry.versions = versions;
    const int vertexCount = positions ? positions->count() : 0;
    entry.valid =
        positions && indices && positions->components() >= 2 && indicesInRange(*indices, vertexCount);
    if (!entry.valid) {
        fail(RED_BAD_PARAM, "real-time renderer: a mesh has triangles outside its vertices; it is not drawn");
        return nullptr;
    }
    if (entry.vao == 0) {
        glGenVertexArrays(1, &entry.vao);
    }
    glBindVertexArray(entry.vao);
    for (GLuint i = 0; i < 4; ++i) {
        glDisableVertexAttribArray(i);
    }
    attribute(0, buffer(positions, GL_ARRAY_BUFFER), positions->components(), 3);
    entry.hasNormals = normals && normals->components() >= 3 && normals->count() >= vertexCount;
    if (entry.hasNormals) {
        attribute(1, buffer(normals, GL_ARRAY_BUFFER), normals->components(), 3);
    }
    entry.hasUvs = uvs && uvs->components() >= 2 && uvs->count() >= vertexCount;
    if (entry.hasUvs) {
        attribute(2, buffer(uvs, GL_ARRAY_BUFFER), uvs->components(), 2);
    }
    entry.hasTangents = tangents && tangents->components() == 4 && tangents->count() >= vertexCount;
    if (entry.hasTangents) {
        attribute(3, buffer(tangents, GL_ARRAY_BUFFER), 4, 4);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer(indices));
    glBindVertexArray(0);
    entry.indexCount = GLsizei(indices->values().size());
    return &entry;
}

GeometryEntry* Renderer::Impl::lineGeometry(const LineShapeImpl& line) {
    const FloatArrayPtr& positions = line.vertices();
    const IndexArrayPtr& indices = line.segments();
    const std::array<const void*, 5> arrays{positions.get(), nullptr, nullptr, nullptr, indices.get()};
    const std::array<std::uint64_t, 5> versions{versionOf(positions), 0, 0, 0, versionOf(indices)};
    GeometryEntry& entry = geometries[line.GetSerial()];
    entry.lastFrame = frame;
    if (entry.vao != 0 && entry.arrays == arrays && entry.versions == versions) {
        return entry.valid ? &entry : nullptr;
    }
    entry.arrays = arrays;
    entry.versions = versions;
    const int vertexCount = positions ? positions->count() : 0;
    entry.valid =
        positions && indices && positions->components() >= 2 && indicesInRange(*indices, vertexCount);
    if (!entry.valid) {
        fail(RED_BAD_PARAM,
             "real-time renderer: a line shape has segments outside its vertices; it is not drawn");
        return nullptr;
    }
    if (entry.vao == 0) {
        glGenVertexArrays(1, &entry.vao);
    }
    glBindVertexArray(entry.vao);
    for (GLuint i = 0; i < 4; ++i) {
        glDisableVertexAttribArray(i);
    }
    attribute(0, buffer(positions, GL_ARRAY_BUFFER), positions->components(), 3);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer(indices));
    glBindVertexArray(0);
    entry.indexCount = GLsizei(indices->values().size());
    entry.hasNormals = entry.hasUvs = entry.hasTangents = false;
    return &entry;
}

Target& Renderer::Impl::target(std::uint64_t key, int width, int height, int samples) {
    Target& t = targets[key];
    t.lastFrame = frame;
    samples = samples > 1 ? samples : 0;
    if (t.fbo != 0 && t.width == width && t.height == height && t.samples == samples) {
        return t;
    }
    destroyTarget(t);
    t.width = width;
    t.height = height;
    t.samples = samples;
    t.lastFrame = frame;
    glGenTextures(1, &t.resolveTexture);
    glBindTexture(GL_TEXTURE_2D, t.resolveTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &t.depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depthBuffer);
    if (samples > 0) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
        glGenRenderbuffers(1, &t.colorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, t.colorBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA16F, width, height);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    if (samples > 0) {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colorBuffer);
        glGenFramebuffers(1, &t.resolveFbo);
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.resolveTexture, 0);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depthBuffer);
    if (t.resolveFbo != 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, t.resolveFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.resolveTexture, 0);
    }
    return t;
}

void Renderer::Impl::destroyTarget(Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteFramebuffers(1, &t.resolveFbo);
    glDeleteRenderbuffers(1, &t.colorBuffer);
    glDeleteRenderbuffers(1, &t.depthBuffer);
    glDeleteTextures(1, &t.resolveTexture);
    t = Target{};
}

void Renderer::Impl::ensureShadowLayers(int layers, int size) {
    if (shadowTexture != 0 && layers <= shadowLayers && size == shadowSize) {
        return;
    }
    glDeleteTextures(1, &shadowTexture);
    shadowSignature = 0;
    shadowLayers = std::max(layers, 1);
    shadowSize = size;
    shadowTexture = makeDepthArray(shadowSize, shadowLayers);
}

std::vector<ShaderLight> Renderer::Impl::renderShadows(const SceneList& scene, const CameraVolume& camera,
                                                       double lowest, double highest, ShadowLayers& layers) {
    std::vector<ShaderLight> lights;
    layers = ShadowLayers{};
    // The lights that stand in the scene (spots, point lights) see it in perspective, over the
    // depth of what casts their shadows: the backdrop, which lies under the scene and shades
    // nothing above it, is left out. A ground kilometres wide would make the range so deep that
    // the near plane came within a millimetre of the light, where the ground's huge triangles,
    // clipped, land off their place in the map and shade a wall's foot and the ground itself.
    Bounds casters;
    for (const DrawItem& item : scene.meshes) {
        if (!item.backdrop) {
            casters.add(item.worldBounds);
        }
    }
    const Vector3 center = centerOf(casters);
    const double radius = casters.empty() ? 1.0 : radiusOf(casters);
    struct Pending {
        Matrix viewProjection;
        double bias;
        const Cascade* cascade; // null: every mesh is drawn
        MapPlace place;
    };
    std::vector<Pending> passes;
    std::vector<Cascade> cascades; // of every sun, kept while the passes point into it
    cascades.reserve(std::size_t(maxShadowLayers));
    const ShadowLayout layout = shadowLayoutFor(scene);
    const int mapSize = layout.size;
    const int quarter = layout.size / 2;
    // A sun's map takes the layer of its own index; laid out in quarters, the other lights' maps
    // follow the suns' layers.
    int nextSun = 0;
    int nextOther = layout.sunLayers;
    int tiles = 0;
    int used = 0;
    const auto addMap = [&](int index, const Matrix& view, float texelSize, double bias, const Cascade* cascade,
                            bool quartered) {
        MapPlace place{index, 0, 0, mapSize};
        if (quartered) {
            place = {layout.sunLayers + tiles / tilesPerLayer, (tiles % 2) * quarter, (tiles / 2 % 2) * quarter,
                     quarter};
            ++tiles;
        }
        if (layers.matrices.size() <= std::size_t(index)) {
            layers.matrices.resize(std::size_t(index) + 1);
            layers.texelSizes.resize(std::size_t(index) + 1, 0.0f);
            layers.textureLayers.resize(std::size_t(index) + 1, 0);
        }
        layers.matrices[std::size_t(index)] = quartered ? toQuarter(place, mapSize) * view : view;
        layers.texelSizes[std::size_t(index)] = texelSize;
        layers.textureLayers[std::size_t(index)] = place.layer;
        passes.push_back({view, bias, cascade, place});
    };
    for (const LightItem& item : scene.lights) {
        if (int(lights.size()) == maxLights) {
            break;
        }
        ShaderLight light{&item, -1, 0};
        const int layersNeeded = layersOf(item);
        if (item.shadowMap && !scene.meshes.empty() && used + layersNeeded <= maxShadowLayers) {
            used += layersNeeded;
            const bool sun = item.kind == LightKind::Directional;
            const bool quartered = layout.tiled && !sun;
            int& next = layout.tiled && !sun ? nextOther : nextSun;
            const int first = next;
            const double distance = (item.position - center).GetLength();
            const double farDistance = distance + radius * 1.01 + 1e-3;
            // Within the scene the near plane keeps a share of the depth, so that the map's
            // depths and the clipped triangles stay precise; nothing that close to a light
            // casts a shadow worth its precision.
            const double nearDistance =
                std::max({farDistance / nearShareOfDepth, 1e-3, (distance - radius) * 0.5});
            if (sun) {
                const std::size_t before = cascades.size();
                for (const Cascade& cascade :
                     placeSunCascades(camera, lowest, highest, item.direction, scene.bounds, mapSize)) {
                    cascades.push_back(cascade);
                    addMap(next++, cascade.viewProjection, float(cascade.texelSize), item.shadowBias,
                           &cascades.back(), false);
                }
                light.cascades = int(cascades.size() - before);
            } else if (item.kind == LightKind::Spot) {
                const double cone =
                    std::min(2.0 * std::acos(std::clamp(item.cosOuter, -1.0, 1.0)) + 0.05, 3.0);
                addMap(next++,
                       perspective(cone, nearDistance, farDistance) *
                           lookAt(item.position, item.position + item.direction, Vector3::ZAXIS),
                       0.0f, item.shadowBias, nullptr, quartered);
            } else {
                static const Vector3 axes[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
                static const Vector3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1},
                                               {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
                // A face in a quarter sees a little beyond its 90 degrees, so that the filter
                // near the face's edge stays in its own quarter.
                const double reach = quartered ? 1.0 / (1.0 - 2.0 * tileGuardTexels / double(quarter)) : 1.0;
                const double faceAngle = 2.0 * std::atan(reach);
                for (int face = 0; face < 6; ++face) {
                    addMap(next++,
                           perspective(faceAngle, nearDistance, farDistance) *
                               lookAt(item.position, item.position + axes[face], ups[face]),
                           0.0f, item.shadowBias, nullptr, quartered);
                }
            }
            if (next > first) {
                light.shadowLayer = first;
            }
        }
        lights.push_back(light);
    }
    if (passes.empty()) {
        return lights;
    }
    ensureShadowLayers(layout.tiled ? layout.textureLayers : int(layers.matrices.size()), mapSize);
    // The maps stay on their texel grids while the camera moves a little, so a still or gently
    // moving view of an unchanged scene draws them again only when they have moved.
    KeyHash signature;
    for (const Pending& pass : passes) {
        signature.add(pass.viewProjection.Data(), 16 * sizeof(float));
        signature.add(pass.bias);
        signature.add(pass.place);
    }
    addScene(signature, scene);
    if (signature.value() == shadowSignature) {
        return lights;
    }
    shadowSignature = signature.value();
    beginDepthPasses(mapSize);
    glEnable(GL_SCISSOR_TEST);
    for (const Pending& pass : passes) {
        glPolygonOffset(float(1.5 + 10.0 * pass.bias), 4.0f);
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTexture, 0, GLint(pass.place.layer));
        glViewport(pass.place.x, pass.place.y, pass.place.size, pass.place.size);
        glScissor(pass.place.x, pass.place.y, pass.place.size, pass.place.size);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(depthViewProjection, 1, GL_FALSE, pass.viewProjection.Data());
        drawDepth(scene, pass.cascade);
    }
    glDisable(GL_SCISSOR_TEST);
    endDepthPasses();
    return lights;
}

void Renderer::Impl::addScene(KeyHash& signature, const SceneList& scene) {
    for (const DrawItem& item : scene.meshes) {
        const auto& mesh = static_cast<const MeshShapeImpl&>(*item.leaf);
        signature.add(mesh.GetSerial());
        signature.add(item.world.Data(), 16 * sizeof(float));
        const FloatArrayPtr& positions = mesh.channel(MCL_VERTEX);
        signature.add(positions.get());
        signature.add(positions ? positions->version() : 0);
        signature.add(mesh.triangles().get());
        signature.add(mesh.triangles() ? mesh.triangles()->version() : 0);
        signature.add(item.material ? item.material->data().alpha() : 1.0f);
    }
}

void Renderer::Impl::beginDepthPasses(int size) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glViewport(0, 0, size, size);
    glUseProgram(depthProgram);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::endDepthPasses() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
}

void Renderer::Impl::drawDepth(const SceneList& scene, const Cascade* cascade) {
    for (const DrawItem& item : scene.meshes) {
        // A perspective map (a spot's, a point light's face) is of the casters alone.
        if (!cascade && item.backdrop) {
            continue;
        }
        const MaterialImpl* material = item.material;
        if (material && material->data().alpha() < 0.5f) {
            continue; // mostly transparent surfaces let the light through
        }
        if (cascade && !cascadeTouches(*cascade, item.worldBounds)) {
            continue;
        }
        GeometryEntry* geometry = meshGeometry(static_cast<const MeshShapeImpl&>(*item.leaf));
        if (!geometry) {
            continue;
        }
        glUniformMatrix4fv(depthModel, 1, GL_FALSE, item.world.Data());
        glBindVertexArray(geometry->vao);
        glDrawElements(GL_TRIANGLES, geometry->indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls;
    }
}

bool Renderer::Impl::renderSkyVisibility(const SceneList& scene, const CameraVolume& camera, double lowest,
                                         double highest) {
    const double far = std::min(highest, lowest + skyVisibilityDistance);
    if (scene.meshes.empty() || !(far > lowest)) {
        return false;
    }
    // The zenith, then each ring's directions, each ring turned by half a step against the one
    // above so that no two rings share an azimuth.
    std::array<Vector3, skyDirections> directions;
    directions[0] = {0.0, 0.0, 1.0};
    std::size_t next = 1;
    for (std::size_t ring = 0; ring < skyRings.size(); ++ring) {
        const SkyRing& each = skyRings[ring];
        for (int k = 0; k < each.count; ++k) {
            const double azimuth = 2.0 * 3.14159265358979 * (k + 0.5 * double(ring % 2)) / each.count;
            directions[next++] = {std::cos(each.elevation) * std::cos(azimuth),
                                  std::cos(each.elevation) * std::sin(azimuth), std::sin(each.elevation)};
        }
    }
    KeyHash signature;
    for (int k = 0; k < skyDirections; ++k) {
        skyMaps[std::size_t(k)] =
            placeSlice(camera, lowest, far, -directions[std::size_t(k)], scene.bounds, skyMapSize);
        signature.add(skyMaps[std::size_t(k)].viewProjection.Data(), 16 * sizeof(float));
    }
    addScene(signature, scene);
    if (skyTexture == 0) {
        skyTexture = makeDepthArray(skyMapSize, skyDirections);
        skySignature = 0;
    }
    if (signature.value() != skySignature) {
        // Drawn only when the scene or the maps moved: a still view costs nothing more.
        skySignature = signature.value();
        beginDepthPasses(skyMapSize);
        glPolygonOffset(1.5f, 4.0f);
        for (int k = 0; k < skyDirections; ++k) {
            glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, skyTexture, 0, k);
            glClear(GL_DEPTH_BUFFER_BIT);
            glUniformMatrix4fv(depthViewProjection, 1, GL_FALSE,
                               skyMaps[std::size_t(k)].viewProjection.Data());
            drawDepth(scene, &skyMaps[std::size_t(k)]);
        }
        endDepthPasses();
    }
    std::vector<float>& matrices = viewUniforms.skyMatrices;
    std::vector<float>& towards = viewUniforms.skyDirections;
    std::vector<float>& texels = viewUniforms.skyTexels;
    matrices.clear();
    towards.clear();
    texels.clear();
    for (int k = 0; k < skyDirections; ++k) {
        const Cascade& map = skyMaps[std::size_t(k)];
        // From the map's clip space to its texture coordinates and depth, moved by half a texel
        // in one of four ways, turn by turn over the directions, so that the directions' edges
        // fall apart and average out (the shader reads each map once).
        Matrix toTexture;
        toTexture(0, 0) = 0.5f;
        toTexture(1, 1) = 0.5f;
        toTexture(2, 2) = 0.5f;
        toTexture(0, 3) = float(0.5 + (double(k & 1) - 0.5) / skyMapSize);
        toTexture(1, 3) = float(0.5 + (double((k >> 1) & 1) - 0.5) / skyMapSize);
        toTexture(2, 3) = 0.5f;
        const Matrix toMap = toTexture * map.viewProjection;
        matrices.insert(matrices.end(), toMap.Data(), toMap.Data() + 16);
        const Vector3& d = directions[std::size_t(k)];
        towards.insert(towards.end(), {float(d._x), float(d._y), float(d._z)});
        texels.push_back(float(map.texelSize));
    }
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D_ARRAY, skyTexture);
    return true;
}

bool Renderer::Impl::renderGroundSun(const SceneList& scene, const std::vector<ShaderLight>& lights,
                                     const ShadowLayers& layers, bool skyMapsDrawn) {
    const DrawItem* ground = backdropGround(scene);
    const int sun = groundSunOf(lights);
    if (!skyMapsDrawn || !ground || sun < 0) {
        return false;
    }
    const int first = lights[std::size_t(sun)].shadowLayer;
    const int cascades = std::min(lights[std::size_t(sun)].cascades, 4);
    const float height = float(ground->worldBounds.maximum._z);
    // The zenith's sky map looks straight down over the ground around the view: its texture
    // coordinates, without the stagger of its reads, are the ground map's.
    Matrix toTexture;
    toTexture(0, 0) = 0.5f;
    toTexture(1, 1) = 0.5f;
    toTexture(2, 2) = 0.5f;
    toTexture(0, 3) = 0.5f;
    toTexture(1, 3) = 0.5f;
    toTexture(2, 3) = 0.5f;
    const Matrix worldToMap = toTexture * skyMaps[0].viewProjection;
    viewUniforms.groundSunMatrix = worldToMap;
    viewUniforms.groundSunTexel = float(skyMaps[0].texelSize * double(skyMapSize) / double(groundSunMapSize));
    if (groundSunTexture == 0) {
        glGenTextures(1, &groundSunTexture);
        glBindTexture(GL_TEXTURE_2D, groundSunTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, groundSunMapSize, groundSunMapSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     nullptr);
        sampleMipmaps(groundSunLevels, GL_CLAMP_TO_EDGE);
        groundSunSignature = 0;
    }
    KeyHash signature;
    signature.add(worldToMap.Data(), 16 * sizeof(float));
    signature.add(shadowSignature);
    signature.add(height);
    signature.add(first);
    signature.add(cascades);
    if (signature.value() != groundSunSignature) {
        // Drawn only when the sun's maps or the area moved: a still view costs nothing more.
        groundSunSignature = signature.value();
        Matrix mapToWorld = worldToMap;
        mapToWorld.Invert();
        glBindFramebuffer(GL_FRAMEBUFFER, groundSunFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, groundSunTexture, 0);
        glViewport(0, 0, groundSunMapSize, groundSunMapSize);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glUseProgram(groundSunProgram);
        glUniformMatrix4fv(groundSun.mapToWorld, 1, GL_FALSE, mapToWorld.Data());
        glUniform2f(groundSun.mapSize, float(groundSunMapSize), float(groundSunMapSize));
        glUniform1f(groundSun.groundHeight, height);
        glUniform1i(groundSun.cascades, cascades);
        glUniform1i(groundSun.firstLayer, first);
        std::vector<float> matrices;
        for (int k = 0; k < cascades; ++k) {
            const Matrix& m = layers.matrices[std::size_t(first + k)];
            matrices.insert(matrices.end(), m.Data(), m.Data() + 16);
        }
        if (cascades > 0) {
            glUniformMatrix4fv(groundSun.shadowMatrix, cascades, GL_FALSE, matrices.data());
            glUniform1fv(groundSun.shadowTexelWorld, cascades, &layers.texelSizes[std::size_t(first)]);
        }
        glUniform1f(groundSun.shadowTexel, 1.0f / float(shadowSize));
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls;
        glBindVertexArray(0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glActiveTexture(GL_TEXTURE0 + groundSunUnit);
        glBindTexture(GL_TEXTURE_2D, groundSunTexture);
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    glActiveTexture(GL_TEXTURE0 + groundSunUnit);
    glBindTexture(GL_TEXTURE_2D, groundSunTexture);
    glActiveTexture(GL_TEXTURE0);
    return true;
}

void Renderer::Impl::setViewUniforms() {
    const ViewUniforms& v = viewUniforms;
    glUniformMatrix4fv(surface.viewProjection, 1, GL_FALSE, v.viewProjection.Data());
    glUniform1i(surface.perspective, v.perspective ? 1 : 0);
    glUniform3f(surface.eye, float(v.eye._x), float(v.eye._y), float(v.eye._z));
    glUniform3f(surface.viewDirection, float(v.viewDirection._x), float(v.viewDirection._y),
                float(v.viewDirection._z));
    setLights(v.lights, v.shadowLayers);
    setEnvironment(*v.scene, *v.viewpoint, v.lights);
    setVolume(*v.viewpoint);
    if (v.skyVisibility) {
        glUniformMatrix4fv(surface.skyMatrix, skyDirections, GL_FALSE, v.skyMatrices.data());
        glUniform3fv(surface.skyDirection, skyDirections, v.skyDirections.data());
        glUniform1fv(surface.skyTexel, skyDirections, v.skyTexels.data());
    }
    glUniform1i(surface.useSkyVisibility, v.skyVisibility ? 1 : 0);
    if (v.groundSunMap) {
        glUniformMatrix4fv(surface.groundSunMatrix, 1, GL_FALSE, v.groundSunMatrix.Data());
        glUniform1f(surface.groundSunTexel, v.groundSunTexel);
    }
    glUniform1i(surface.useGroundSunMap, v.groundSunMap ? 1 : 0);
    glUniform1i(surface.pass, 0);
}

void Renderer::Impl::setLights(const std::vector<ShaderLight>& lights, const ShadowLayers& layers) {
    const int count = int(lights.size());
    std::array<int, maxLights> type{}, attenuation{}, shadow{}, cascadeCounts{};
    std::array<float, maxLights * 3> position{}, direction{}, color{}, specular{};
    std::array<float, maxLights * 2> cone{};
    for (int i = 0; i < count; ++i) {
        const LightItem& item = *lights[i].item;
        type[i] = item.kind == LightKind::Spot ? 1 : item.kind == LightKind::Directional ? 2 : 0;
        attenuation[i] = item.attenuation == ATN_PHYSICAL ? 2 : item.attenuation;
        shadow[i] = lights[i].shadowLayer;
        cascadeCounts[i] = lights[i].cascades;
        const float p[3] = {float(item.position._x), float(item.position._y), float(item.position._z)};
        const float d[3] = {float(item.direction._x), float(item.direction._y), float(item.direction._z)};
        std::copy(p, p + 3, &position[i * 3]);
        std::copy(d, d + 3, &direction[i * 3]);
        color[i * 3] = item.color.R, color[i * 3 + 1] = item.color.G, color[i * 3 + 2] = item.color.B;
        specular[i * 3] = item.specular.R, specular[i * 3 + 1] = item.specular.G,
                     specular[i * 3 + 2] = item.specular.B;
        cone[i * 2] = float(item.cosOuter);
        cone[i * 2 + 1] = float(item.cosInner);
    }
    glUniform1i(surface.lightCount, count);
    if (count > 0) {
        glUniform1iv(surface.lightType, count, type.data());
        glUniform1iv(surface.lightAttenuation, count, attenuation.data());
        glUniform1iv(surface.lightShadow, count, shadow.data());
        glUniform1iv(surface.lightCascades, count, cascadeCounts.data());
        glUniform3fv(surface.lightPosition, count, position.data());
        glUniform3fv(surface.lightDirection, count, direction.data());
        glUniform3fv(surface.lightColor, count, color.data());
        glUniform3fv(surface.lightSpecular, count, specular.data());
        glUniform2fv(surface.lightCone, count, cone.data());
    }
    if (!layers.matrices.empty()) {
        std::vector<float> values;
        values.reserve(layers.matrices.size() * 16);
        for (const Matrix& m : layers.matrices) {
            values.insert(values.end(), m.Data(), m.Data() + 16);
        }
        glUniformMatrix4fv(surface.shadowMatrix, GLsizei(layers.matrices.size()), GL_FALSE, values.data());
        glUniform1fv(surface.shadowTexelWorld, GLsizei(layers.texelSizes.size()), layers.texelSizes.data());
        glUniform1iv(surface.shadowMapLayer, GLsizei(layers.textureLayers.size()), layers.textureLayers.data());
    }
    glUniform1f(surface.shadowTexel, 1.0f / float(shadowSize));
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture);
}

void Renderer::Impl::setEnvironment(const SceneList& scene, const ViewpointImpl& viewpoint,
                                    const std::vector<ShaderLight>& lights) {
    // The environment: the scene's sky light, else the viewpoint's environment image, else the
    // ambient light seen in every direction (reflections only: it lights diffuse surfaces as the
    // constant it is).
    const Image2DImpl* skyTexture = scene.sky ? scene.sky->skyTexture() : nullptr;
    const bool physicalSky = scene.sky && !skyTexture && scene.sky->sky().physical;
    const Image2DImpl* image = skyTexture ? skyTexture : scene.sky ? nullptr : viewpoint.environmentImage();
    if (image && image->pixels().empty()) {
        image = nullptr;
    }
    const double scale = image && !skyTexture ? viewpoint.environmentScale() : 1.0;
    const bool fromSky = image || physicalSky;
    Color ambient = scene.ambient;
    if (scene.sky) {
        ambient = Color(ambient.R - scene.skyAmbient.R, ambient.G - scene.skyAmbient.G,
                        ambient.B - scene.skyAmbient.B);
    }
    KeyHash key;
    if (image) {
        key.add(1);
        key.addImage(*image);
        key.add(scale);
    } else if (physicalSky) {
        const SkyModel& sky = scene.sky->sky();
        key.add(2);
        for (const double value :
             {sky.multiplier, sky.turbidity, sky.skyIntensity, sky.sunDirection._x, sky.sunDirection._y,
              sky.sunDirection._z, sky.sunIntensity, double(sky.groundColor.R), double(sky.groundColor.G),
              double(sky.groundColor.B)}) {
            key.add(value);
        }
    } else {
        key.add(3);
        for (const float value : {ambient.R, ambient.G, ambient.B}) {
            key.add(value);
        }
    }
    EnvironmentEntry& entry = environments[key.value()];
    entry.lastFrame = frame;
    if (entry.texture == 0) {
        ray::EnvironmentMap map;
        if (image) {
            map.fromImage(*image);
        } else if (physicalSky) {
            map.fromSky(scene.sky->sky(), 256);
        } else {
            map.fromUniform(ray::toRgb(ambient));
        }
        const FilteredEnvironment filtered = filterEnvironment(map, scale);
        entry.irradiance = filtered.irradiance;
        entry.skyIrradiance = filtered.skyIrradiance;
        glGenTextures(1, &entry.texture);
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        for (int level = 0; level < environmentLevels; ++level) {
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGB16F, environmentWidth >> level,
                         (environmentWidth / 2) >> level, 0, GL_RGB, GL_FLOAT,
                         filtered.levels[std::size_t(level)].data());
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        sampleMipmaps(environmentLevels, GL_REPEAT);
    }
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    const auto upload = [](GLint location, const std::array<Color, 9>& coefficients) {
        std::array<float, 27> values{};
        for (std::size_t k = 0; k < 9; ++k) {
            values[k * 3] = coefficients[k].R;
            values[k * 3 + 1] = coefficients[k].G;
            values[k * 3 + 2] = coefficients[k].B;
        }
        glUniform3fv(location, 9, values.data());
    };
    upload(surface.environmentIrradiance, entry.irradiance);
    upload(surface.skyIrradiance, entry.skyIrradiance);
    glUniform1i(surface.useIrradiance, fromSky ? 1 : 0);
    setGroundBelow(scene, lights, entry.skyIrradiance);
    glUniform3f(surface.ambientLight, ambient.R, ambient.G, ambient.B);
}

void Renderer::Impl::setGroundBelow(const SceneList& scene, const std::vector<ShaderLight>& lights,
                                    const std::array<Color, 9>& skyIrradiance) {
    // A scene standing on a backdrop (its ground) sees that ground below the horizon, not the
    // environment's lower half: the ground sends back its colour times the light it gets from the
    // sky and the suns, as the ray tracer finds it. Without a backdrop the environment stays whole.
    const DrawItem* ground = backdropGround(scene);
    if (!ground) {
        glUniform1i(surface.groundBelow, 0);
        return;
    }
    const Color& albedo = ground->material->data().diffuse;
    const auto sent = [&albedo](const Color& light) {
        return std::array<float, 3>{std::max(0.0f, albedo.R * light.R), std::max(0.0f, albedo.G * light.G),
                                    std::max(0.0f, albedo.B * light.B)};
    };
    // The sky's irradiance on a surface facing up (the harmonics at +Z), and each sun's. The
    // first sun with a shadow map is kept apart: where it reaches the ground is read from its map
    // (a wall facing away from it looks down at its own shadow).
    Color light(skyIrradiance[0].R * 0.282095f + skyIrradiance[2].R * 0.488603f + skyIrradiance[6].R * 0.630784f,
                skyIrradiance[0].G * 0.282095f + skyIrradiance[2].G * 0.488603f + skyIrradiance[6].G * 0.630784f,
                skyIrradiance[0].B * 0.282095f + skyIrradiance[2].B * 0.488603f + skyIrradiance[6].B * 0.630784f);
    const int sun = groundSunOf(lights);
    Color sunLight = Color::BLACK;
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const LightItem& item = *lights[i].item;
        if (item.kind != LightKind::Directional || item.direction._z >= 0.0) {
            continue;
        }
        const float up = float(-item.direction._z);
        const Color reaching(item.color.R * up, item.color.G * up, item.color.B * up);
        if (int(i) == sun) {
            sunLight = reaching;
        } else {
            light = Color(light.R + reaching.R, light.G + reaching.G, light.B + reaching.B);
        }
    }
    const std::array<float, 3> fromSky = sent(light);
    const std::array<float, 3> fromSun = sent(sunLight);
    glUniform1i(surface.groundBelow, 1);
    glUniform3fv(surface.groundRadiance, 1, fromSky.data());
    glUniform1i(surface.groundSun, sun);
    glUniform3fv(surface.groundSunRadiance, 1, fromSun.data());
    glUniform1f(surface.groundHeight, float(ground->worldBounds.maximum._z));
}

void Renderer::Impl::setVolume(const ViewpointImpl& viewpoint) {
    const std::shared_ptr<const IrradianceVolume>& volume = viewpoint.irradianceVolume();
    if (!volume || volume->empty()) {
        glUniform1i(surface.useVolume, 0);
        return;
    }
    VolumeEntry& entry = volumes[volume.get()];
    if (entry.texture == 0 || entry.owner.lock() != volume) {
        if (entry.texture == 0) {
            glGenTextures(1, &entry.texture);
        }
        entry.owner = volume;
        glBindTexture(GL_TEXTURE_3D, entry.texture);
        // The six directions' blocks side by side along X.
        const int nx = volume->nx, ny = volume->ny, nz = volume->nz;
        std::vector<float> texels(std::size_t(6) * nx * ny * nz * 3);
        for (int d = 0; d < 6; ++d) {
            for (int z = 0; z < nz; ++z) {
                for (int y = 0; y < ny; ++y) {
                    const float* from = &volume->values[(((std::size_t(d) * nz + z) * ny + y) * nx) * 3];
                    float* to = &texels[((std::size_t(z) * ny + y) * (6 * nx) + std::size_t(d) * nx) * 3];
                    std::copy(from, from + std::size_t(nx) * 3, to);
                }
            }
        }
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16F, 6 * nx, ny, nz, 0, GL_RGB, GL_FLOAT, texels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
            glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_EDGE);
        }
    }
    glActiveTexture(GL_TEXTURE6);
    glBindTexture(GL_TEXTURE_3D, entry.texture);
    glUniform1i(surface.useVolume, 1);
    glUniform3f(surface.volumeOrigin, float(volume->origin._x), float(volume->origin._y),
                float(volume->origin._z));
    glUniform1f(surface.volumeSpacing, float(volume->spacing));
    glUniform3f(surface.volumeSize, float(volume->nx), float(volume->ny), float(volume->nz));
}

namespace {
// A realistic material that lets light through: drawn as glass (transmission tints what lies
// behind, Fresnel's reflection adds), not blended by its opacity.
bool isGlass(const MaterialData& m) {
    return m.model == MaterialModel::Realistic &&
           std::max({m.transmission.R, m.transmission.G, m.transmission.B}) > 0.0f;
}

bool bindTexture(const TextureSlot& slot, GLenum unit, GLint useLocation, GLint matrixLocation) {
    Image2DImpl* image = slot.image.get();
    const bool use = hasPicture(slot);
    glUniform1i(useLocation, use ? 1 : 0);
    if (!use) {
        return false;
    }
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, image->texture());
    glUniformMatrix4fv(matrixLocation, 1, GL_FALSE, slot.matrix.Data());
    return true;
}
} // namespace

void Renderer::Impl::setMaterial(const MaterialImpl* material, bool line) {
    static const MaterialData fallback;
    const MaterialData& m = material ? material->data() : fallback;
    const bool maps = hasPicture(m.diffuseMap) || hasPicture(m.emissiveMap) || hasPicture(m.reflectionMap) ||
                      hasPicture(m.bumpMap);
    useSurface((maps ? surfaceTextureMaps : 0u) | (viewUniforms.bakedLight ? surfaceBakedLight : 0u));
    const bool realistic = m.model == MaterialModel::Realistic;
    glUniform1i(surface.shading, line || m.unlit ? 2 : realistic ? 1 : 0);
    glUniform3f(surface.emissive, m.emissive.R, m.emissive.G, m.emissive.B);
    glUniform3f(surface.ambient, m.ambient.R, m.ambient.G, m.ambient.B);
    glUniform3f(surface.diffuse, m.diffuse.R, m.diffuse.G, m.diffuse.B);
    glUniform1f(surface.alpha, m.alpha());
    // Reflection of the environment: its colour is the reflectance facing the surface, Fresnel's
    // rise towards grazing angles is capped by the glossiness (rough surfaces reflect less there).
    glUniform3f(surface.reflection, m.reflection.R, m.reflection.G, m.reflection.B);
    glUniform1f(surface.reflectionGloss, float(std::clamp(m.glossiness, 0.0, 1.0)));
    glUniform1f(surface.reflectionLod,
                float(std::clamp((10.0 - 11.0 * m.glossiness) / 2.0, 0.0, double(environmentLevels - 1))));
    const bool glass = realistic && isGlass(m);
    glUniform3f(surface.transmission, glass ? m.transmission.R : 0.0f, glass ? m.transmission.G : 0.0f,
                glass ? m.transmission.B : 0.0f);
    const double index = std::max(double(m.refractionIndex), 1.0);
    const double facing = (index - 1.0) / (index + 1.0);
    glUniform1f(surface.glassReflectance, float(facing * facing));
    if (realistic || m.model == MaterialModel::None) {
        const double shininess = std::exp2(1.0 + 11.0 * m.glossiness);
        glUniform3f(surface.specular, m.reflection.R, m.reflection.G, m.reflection.B);
        glUniform1f(surface.shininess, float(shininess));
        glUniform1f(surface.specularScale, float((shininess + 8.0) / (8.0 * 3.14159265358979)));
    } else {
        glUniform3f(surface.specular, m.specular.R, m.specular.G, m.specular.B);
        glUniform1f(surface.shininess, float(std::max(m.specularExponent, 1.0)));
        glUniform1f(surface.specularScale, 1.0f);
    }
    const bool diffuseMap =
        bindTexture(m.diffuseMap, GL_TEXTURE0, surface.useDiffuseMap, surface.diffuseMatrix);
    glUniform1i(surface.diffuseMapAlpha, diffuseMap && m.diffuseMap.image.get()->hasAlpha() ? 1 : 0);
    bindTexture(m.emissiveMap, GL_TEXTURE1, surface.useEmissiveMap, surface.emissiveMatrix);
    bindTexture(m.reflectionMap, GL_TEXTURE2, surface.useReflectionMap, surface.reflectionMatrix);
    bindTexture(m.bumpMap, GL_TEXTURE3, surface.useBumpMap, surface.bumpMatrix);
    if (m.doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
}

void Renderer::Impl::drawItem(const DrawItem& item, bool line) {
    GeometryEntry* geometry = line ? lineGeometry(static_cast<const LineShapeImpl&>(*item.leaf))
                                   : meshGeometry(static_cast<const MeshShapeImpl&>(*item.leaf));
    if (!geometry) {
        return;
    }
    const Matrix normal = item.world.Inverse().Transposed();
    const float normalMatrix[9] = {normal(0, 0), normal(1, 0), normal(2, 0), normal(0, 1), normal(1, 1),
                                   normal(2, 1), normal(0, 2), normal(1, 2), normal(2, 2)};
    glUniformMatrix4fv(surface.model, 1, GL_FALSE, item.world.Data());
    glUniformMatrix3fv(surface.normalMatrix, 1, GL_FALSE, normalMatrix);
    glUniform1i(surface.hasNormals, geometry->hasNormals ? 1 : 0);
    glUniform1i(surface.hasUvs, geometry->hasUvs ? 1 : 0);
    glUniform1i(surface.hasTangents, geometry->hasTangents ? 1 : 0);
    glBindVertexArray(geometry->vao);
    glDrawElements(line ? GL_LINES : GL_TRIANGLES, geometry->indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls;
}

bool Renderer::Impl::drawViewpoint(const ViewpointImpl& viewpoint, int index, int width, int height,
                                   const Target& target, ViewpointStatistics& statistics,
                                   FrameStatistics& frameStatistics, BandPacer* pacer) {
    const Clock::time_point collectStart = Clock::now();
    SceneList scene = collectScene(viewpoint);
    // Near and far planes around the visible scene, when the viewpoint sets none.
    const Matrix view = viewpoint.GetViewingMatrix().Inverse();
    double sceneNear = 0.1;
    double sceneFar = 1000.0;
    if (!scene.bounds.empty()) {
        const Bounds inCamera = scene.bounds.transformed(view);
        sceneFar = std::max(-inCamera.minimum._z, 1e-3) * 1.01 + 1e-3;
        sceneNear = std::max(-inCamera.maximum._z * 0.99, sceneFar * 1e-4);
        if (!viewpoint.IsPerspective()) {
            sceneNear = -inCamera.maximum._z - 1e-3;
        }
    }
    const Projection projection = viewpoint.projection(width, height, sceneNear, sceneFar);
    const Matrix viewProjection = projection.projection * projection.view;
    const Vector3 eye = viewpoint.GetViewingMatrix().GetTranslation();
    Vector3 viewDirection = viewpoint.GetViewingMatrix().TransformDirection({0.0, 0.0, -1.0});
    viewDirection.Normalize();
    // How far from the eye an item's centre lies.
    const auto distanceOf = [&](const DrawItem& item) {
        const Vector3 offset = centerOf(item.worldBounds) - eye;
        return viewpoint.IsPerspective() ? offset.GetLength() : offset.Dot(viewDirection);
    };
    std::vector<std::pair<double, const DrawItem*>> opaque;
    std::vector<const DrawItem*> backdrops;
    std::vector<std::pair<double, const DrawItem*>> transparent;
    for (const DrawItem& item : scene.meshes) {
        if (item.backdrop) {
            backdrops.push_back(&item);
        } else if (item.material && item.material->data().alpha() < 0.999f) {
            transparent.emplace_back(distanceOf(item), &item);
        } else {
            // The farthest the item reaches from the eye.
            opaque.emplace_back(distanceOf(item) + radiusOf(item.worldBounds), &item);
        }
    }
    // Opaque surfaces front to back, a large one reaching far behind the others (a ground, a
    // floor) last: the depth test then drops the fragments hidden behind what is already drawn
    // before they are shaded. Of two at the same reach, those of one material follow each other.
    std::sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : std::less<>()(a.second->material, b.second->material);
    });
    std::sort(transparent.begin(), transparent.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    frameStatistics.collectMilliseconds += millisecondsSince(collectStart);

    CameraVolume camera;
    camera.cameraToWorld = viewpoint.GetViewingMatrix();
    camera.perspective = viewpoint.IsPerspective();
    camera.extentX = 1.0 / std::max(double(projection.projection(0, 0)), 1e-12);
    camera.extentY = 1.0 / std::max(double(projection.projection(1, 1)), 1e-12);
    camera.nearDistance = projection.nearDistance;
    camera.farDistance = projection.farDistance;
    // The depths at which the camera sees the scene (each mesh's bounds clipped to the view).
    double lowest = std::numeric_limits<double>::max();
    double highest = -std::numeric_limits<double>::max();
    for (const DrawItem& mesh : scene.meshes) {
        double low = 0.0, high = 0.0;
        if (visibleDepthRange(camera, mesh.worldBounds, low, high)) {
            lowest = std::min(lowest, low);
            highest = std::max(highest, high);
        }
    }
    ShadowLayers shadowLayers;
    std::vector<ShaderLight> lights = renderShadows(scene, camera, lowest, highest, shadowLayers);
    // The sky's light is occluded; plain ambient lights stay the constant they are.
    const bool skyLight = scene.sky || viewpoint.environmentImage();
    const bool skyVisibility = skyLight && renderSkyVisibility(scene, camera, lowest, highest);
    const bool groundSunMap = renderGroundSun(scene, lights, shadowLayers, skyVisibility);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, width, height);
    // Each variant of the surface shader drawing this viewpoint is given these when first used.
    ++viewsDrawn;
    viewUniforms.viewProjection = viewProjection;
    viewUniforms.perspective = viewpoint.IsPerspective();
    viewUniforms.eye = eye;
    viewUniforms.viewDirection = viewDirection;
    viewUniforms.lights = std::move(lights);
    viewUniforms.shadowLayers = std::move(shadowLayers);
    viewUniforms.scene = &scene;
    viewUniforms.viewpoint = &viewpoint;
    const std::shared_ptr<const IrradianceVolume>& volume = viewpoint.irradianceVolume();
    viewUniforms.bakedLight = volume && !volume->empty();
    viewUniforms.skyVisibility = skyVisibility;
    viewUniforms.groundSunMap = groundSunMap;
    statistics.viewpoint = const_cast<IViewpoint*>(static_cast<const IViewpoint*>(&viewpoint));
    statistics.drawnLeaves = int(scene.meshes.size() + scene.lines.size());
    statistics.drawnTriangles = scene.triangles;
    // Every surface of the viewpoint, in the order that makes its picture; each band draws them
    // all again, the scissor keeping what falls outside the band's rows.
    const auto drawSurfaces = [&] {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        const MaterialImpl* current = nullptr;
        bool first = true;
        for (const auto& [reach, item] : opaque) {
            if (first || item->material != current) {
                setMaterial(item->material, false);
                current = item->material;
                first = false;
            }
            drawItem(*item, false);
        }
        // The backdrops fill only what the opaque surfaces left empty: drawn at the far end of the
        // depth range, they pass the depth test where the depth buffer still holds its clear value.
        // A surface lying in the backdrop's plane so always wins, however far away it is.
        if (!backdrops.empty()) {
            glDepthRange(1.0, 1.0);
            glDepthMask(GL_FALSE);
            for (const DrawItem* item : backdrops) {
                setMaterial(item->material, false);
                current = item->material;
                drawItem(*item, false);
            }
            glDepthMask(GL_TRUE);
            glDepthRange(0.0, 1.0);
        }
        for (const DrawItem& item : scene.lines) {
            setMaterial(item.material, true);
            drawItem(item, true);
        }
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const auto& [distance, item] : transparent) {
            setMaterial(item->material, false);
            if (isGlass(item->material->data())) {
                // Glass: what lies behind is tinted by the light the pane lets through, then the
                // pane's own light (reflection, highlights, what it scatters) is added.
                glUniform1i(surface.pass, 1);
                glBlendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
                drawItem(*item, false);
                glUniform1i(surface.pass, 2);
                glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                drawItem(*item, false);
                glUniform1i(surface.pass, 0);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                drawItem(*item, false);
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glBindVertexArray(0);
    };
    if (!pacer) {
        drawSurfaces();
        return true;
    }
    glEnable(GL_SCISSOR_TEST);
    for (int row = 0; row < height;) {
        const int rows = std::clamp(pacer->nextRows(width, height - row, index), 1, height - row);
        glScissor(0, row, width, rows);
        drawSurfaces();
        row += rows;
        if (!pacer->bandDrawn(width, rows, index)) {
            glDisable(GL_SCISSOR_TEST);
            return false;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    return true;
}

void Renderer::Impl::postProcess(const ViewpointRenderListImpl& list, const ViewpointImpl* first,
                                 GLuint sceneTexture) {
    static const PostProcess identity;
    const PostProcess& settings = first ? first->postProcess() : identity;
    Image2DImpl* image = list.image();
    int width = list.width();
    int height = list.height();
    int offsetX = 0;
    int offsetY = 0;
    if (image) {
        width = image->renderWidth();
        height = image->renderHeight();
        offsetX = image->renderX();
        offsetY = image->renderY();
        glBindFramebuffer(GL_FRAMEBUFFER, postFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               image->renderTexture(width, height), 0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(postProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glUniform2i(post.offset, offsetX, offsetY);
    glUniform1f(post.exposure, float(settings.GetExposure()));
    glUniform1i(post.toneMapping, settings.GetToneMapping());
    glUniform1f(post.white, std::max(settings.GetWhiteLuminance(), 1e-3f));
    glUniform1f(post.inverseGamma, settings.GetGamma() > 0.0 ? float(1.0 / settings.GetGamma()) : 1.0f);
    const bool ignoreBackground = first && first->option(OPTIONS_TONE_MAPPING_IGNORE_BACKGROUND) != 0.0;
    glUniform1i(post.ignoreBackground, ignoreBackground ? 1 : 0);
    const Color& clear = list.GetClearColor();
    glUniform4f(post.clearColor, clear.R, clear.G, clear.B, clear.A);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls;
    glBindVertexArray(0);
    if (image) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    }
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::create(std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->init(error)) {
        impl->release();
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::release() {
    m_impl->release();
}

void Renderer::abandon() {
    *m_impl = Impl{};
}

void Renderer::beginFrame() {
    ++m_impl->frame;
    m_impl->drawCalls = 0;
    const std::vector<unsigned int> deleted = Registry::instance().takeTextureDeletions();
    if (!deleted.empty()) {
        glDeleteTextures(GLsizei(deleted.size()), deleted.data());
    }
}

bool Renderer::drawList(ViewpointRenderListImpl& list, VRLStatistics& statistics, FrameStatistics& frame,
                        BandPacer* pacer) {
    Impl& impl = *m_impl;
    statistics.renderList = static_cast<IViewpointRenderList*>(&list);
    Image2DImpl* image = list.image();
    if (!image && list.offscreen()) {
        return true; // an off-screen list without a picture: nothing to draw into
    }
    const Clock::time_point start = Clock::now();
    const int width = list.width();
    const int height = list.height();
    Target& target = impl.target(list.GetSerial(), width, height, list.GetHardAntiAlias());
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    const Color& clear = list.GetClearColor();
    glClearColor(clear.R, clear.G, clear.B, 0.0f);
    glClear(list.mustClear() ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    const std::vector<ViewpointImpl*> viewpoints = list.viewpoints();
    double collected = frame.collectMilliseconds;
    for (std::size_t index = 0; index < viewpoints.size(); ++index) {
        ViewpointStatistics& viewpointStatistics = statistics.viewpoints.emplace_back();
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glClear(GL_DEPTH_BUFFER_BIT);
        if (!impl.drawViewpoint(*viewpoints[index], int(index), width, height, target, viewpointStatistics,
                                frame, pacer)) {
            frame.drawCalls = impl.drawCalls;
            return false;
        }
    }
    collected = frame.collectMilliseconds - collected;
    if (target.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolveFbo);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    impl.postProcess(list, viewpoints.empty() ? nullptr : viewpoints.front(), target.resolveTexture);
    frame.submitMilliseconds += millisecondsSince(start) - collected;
    frame.drawCalls = impl.drawCalls;
    return true;
}

void Renderer::presentPicture(ViewpointRenderListImpl& list, const float* rgba) {
    Impl& impl = *m_impl;
    if (!list.image() && list.offscreen()) {
        return;
    }
    const int width = list.width();
    const int height = list.height();
    Target& target = impl.target(list.GetSerial(), width, height, 0);
    glBindTexture(GL_TEXTURE_2D, target.resolveTexture);
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glBindTexture(GL_TEXTURE_2D, 0);
    const std::vector<ViewpointImpl*> viewpoints = list.viewpoints();
    impl.postProcess(list, viewpoints.empty() ? nullptr : viewpoints.front(), target.resolveTexture);
}

void Renderer::endFrame() {
    Impl& impl = *m_impl;
    for (auto it = impl.geometries.begin(); it != impl.geometries.end();) {
        if (impl.frame - it->second.lastFrame > unusedFramesBeforeRelease) {
            glDeleteVertexArrays(1, &it->second.vao);
            it = impl.geometries.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = impl.buffers.begin(); it != impl.buffers.end();) {
        if (it->second.owner.expired()) {
            glDeleteBuffers(1, &it->second.name);
            it = impl.buffers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = impl.volumes.begin(); it != impl.volumes.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.texture);
            it = impl.volumes.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = impl.environments.begin(); it != impl.environments.end();) {
        if (impl.frame - it->second.lastFrame > 2) {
            glDeleteTextures(1, &it->second.texture);
            it = impl.environments.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = impl.targets.begin(); it != impl.targets.end();) {
        if (impl.frame - it->second.lastFrame > unusedFramesBeforeRelease) {
            impl.destroyTarget(it->second);
            it = impl.targets.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace RED::detail::gl
